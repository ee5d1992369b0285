#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

class QFile;

// A file the administrator attached to the support request, pinned to the
// file the chosen path named at that moment. Anyone who can write the
// folder could otherwise swap it for a link to anything the administrator
// may read, and that would leave the machine with the request.
class AttachedFile {
public:
    enum class Open { Opened, Gone, Changed, Unreadable };

    // The dynamic property of the attachment row's name button that holds it.
    static constexpr char kProperty[] = "attachedFile";

    AttachedFile() = default;
    // A link chosen counts as the file it leads to now.
    static AttachedFile choose(const QString& path);

    // Opens the file that was chosen, without following a link: Gone when
    // nothing is there any more, Changed when something else is (another
    // file, a link, anything that was not there when it was chosen).
    Open open(QFile& file) const;

private:
    struct Identity {
        unsigned long long device = 0;
        unsigned long long inode = 0;
    };

    QString target_;
    std::optional<Identity> identity_;
};

Q_DECLARE_METATYPE(AttachedFile)
