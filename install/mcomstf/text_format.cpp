/*
 * Expands a format by walking it once, taking the next typed argument for each conversion, turning
 * it into text and padding that to the width. Missing or mismatched arguments become empty text,
 * so a wrong call cannot read stray memory.
 */
#include "install/mcomstf/text_format.h"

#include <cstdio>

namespace merok::mcomstf {
namespace {

// The width is a minimum, so longer text is not cut. Zeros go after a minus sign: -5 with "%04d"
// gives "-005".
std::string Pad(std::string body, bool left, bool zero, std::size_t width) {
    if (body.size() >= width) return body;
    std::size_t fill = width - body.size();
    if (left) return body + std::string(fill, ' ');
    if (zero) {
        std::size_t sign = !body.empty() && body[0] == '-' ? 1 : 0;
        return body.insert(sign, fill, '0');
    }
    return std::string(fill, ' ') + body;
}

std::string Convert(char conversion, const FormatArg* arg) {
    if (!arg) return {};
    char buf[24];
    if (conversion == 's') {
        if (auto* text = std::get_if<std::string_view>(arg)) return std::string(*text);
        return {};
    }
    // 64 bits hold both argument types without loss. The unsigned conversions mask to 32 bits, so
    // -1 with %u gives 4294967295.
    std::int64_t value = 0;
    if (auto* i = std::get_if<std::int32_t>(arg))
        value = *i;
    else if (auto* u = std::get_if<std::uint32_t>(arg))
        value = *u;
    else
        return {};
    switch (conversion) {
        case 'd':
        case 'i':
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
            break;
        case 'u':
            std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(value & 0xFFFFFFFF));
            break;
        case 'x':
            std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(value & 0xFFFFFFFF));
            break;
        case 'X':
            std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(value & 0xFFFFFFFF));
            break;
        case 'c':
            return std::string(1, static_cast<char>(value));
        default:
            return {};
    }
    return buf;
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args,
                       std::size_t max_length) {
    std::string out;
    const FormatArg* next = args.begin();
    for (std::size_t i = 0; i < format.size() && out.size() < max_length; ++i) {
        char c = format[i];
        // A percent sign that ends the format is copied as it is.
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        std::size_t at = i + 1;
        if (format[at] == '%') {
            out += '%';
            i = at;
            continue;
        }
        bool left = false, zero = false;
        for (; at < format.size() && (format[at] == '-' || format[at] == '0'); ++at)
            (format[at] == '-' ? left : zero) = true;
        std::size_t width = 0;
        for (; at < format.size() && format[at] >= '0' && format[at] <= '9'; ++at)
            width = width * 10 + static_cast<std::size_t>(format[at] - '0');
        if (at < format.size() && format[at] == 'l') ++at;
        // A conversion cut off before its letter, such as "%5", ends the output.
        if (at >= format.size()) break;
        const FormatArg* arg = next != args.end() ? next++ : nullptr;
        // An unknown conversion letter still uses up an argument. The cap keeps a huge width from
        // allocating a huge string.
        out += Pad(Convert(format[at], arg), left, zero && !left, width > 512 ? 512 : width);
        i = at;
    }
    // The loop checks the length only between steps, so one conversion can overshoot the limit.
    if (out.size() > max_length) out.resize(max_length);
    return out;
}

}  // namespace merok::mcomstf
