/*
 * Answers every admin context the engine forwards with kAdminContextNotHandled, logging only the
 * context number at trace level.
 */
#include "foundation/engine/EngineAdminCallback.h"

#include "foundation/log/GuiLog.h"

std::int64_t engineAdminCallback(std::uint32_t context, void*, std::uint64_t) {
    GuiLog::Log(GuiLog::trace) << "engineAdminCallback context=" << context;
    return kAdminContextNotHandled;
}
