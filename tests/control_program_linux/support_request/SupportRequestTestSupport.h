#pragma once

// What the support request's tests share: a reader for the archives they
// check, an answer for the file dialogs the window runs modally (its boxes
// are answered by ModalAnswers), and the program's translator, so texts read
// as the administrator sees them.

#include "foundation/brand/Brand.h"
#include "foundation/brand/MyTranslator.h"
#include "support/ModalAnswers.h"
#include "support/QtTestSupport.h"
#include "support/SupportRequest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QByteArray>
#include <QFileDialog>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <zip.h>

#include <functional>

// The entries of a zip archive, given as its bytes.
class ZipReader {
public:
    explicit ZipReader(const QByteArray& bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        zip_error_fini(&error);
        if (!zip) {
            if (source)
                zip_source_free(source);
            return;
        }
        valid = true;
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
            const QString name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
            QByteArray data;
            if (zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
                char chunk[65536];
                zip_int64_t got = 0;
                while ((got = zip_fread(file, chunk, sizeof chunk)) > 0)
                    data.append(chunk, int(got));
                zip_fclose(file);
            }
            names << name;
            entries[name] = data;
        }
        zip_discard(zip);  // frees the source too
    }

    bool valid = false;
    QStringList names;  // in archive order
    QMap<QString, QByteArray> entries;
};

// Answers every file dialog that comes up while it lives: with the file it
// is given, or, without one, by cancelling it.
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(QString file = QString()) : file_(std::move(file)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(5);
    }

    int shown = 0;

private:
    void answer() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A dialog stays the active one until its answer is processed.
        if (!dialog || (last_ && dialog == last_.data()))
            return;
        last_ = dialog;
        ++shown;
        if (file_.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(file_);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    QString file_;
    QPointer<QFileDialog> last_;
    QTimer timer_;
};

// The desktop's handler for a URL scheme: notes what it is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QString& scheme) : scheme_(scheme) {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }

private:
    QString scheme_;
};

inline void installProgramTranslator() {
    Brand::init(false, nullptr);
    static MyTranslator* translator = [] {
        auto* t = new MyTranslator(qApp);
        QApplication::installTranslator(t);
        return t;
    }();
    Q_UNUSED(translator)
}

inline QString entryNamed(const ZipReader& zip, const std::function<bool(const QString&)>& match) {
    for (const QString& name : zip.names)
        if (match(name))
            return name;
    return {};
}

// The box over the window that says what it waits for, while it shows.
inline QProgressDialog* waitBox(const QWidget& dialog) {
    auto* box = dialog.findChild<QProgressDialog*>();
    return box && box->isVisible() ? box : nullptr;
}

// Looks for the wait box every 20 ms while it lives, from the given turn of
// its timer on and, when given, once ready() holds. The first time the box
// shows enabled it notes the box's text and whether the window behind was
// disabled, and clicks Cancel if asked to.
class WaitBoxWatch {
public:
    WaitBoxWatch(const QWidget& dialog, bool cancel, int fromTurn = 1, std::function<bool()> ready = {}) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &dialog, cancel, fromTurn, ready] {
            ++turns_;
            QProgressDialog* box = waitBox(dialog);
            if (turns_ < fromTurn || (ready && !ready()) || !shown.isEmpty() || !box || !box->isEnabled())
                return;
            shown = box->labelText();
            disabledBehind = !dialog.isEnabled();
            if (cancel)
                box->findChild<QPushButton*>()->click();
        });
        timer_.start(20);
    }

    QString shown;
    bool disabledBehind = false;

private:
    int turns_ = 0;
    QTimer timer_;
};
