// Fuzz target of the ".cur" reader: the bytes as a cursor file into a cursor record, and as a
// cursor DIB on their own; what is made is copied and destroyed.
#include <cstdint>
#include <cstdlib>

#include "platform/user/cursor_create.h"
#include "qrlhost/cursors.h"
#include "qrlhost/heap.h"

using namespace merok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool heap = [] {
        if (QLUSEDEFAULTHEAP("Default") != 0) std::abort();
        return true;
    }();
    (void)heap;
    CustomCursor record{}, copy{};
    if (host::CursorFromFileBytes({data, size}, &record)) {
        if (!QLCOPYCURSOR(nullptr, &copy, &record)) __builtin_trap();
        QLDESTROYCURSOR(&copy);
        QLDESTROYCURSOR(&record);
    }
    if (const user::HCURSOR cursor = host::CursorFromDibBytes({data, size}, 0, 0))
        user::DestroyCursor(cursor);
    return 0;
}
