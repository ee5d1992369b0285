/*
 * Logs each admin callback's context at trace level and answers every one as not handled.
 */
#include "foundation/EngineAdminCallback.h"

#include "foundation/GuiLog.h"

std::int64_t engineAdminCallback(std::uint32_t context, void*, std::uint64_t) {
    GuiLog::Log(GuiLog::trace) << "engineAdminCallback context=" << context;
    return kAdminContextNotHandled;
}
