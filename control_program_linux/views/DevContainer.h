#pragma once

#include "model/Terminal.h"

#include <QFrame>

// The frame of one view that holds the pictures of its terminal's devices;
// device pictures are dragged out of it and dropped onto another one.
class DevContainer : public QFrame {
    Q_OBJECT
public:
    explicit DevContainer(QWidget* parent = nullptr);
    ~DevContainer() override;

    // Binds the container to its terminal; called once, first.
    void initialize(TerminalPtr terminal);
    TerminalPtr terminal() const { return terminal_; }

signals:
    void sigStartStopDrag(bool start);

public slots:
    // A picture of this container starts (true) or ended (false) its drag.
    void slotStartStopDrag(bool start);

private:
    TerminalPtr terminal_;
};
