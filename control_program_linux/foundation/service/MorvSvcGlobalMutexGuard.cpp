/*
 * Takes one hold of the service's cross-process mutex and turns a thrown lock failure into a code
 * and a text, leaving the token untouched.
 */
#include "foundation/service/MorvSvcGlobalMutexGuard.h"

#include <exception>

QString MorvSvcGlobalMutexGuard(MorvSvcGlobalMutexToken& token, int& code) {
    code = 0;
    auto hold = std::make_unique<MorvSvcGlobalMutex>();
    try {
        hold->lock();
    } catch (const std::exception& e) {
        code = kGlobalMutexLockFailed;
        return QString::fromUtf8(e.what());
    }
    token = std::move(hold);
    return {};
}
