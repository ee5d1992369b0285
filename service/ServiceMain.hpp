#pragma once

namespace com::tavolab {

// The whole life of the service: start-up, serving, teardown. Returns the
// exit status: 0 after the loop was left, 1 when start-up failed, 2 when the
// loop raised an exception.
int runService();

}  // namespace com::tavolab
