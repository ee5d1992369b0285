#pragma once

#include <QComboBox>

// A combo box the mouse wheel does not change: the wheel scrolls whatever
// holds it instead.
class ComboNoWheel : public QComboBox {
    Q_OBJECT
public:
    explicit ComboNoWheel(QWidget* parent);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
