// The shared heap record, rectangle tests, the help context and the container value I/O
// handed over by the host services.
#include "platform/outside/qrlutil/util_screens.h"

namespace {

// Both pointers are null until UtilSetValueIo runs, and until then UtilValueWrite and
// UtilValueRead answer -1.
UtilValueIo g_value_io{};
std::uint32_t g_help_context = 0;

}  // namespace

extern "C" {

SharedHeapRecord* UtilGetSharedHeapRecord() {
    static SharedHeapRecord record{};
    return &record;
}

// Touching edges count as within, so a rectangle lies within itself. A null pointer answers 0.
std::uint8_t UtilRectWithin(const merok::kernel::RECT* inner, const merok::kernel::RECT* outer) {
    if (!inner || !outer) return 0;
    return inner->left >= outer->left && inner->top >= outer->top && inner->right <= outer->right &&
           inner->bottom <= outer->bottom;
}

std::uint32_t HelpSetContext(std::uint32_t context) {
    // The old context goes back to the caller, who can restore it by passing it in again.
    std::uint32_t previous = g_help_context;
    g_help_context = context;
    return previous;
}

void UtilSetValueIo(const UtilValueIo& io) {
    // Copies the pair and replaces both pointers together; a default UtilValueIo brings the -1
    // answers back.
    g_value_io = io;
}
std::int16_t UtilValueWrite(void* value, const void* source, std::uint16_t count) {
    return g_value_io.write ? g_value_io.write(value, source, count) : -1;
}
std::int16_t UtilValueRead(void* value, void* destination, std::uint16_t count) {
    return g_value_io.read ? g_value_io.read(value, destination, count) : -1;
}
}
