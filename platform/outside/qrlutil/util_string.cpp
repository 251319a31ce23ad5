#include "platform/outside/qrlutil/qrlutil.h"

#include <cstdlib>
#include <cstring>

extern "C" {

std::int16_t UtilStringResize(char** variable, std::uint16_t size) {
    if (!variable) return -1;
    auto* p = static_cast<char*>(std::realloc(*variable, size ? size : 1));
    if (!p) return -1;
    if (!*variable) p[0] = 0;
    *variable = p;
    return 0;
}

std::int16_t UtilStringAssign(char** variable, const char* text) {
    if (!variable) return -1;
    std::size_t n = text ? std::strlen(text) : 0;
    auto* p = static_cast<char*>(std::malloc(n + 1));
    if (!p) return -1;
    if (n) std::memcpy(p, text, n);
    p[n] = 0;
    std::free(*variable);
    *variable = p;
    return 0;
}

void UtilStringFree(char** variable) {
    if (!variable) return;
    std::free(*variable);
    *variable = nullptr;
}
}
