// The support module's entry points (see SupportModule.h).

#include "support/SupportModule.h"

#include "foundation/log/GuiLog.h"
#include "support/BestConnectionMethod.h"
#include "support/SupportRequest.h"

namespace {

void startConnectionRace() {
    if (bestConnectionMethod())
        return;
    bestConnectionMethod() = new BestConnectionMethod(nullptr);
    // Without the race's result every site request is refused.
    bestConnectionMethod()->whenReady([] { GuiLog::Log(GuiLog::debug) << "SupportModule: the way to the site is known"; });
}

SupportRequest* createRequest(QWidget* parent, int requestType) {
    auto* request = new SupportRequest(parent);
    request->setRequestType(requestType);
    return request;
}

const SupportEntries kEntries = {&startConnectionRace, &createRequest, &SupportRequest::saveEnableReport};

}  // namespace

extern "C" Q_DECL_EXPORT const SupportEntries* orvelSupportEntries() { return &kEntries; }
