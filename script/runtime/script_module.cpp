/*
 * Keeps a module's names in one byte pool and addresses them by 16-bit offsets. A new text is
 * appended behind its length, an existing one is found by walking the lengths, and name_text turns
 * an offset back into text. Module names are upper-cased before they enter the pool.
 */
#include "runtime/script_module.h"

#include <algorithm>

namespace merok::script {
namespace {
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
}  // namespace

// The view points into the pool, so a later intern that grows it can leave the view dangling.
std::string_view ScriptModule::name_text(std::uint16_t off) const {
    if (off < 2 || off > names.size()) return {};
    std::size_t len = names[off - 2] | (names[off - 1] << 8);
    if (off + len > names.size()) return {};
    return std::string_view(reinterpret_cast<const char*>(names.data()) + off, len);
}

std::uint16_t ScriptModule::intern(std::string_view text) {
    // Offsets point behind the two length bytes: "AB" in an empty pool gets 2, the next text 6.
    for (std::size_t off = 2; off <= names.size();) {
        std::size_t len = names[off - 2] | (names[off - 1] << 8);
        if (text == std::string_view(reinterpret_cast<const char*>(names.data()) + off, len))
            return static_cast<std::uint16_t>(off);
        off += len + 2;
    }
    names.push_back(static_cast<std::uint8_t>(text.size()));
    names.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    std::uint16_t off = static_cast<std::uint16_t>(names.size());
    names.insert(names.end(), text.begin(), text.end());
    return off;
}

void ScriptModule::set_name(std::string_view text) {
    name.assign(text.substr(0, 40));
    std::ranges::transform(name, name.begin(), upper);
    intern(name);
}

bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace merok::script
