/*
 * Writes the message or code to standard error, flushes it, then ends the process with status 3,
 * whatever code was passed.
 */
#include "platform/kernel/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace merok::kernel {

void FatalAppExit(std::uint16_t, const char* message) {
    std::fprintf(stderr, "Fatal application exit: %s\n", message ? message : "");
    std::fflush(stderr);
    std::_Exit(3);
}

void FatalExit(std::int16_t code) {
    std::fprintf(stderr, "Fatal exit code %d\n", code);
    std::fflush(stderr);
    std::_Exit(3);
}

}  // namespace merok::kernel
