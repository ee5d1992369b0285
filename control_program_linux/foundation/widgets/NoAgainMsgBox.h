#pragma once

#include <QMessageBox>

class QCheckBox;

// A notice the user can silence for good with "Don't show this again"; the
// choice is kept in the data store under the notice's key.
class NoAgainMsgBox : public QMessageBox {
    Q_OBJECT
public:
    explicit NoAgainMsgBox(QWidget* parent);

    static void information(QWidget* parent, const QString& title, const QString& text, const QString& key);

    QString key;

public slots:
    void slotDontShowAgainClicked();

private:
    QCheckBox* dontShowAgain_;
};
