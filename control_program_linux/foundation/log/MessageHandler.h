#pragma once

#include <QString>
#include <QtGlobal>

// Prints every Qt message (log records included) to standard error, each
// distinct text once per run.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

// How many distinct texts the handler remembers; texts beyond that are still
// printed, but no longer suppressed when they come again.
inline constexpr int kMessageHandlerMemory = 20000;
