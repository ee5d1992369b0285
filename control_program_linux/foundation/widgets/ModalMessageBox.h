#pragma once

#include <QMessageBox>

// A message box placed by the dialogs' first-show rule.
class ModalMessageBox : public QMessageBox {
    Q_OBJECT
public:
    explicit ModalMessageBox(QWidget* parent);

    bool firstShow = true;

protected:
    void showEvent(QShowEvent* event) override;
};
