#pragma once

// A client of the service over the generated proxy, as the engine and the
// control program talk to it.

#include <sdbus-c++/sdbus-c++.h>

#include "MorvSvc_proxy.h"

namespace orvel::test {

class MorvSvcClient : public sdbus::ProxyInterfaces<com::tavolab::MorvSvc_proxy> {
public:
    MorvSvcClient() : ProxyInterfaces("com.tavolab.morvsvc", "/com/tavolab/morvsvc") { registerProxy(); }
    ~MorvSvcClient() { unregisterProxy(); }
};

}  // namespace orvel::test
