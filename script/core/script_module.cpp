/*
 * Compares names folding only a to z, so accented CP1252 letters must match in case.
 */
#include "script/core/script_module.h"

#include <algorithm>

namespace merok::script {

bool SameName(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace merok::script
