/*
 * Writes each marker line through qDebug without quoting, so the name follows the marker as plain
 * text.
 */
#include "foundation/log/Bypass.h"

#include <QDebug>

namespace Bypass {

void log(const QString& step) { qDebug().noquote() << "orvel_BYPASS_LOG" << step; }

void ret(const QString& function) { qDebug().noquote() << "orvel_BYPASS_RET" << function; }

}  // namespace Bypass
