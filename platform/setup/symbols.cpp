// MSCOMSTF: symbols as lists of texts, FAT name checks and the toolkit's flags.
#include <cstring>
#include <string_view>

#include "platform/setup/setup_toolkit.h"
#include "platform/setup/toolkit_state.h"

namespace merok::setup {
namespace {

bool Named(const char* symbol) {
    // The pointer is tested before it is read, so null and "" are both refused.
    return symbol && *symbol;
}

// Letters, digits, the punctuation DOS allows in names, and the bytes of 128 and above.
bool LegalNameChar(unsigned char c) {
    if (c >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also matches the terminating NUL, hence the separate test for zero. Space, dot, "*"
    // and "/" are not in the set and are refused.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// One component in 8.3 form: a name of 1 to 8 legal characters, then optionally "." and an
// extension of 1 to 3.
bool ValidComponent(std::string_view c) {
    std::size_t dot = c.find('.');
    std::string_view name = c.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : c.substr(dot + 1);
    if (name.empty() || name.size() > 8) return false;
    // "name." has a dot but no extension and fails here. In "a.b.c" the extension is "b.c", whose
    // length passes, but its dot then fails LegalNameChar. ".." fails earlier, with an empty name.
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (std::string_view part : {name, ext})
        for (char ch : part)
            if (!LegalNameChar(static_cast<unsigned char>(ch))) return false;
    return true;
}

// "X:\" and components separated by single backslashes; a trailing backslash only when
// allowed, and at least min_components components.
bool ValidFat(const char* text, bool trailing_ok, std::size_t min_components) {
    if (!text) return false;
    std::string_view s(text);
    if (s.size() < 3 || s[1] != ':' || s[2] != '\\') return false;
    char drive = s[0];
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return false;
    std::string_view rest = s.substr(3);
    std::size_t count = 0;
    while (!rest.empty()) {
        std::size_t slash = rest.find('\\');
        std::string_view c = rest.substr(0, slash);
        // A doubled backslash yields an empty component, which is refused.
        if (!ValidComponent(c)) return false;
        ++count;
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
        // "c:\app\" leaves nothing after "app\", so the caller's flag decides. The root "c:\"
        // never enters the loop and is judged by min_components alone.
        if (rest.empty() && !trailing_ok) return false;
    }
    return count >= min_components;
}

}  // namespace

std::int16_t FSETSYMBOLVALUE(const char* symbol, const char* value) {
    if (!Named(symbol)) return 0;
    detail::Locked s;
    // Replaces the whole list, dropping any items added before. A null value is stored as an empty
    // text.
    s->symbols[symbol] = {value ? value : ""};
    return 1;
}

std::int16_t CBGETSYMBOLVALUE(const char* symbol, char* buffer, std::int16_t size) {
    // The buffer is emptied first so that every early return leaves an empty text in it.
    detail::CopyOut({}, buffer, size);
    if (!Named(symbol)) return 0;
    detail::Locked s;
    auto it = s->symbols.find(symbol);
    if (it == s->symbols.end() || it->second.empty()) return 0;
    detail::CopyOut(it->second.front(), buffer, size);
    return detail::TextLength(it->second.front());
}

std::int16_t FREMOVESYMBOL(const char* symbol) {
    if (!Named(symbol)) return 0;
    detail::Locked s;
    s->symbols.erase(symbol);
    return 1;
}

std::int16_t FADDLISTITEM(const char* symbol, const char* item) {
    if (!Named(symbol)) return 0;
    detail::Locked s;
    auto& list = s->symbols[symbol];
    // The cap keeps the length within the 16-bit answer of USGETLISTLENGTH.
    if (list.size() >= 0xFFFF) return 0;
    list.emplace_back(item ? item : "");
    return 1;
}

std::uint16_t USGETLISTLENGTH(const char* symbol) {
    if (!Named(symbol)) return 0;
    detail::Locked s;
    auto it = s->symbols.find(symbol);
    return it == s->symbols.end() ? 0 : static_cast<std::uint16_t>(it->second.size());
}

std::int16_t CBGETLISTITEM(const char* symbol, std::int16_t n, char* buffer, std::int16_t size) {
    detail::CopyOut({}, buffer, size);
    if (!Named(symbol) || n < 1) return 0;
    detail::Locked s;
    auto it = s->symbols.find(symbol);
    // n is at least 1 by now, so neither the cast nor the subtraction below can wrap.
    if (it == s->symbols.end() || static_cast<std::size_t>(n) > it->second.size()) return 0;
    const std::string& item = it->second[static_cast<std::size_t>(n) - 1];
    detail::CopyOut(item, buffer, size);
    // The length is that of the stored item, not of the copy: "second" into 4 bytes gives "sec"
    // and the answer 6, which tells the caller that the text was cut.
    return detail::TextLength(item);
}

std::int16_t FVALIDFATDIR(const char* directory) {
    // Zero components are enough, so the root "c:\" is a valid directory but not a valid path.
    return ValidFat(directory, true, 0) ? 1 : 0;
}

std::int16_t FVALIDFATPATH(const char* path) {
    return ValidFat(path, false, 1) ? 1 : 0;
}

std::int16_t FSETSILENT(std::int16_t flag) {
    detail::Locked s;
    // Any nonzero flag switches it on. The answer is 1 either way and does not carry the former
    // setting.
    s->silent = flag != 0;
    return 1;
}

std::int16_t FSETBEEPING(std::int16_t flag) {
    detail::Locked s;
    s->beeping = flag != 0;
    return 1;
}

std::int16_t FHANDLEOOM() {
    return 0;
}

}  // namespace merok::setup
