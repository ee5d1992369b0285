/*
 * Hands the service's result back as the process's exit status.
 */
#include "ServiceMain.hpp"

int main() { return com::tavolab::runService(); }
