#pragma once

// Driving the main window's modal dialogs from a test, offscreen: run the
// code that opens one and act on it once it is up, and picture it into
// ORVEL_DIALOG_SHOTS_DIR.

#include "support/NothingCutOff.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Runs open(), which shows a modal dialog of type D, and calls drive() with
// the dialog once it is up; drive closes it. False when no dialog came up.
template <typename D>
bool whileOpen(const std::function<void()>& open, const std::function<void(D&)>& drive) {
    bool shown = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        timer.stop();
        shown = true;
        drive(*dialog);
        // A failed step must not leave the test waiting on the dialog.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
    timer.start();
    open();
    timer.stop();
    return shown;
}

// The text of the message box that does() brings up, closed at once; empty
// when none came up.
inline QString messageBoxText(const std::function<void()>& does) {
    QString text;
    whileOpen<QMessageBox>(does, [&](QMessageBox& box) {
        text = box.text();
        box.button(QMessageBox::Close)->click();
    });
    return text;
}

// Saves the dialog's picture and checks that nothing of it is cut off.
inline void picture(QWidget& dialog, const QString& shotName) {
    const QString dir = QStringLiteral(ORVEL_DIALOG_SHOTS_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // As the event loop would before the next paint: a text that changed
    // gets its room first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPixmap shot = dialog.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + shotName + QStringLiteral(".png")));
    expectNothingCutOff(dialog, shotName);
}
