/*
 * Keeps a stack of things to undo, so that leaving a scope or raising an exception restores state
 * in the reverse order of recording. Record pushes assets, and markers on the same stack separate
 * scopes and try blocks. EndScope pops to the nearest marker, EndScopeAt to a given position, and
 * RaiseTo to the nearest try marker before it throws to the innermost frame. The frames form a
 * chain through outer, so each BeginTry must be matched by the popping of its marker.
 */
#include "services/asset_stack.h"

#include "platform/kernel/fatal.h"
#include "services/service_object.h"

#include <cstring>

namespace merok::services {
namespace {

constexpr std::uint16_t kGrowStep = 32;

void Undo(AssetEntry& e) {
    e.kind = ASSET_SETTLED;
    switch (e.action) {
        case ASSET_CALL:
            if (e.target) reinterpret_cast<AssetUndo>(e.target)(e.value);
            break;
        case ASSET_BYTE:
            *reinterpret_cast<std::uint8_t*>(e.target) = static_cast<std::uint8_t>(e.value);
            break;
        case ASSET_WORD: {
            // Only the low 16 bits are put back: a value of 0x12345 writes 0x2345. memcpy lets the
            // target lie at any alignment.
            auto v = static_cast<std::uint16_t>(e.value);
            std::memcpy(reinterpret_cast<void*>(e.target), &v, sizeof v);
            break;
        }
        case ASSET_LONG: {
            auto v = static_cast<std::uint32_t>(e.value);
            std::memcpy(reinterpret_cast<void*>(e.target), &v, sizeof v);
            break;
        }
        default:
            break;
    }
}

bool Grow(SamObject* sam) {
    std::uint32_t entries = std::uint32_t(sam->capacity) + kGrowStep;
    std::uint32_t bytes = entries * sizeof(AssetEntry);
    // BlkResize takes a 16-bit size. With 24-byte entries, 2720 of them (65280 bytes) still fit,
    // while 2752 (66048 bytes) are refused.
    if (bytes > 0xFFFF || !sam->stack) return false;
    auto* grown = static_cast<AssetEntry*>(TableOf<MemMethodTable>(sam->mem)->BlkResize(
        sam->mem, sam->stack, static_cast<std::uint16_t>(bytes), MM_ZEROINIT));
    if (!grown) return false;
    sam->stack = grown;
    sam->capacity = static_cast<std::uint16_t>(sam->capacity + kGrowStep);
    return true;
}

void Push(SamObject* sam, const AssetEntry& e) {
    if (sam->in_use == sam->capacity && !Grow(sam)) {
        if (e.kind == ASSET_MARKER)
            merok::kernel::FatalAppExit(0, "SAM: the asset stack cannot grow for a scope");
        AssetEntry lost = e;
        Undo(lost);
        RaiseTo(sam, merok::zas::kOutOfMemory);
    }
    sam->stack[sam->in_use++] = e;
}

void LeaveTry(SamObject* sam, const AssetEntry& marker) {
    auto* frame = reinterpret_cast<HandlerFrame*>(marker.value);
    // The chain is unlinked only from its inner end; a marker whose frame is not the innermost
    // leaves depth and innermost alone.
    if (sam->innermost == frame) {
        sam->depth = frame->depth;
        sam->innermost = frame->outer;
    }
}

}  // namespace

void Record(SamObject* sam, std::uintptr_t value, std::uintptr_t target, std::uint16_t flags) {
    std::uint8_t kind = flags & ASSET_KIND_MASK;
    if (kind == ASSET_UNTRACKED) return;
    Push(sam, AssetEntry{kind, static_cast<std::uint8_t>(flags & 0xF0), value, target});
}

std::uintptr_t EndScope(SamObject* sam) {
    while (sam->stack && sam->in_use > 0) {
        AssetEntry& e = sam->stack[--sam->in_use];
        if (e.kind == ASSET_MARKER) {
            if (e.target == 1) LeaveTry(sam, e);
            return e.value;
        }
        if (e.kind == ASSET_SCOPE) Undo(e);
    }
    return 0;
}

void EndScopeAt(SamObject* sam, std::uint32_t pos, bool failing) {
    while (sam->stack && sam->in_use > pos) {
        AssetEntry& e = sam->stack[--sam->in_use];
        if (e.kind == ASSET_MARKER) {
            if (e.target == 1) LeaveTry(sam, e);
            // Nested scopes may lie above pos, so a marker does not end the walk here as it does
            // in EndScope.
            continue;
        }
        if (failing ? e.kind != ASSET_SETTLED : e.kind == ASSET_SCOPE) Undo(e);
    }
}

void BeginTry(SamObject* sam, HandlerFrame* frame) {
    frame->outer = sam->innermost;
    frame->depth = sam->depth;
    frame->code = 0;
    frame->raised = 0;
    sam->innermost = frame;
    Push(sam, AssetEntry{ASSET_MARKER, 0, reinterpret_cast<std::uintptr_t>(frame), 1});
    // With 5 entries in use the marker becomes entry 5 and depth becomes 6; the frame keeps the
    // former depth for LeaveTry.
    sam->depth = sam->in_use;
}

void RaiseTo(SamObject* sam, ExceptionCode code) {
    while (sam->stack && sam->in_use > 0) {
        AssetEntry& e = sam->stack[--sam->in_use];
        if (e.kind == ASSET_MARKER) {
            if (e.target == 0) continue;
            ++sam->in_use;  // a try block's marker stays until the block ends
            break;
        }
        if (e.kind != ASSET_SETTLED) Undo(e);
    }
    HandlerFrame* frame = sam->innermost;
    if (!frame) merok::kernel::FatalAppExit(0, "SAM: exception raised outside any try block");
    frame->code = code;
    frame->raised = 1;
    throw merok::zas::Exception(code, frame);
}

void MarkRemoved(SamObject* sam, std::uintptr_t value, std::uintptr_t new_value,
                 std::uintptr_t target) {
    for (std::uint32_t i = sam->in_use; i-- > 0;) {
        AssetEntry& e = sam->stack[i];
        if (e.value == value && e.target == target) {
            e.value = new_value;
            // The entry stays in its place, since taking it out would shift the positions that
            // depth and EndScopeAt count by.
            if (new_value == 0) e.kind = ASSET_SETTLED;
            return;
        }
    }
}

}  // namespace merok::services
