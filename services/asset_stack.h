// The SAM object and its stack of tracked assets: recording, scopes, try blocks, unwinding.
#pragma once

#include "zas.h"

#include <cstdint>

namespace merok::services {

struct AssetEntry {
    std::uint8_t kind;
    std::uint8_t action;
    std::uintptr_t value;
    std::uintptr_t target;  // undo function, address, or for a marker 0 scope / 1 try block
};

struct SamObject : ServiceObject {
    HandlerFrame* innermost;
    AssetEntry* stack;  // a block of the MEM object's "General Heap"
    ServiceObject* mem;
    std::uint16_t in_use;
    std::uint16_t depth;  // entries in use just after the innermost try block's marker
    std::uint16_t capacity;
    std::uint16_t refs;
    std::uint16_t traps;
};

inline SamObject* SamOf(ServiceObject* s) {
    return static_cast<SamObject*>(s);
}

// Records an asset. When the stack cannot grow, the asset is undone at once and
// "out of memory" is raised; a scope marker that cannot be recorded stops the task.
void Record(SamObject* sam, std::uintptr_t value, std::uintptr_t target, std::uint16_t flags);

// Normal end of the innermost scope or try block: undoes kind-1 assets, forgets the others,
// and answers the value of the marker that ended it.
std::uintptr_t EndScope(SamObject* sam);

// Ends everything recorded from entry pos on (pos is a marker): as a normal end, or as an
// exception would when `failing`. For scopes closed by C++ unwinding.
void EndScopeAt(SamObject* sam, std::uint32_t pos, bool failing);

void BeginTry(SamObject* sam, HandlerFrame* frame);

// Undoes everything pending down to the innermost try block, stores the code there and
// throws merok::zas::Exception to it; without one the task stops.
[[noreturn]] void RaiseTo(SamObject* sam, ExceptionCode code);

// The first entry from the top with this value and target takes new_value (settled at 0).
void MarkRemoved(SamObject* sam, std::uintptr_t value, std::uintptr_t new_value,
                 std::uintptr_t target);

}  // namespace merok::services
