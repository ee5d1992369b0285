#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The support request's own folder "orvelctl-XXXXXX" in the system's
// temporary folder (mode 0700): its archive and pasted files live there, out
// of everybody else's reach, and go with it.
//
// While it lives the program holds a lock on it, so another run of the
// program can tell it from one that a killed run left behind.
class PrivateTempFolder {
public:
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // False when it could not be made; errorString() says why.
    bool isValid() const { return lockFd_ >= 0; }
    QString path() const { return folder_ ? folder_->path() : QString(); }
    QString errorString() const { return error_; }

    // The system's temporary folder (TMPDIR, else /tmp) when it is an
    // existing folder; else empty, and *why names the folder.
    static QString temporaryRoot(QString* why = nullptr);

    // Removes the folders that killed runs of the program left in the
    // temporary folder: only folders of this name pattern, owned by this
    // user and locked by no running program. Returns how many went.
    static int removeStale();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString error_;
    int lockFd_ = -1;
};
