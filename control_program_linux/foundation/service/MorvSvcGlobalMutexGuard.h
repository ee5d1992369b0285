#pragma once

#include <memory>

#include <QString>

#include "foundation/service/MorvSvcGlobalMutex.h"

// The hold a guard hands out: releasing it unlocks.
using MorvSvcGlobalMutexToken = std::unique_ptr<MorvSvcGlobalMutex>;

// What a failed lock gives as its code.
inline constexpr int kGlobalMutexLockFailed = -65436;

// Takes the service's cross-process mutex into `token`, sets `code` to 0 and
// returns an empty text. When the lock fails, `code` is -65436, the text says
// why and `token` stays empty, so nothing is unlocked later.
QString MorvSvcGlobalMutexGuard(MorvSvcGlobalMutexToken& token, int& code);
