#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What an error box shows; a caller fills only what it needs.
struct MsgBoxData {
    QString title;
    std::optional<QString> text;
    // Present: the box offers a Support Request button of this type.
    std::optional<int> supportRequestType;
    bool runButton = false;
    bool rebootButton = false;
    // The box's QMessageBox::Icon is this + 2: 0 warning, 1 critical, 2 question.
    std::uint8_t iconKind = 0;
};
