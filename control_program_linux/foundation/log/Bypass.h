#pragma once

#include <QString>

// Steps and results that exist only on another operating system are replaced
// by one line in the Qt debug output, so a reader of the log sees what was
// skipped: "orvel_BYPASS_LOG <step>" for a skipped step and
// "orvel_BYPASS_RET <function>" right before a fixed result is returned.
namespace Bypass {

void log(const QString& step);
void ret(const QString& function);

}  // namespace Bypass
