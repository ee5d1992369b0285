#pragma once

#include "foundation/widgets/ModalDialog.h"

#include <QObject>

#include <cstdint>
#include <memory>

class QAbstractButton;

namespace Ui {
class InputDevSwitcher;
}

// Keeps typed keys out of the read-only key field: they change nothing.
// Escape passes, so it still closes the dialog.
class InputDevKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject* obj, QEvent* event) override;
};

// The system-wide hot key, Ctrl and one key, that moves the keyboard and the
// mouse from one workplace to the next. The chosen key goes to the engine's
// administrative call as a 4-byte code.
class InputDevSwitcher : public ModalDialog {
    Q_OBJECT
public:
    explicit InputDevSwitcher(QWidget* parent);
    ~InputDevSwitcher() override;

    // The code handed to the engine for a "scanCode": 0 is "no hot key".
    static std::uint32_t hotKeyCode(int scanCode);

public slots:
    void slotBtnClicked(QAbstractButton* btn);

private:
    std::unique_ptr<Ui::InputDevSwitcher> ui;
};
