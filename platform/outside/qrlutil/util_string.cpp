// Heap strings: a string variable holds a block of a heap, which keeps its heap; a variable
// without a block gets one in the module's own heap. Criterion literals.
#include "platform/outside/qrlutil/qrlutil.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr std::size_t kMaxBlock = 0xFFFF;  // a heap block's largest size

// The module's own heap, made on first use; it lives as long as the process.
HeapHandle OwnHeap() {
    static const HeapHandle heap = LangHeapCreate(0);
    return heap;
}

// Makes the variable hold a block of size bytes, keeping what fits of its contents.
bool Reserve(char** variable, std::size_t size) {
    if (size == 0 || size > kMaxBlock) return false;
    const auto n = static_cast<std::uint16_t>(size);
    if (*variable) {
        if (LangHeapBlockSize(*variable) >= n) return true;
        void* grown = LangHeapRealloc(*variable, n);
        if (!grown) return false;
        *variable = static_cast<char*>(grown);
        return true;
    }
    auto* block = static_cast<char*>(LangHeapAlloc(OwnHeap(), n));
    if (!block) return false;
    block[0] = 0;
    *variable = block;
    return true;
}

// The text is copied first: it may lie in the block that moves.
std::int16_t Store(char** variable, std::string text) {
    if (!variable || !Reserve(variable, text.size() + 1)) return -1;
    std::memcpy(*variable, text.c_str(), text.size() + 1);
    return 0;
}

}  // namespace

extern "C" {

char* UtilStringNew(HeapHandle heap) {
    auto* s = static_cast<char*>(LangHeapAlloc(heap ? heap : OwnHeap(), 1));
    if (s) s[0] = 0;
    return s;
}

void UtilStringFree(char** variable) {
    if (!variable) return;
    LangHeapFree(*variable);
    *variable = nullptr;
}

std::int16_t UtilStringAssign(char** variable, const char* text) {
    return Store(variable, text ? text : "");
}

std::int16_t UtilStringResize(char** variable, std::uint16_t size) {
    if (!variable) return -1;
    const std::size_t want = size ? size : 1;
    if (*variable && LangHeapBlockSize(*variable) != want) {
        void* moved = LangHeapRealloc(*variable, static_cast<std::uint16_t>(want));
        if (!moved) return -1;
        *variable = static_cast<char*>(moved);
    } else if (!Reserve(variable, want)) {
        return -1;
    }
    (*variable)[want - 1] = 0;
    return 0;
}

std::int16_t UtilStringToCriterion(char** variable, const char* text) {
    if (!variable) return -1;
    std::string literal = "'";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\'') literal += '\'';
        literal += *p;
    }
    literal += '\'';
    return Store(variable, std::move(literal));
}
}
