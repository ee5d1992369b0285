#pragma once

// For wrappers of the C library's open and openat that count calls and hand
// them on: the mode argument, which exists only when a file may be created.

#include <cstdarg>
#include <fcntl.h>
#include <sys/types.h>

#define ORVEL_CREATION_MODE(flags, mode)   \
    mode_t mode = 0;                       \
    if ((flags) & (O_CREAT | O_TMPFILE)) { \
        va_list args;                      \
        va_start(args, flags);             \
        mode = va_arg(args, mode_t);       \
        va_end(args);                      \
    }
