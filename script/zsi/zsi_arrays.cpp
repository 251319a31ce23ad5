// The array exports: the shape, bounds and element addresses of a script array described by a
// ZSIVARINFO of the variable cursor (module variable, local or parameter) or a loose array
// (module 0, the value the array's block).
#include <cstring>

#include "script/core/symbol_records.h"
#include "script/runtime/containers/array_block.h"
#include "script/runtime/containers/array_ops.h"
#include "script/runtime/interpreter/interpreter.h"
#include "zsi.h"

using namespace merok::script;

namespace {

// What the exports need of one array; `bounded` is false for an array without bounds yet.
struct Shape {
    bool bounded = false;
    int dimensions = 0;
    ArrayBounds bounds[kMaxArrayDimensions] = {};
    std::uint16_t element_size = 0;
    std::uint8_t* first = nullptr;
    std::size_t bytes = 0;  // bytes of the elements behind `first`
};

void Fill(const ArrayDescriptor& d, std::uint8_t* data, std::uint16_t element_size, Shape& v) {
    v.bounded = true;
    v.dimensions = d.dimensions < kMaxArrayDimensions ? d.dimensions : kMaxArrayDimensions;
    std::memcpy(v.bounds, d.bounds, sizeof v.bounds);
    v.element_size = element_size;
    v.first = data;
    v.bytes = static_cast<std::size_t>(ArrayElementCount(d)) * element_size;
}

// The array a ZSIVARINFO describes; false for one that is not an array of a live module of
// the calling task's session h.
bool ShapeOf(ZSISESSION h, const ZSIVARINFO& var, Shape& v) {
    if (!var.module) {
        auto* block = static_cast<const ArrayBlock*>(var.value);
        if (block && block->descriptor)
            Fill(*block->descriptor, block->data, block->elementSize, v);
        return true;
    }
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? ModuleOf(*s, var.module) : nullptr;
    if (!m || !var.symbol) return false;
    SymbolBlock sb = SymbolsOf(*m);
    if (sb.kind(var.symbol) != kSymVariable || !(sb.u16(var.symbol + sym::kTypeWord) & kTwArray))
        return false;
    ArrayView view;
    if (var.value && ViewArray(*s, *m, var.symbol, static_cast<std::uint8_t*>(var.value), view))
        Fill(view.bounds, view.data, view.elementSize, v);
    return true;
}

}  // namespace

extern "C" ZSISTATUS ZSIARRAYINFO(ZSISESSION h, const ZSIVARINFO* var, ZSIARRAYINFODATA* info) {
    if (!var || !info) return ZSI_S_BADARG;
    return Guarded([&]() -> ZSISTATUS {
        Shape v;
        if (!ShapeOf(h, *var, v)) return SessionRefusal(h, ZSI_S_BADARG);
        *info = ZSIARRAYINFODATA{};
        if (!v.bounded) return ZSI_S_OK;
        std::uint32_t count = 1;
        for (int i = 0; i < v.dimensions; ++i) count *= v.bounds[i].count;
        *info = ZSIARRAYINFODATA{static_cast<std::uint16_t>(v.dimensions),
                                 static_cast<std::uint16_t>(count), v.element_size, v.first};
        return ZSI_S_OK;
    });
}

extern "C" ZSISTATUS ZSIARRAYBOUNDS(ZSISESSION h, const ZSIVARINFO* var, int16_t* bounds,
                                    uint16_t pairs) {
    if (!var || !bounds) return ZSI_S_BADARG;
    return Guarded([&]() -> ZSISTATUS {
        Shape v;
        if (!ShapeOf(h, *var, v)) return SessionRefusal(h, ZSI_S_BADARG);
        if (!v.bounded) return ZSI_S_NOTAVAILABLE;
        for (int i = 0; i < v.dimensions && i < pairs; ++i) {
            bounds[2 * i] = v.bounds[i].lower;
            bounds[2 * i + 1] =
                static_cast<std::int16_t>(v.bounds[i].lower + v.bounds[i].count - 1);
        }
        return ZSI_S_OK;
    });
}

extern "C" ZSISTATUS ZSIARRAYELEMENTGET(ZSISESSION h, const ZSIVARINFO* var,
                                        const int16_t* subscripts, uint16_t count, void** element) {
    if (!var || !element || (count && !subscripts)) return ZSI_S_BADARG;
    return Guarded([&]() -> ZSISTATUS {
        Shape v;
        if (!ShapeOf(h, *var, v)) return SessionRefusal(h, ZSI_S_BADARG);
        if (!v.bounded) return ZSI_S_NOTAVAILABLE;
        std::uint64_t number = 0, stride = 1;
        for (int i = 0; i < v.dimensions; ++i) {
            if (i < count) {
                std::int32_t d = std::int32_t{subscripts[i]} - v.bounds[i].lower;
                if (d < 0 || d >= v.bounds[i].count) return ZSI_S_NOTAVAILABLE;
                number += static_cast<std::uint64_t>(d) * stride;
            }
            stride *= v.bounds[i].count;
        }
        if (!v.element_size) return ZSI_S_OK;  // a type without a size: nothing to point at
        std::uint64_t offset = number * v.element_size;
        if (offset >= v.bytes) return ZSI_S_NOTAVAILABLE;
        *element = v.first + offset;
        return ZSI_S_OK;
    });
}
