#pragma once

// Which input event devices become keyboard or mouse records.

#include <string>

enum class InputKind { None, Keyboard, Mouse };

// True when the path ends in "/event" and digits: the kernel's event node of
// an input device, the one node per device that gets a record.
bool isInputEventPath(const std::string& syspath);

// From udev's "ID_INPUT_KEYBOARD" and "ID_INPUT_MOUSE" (each may be null).
// A device marked as both is a keyboard.
InputKind classifyInput(const char* keyboardProperty, const char* mouseProperty);
