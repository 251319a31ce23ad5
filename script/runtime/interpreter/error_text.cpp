/*
 * Expands a template in one pass from left to right; a text or number placeholder uses up one
 * insert even when the insert's type does not fit, so later placeholders keep their positions.
 */
#include "script/runtime/interpreter/error_text.h"

namespace merok::script {

std::string FormatErrorTemplate(std::string_view tmpl, std::span<const ErrorInsert> inserts) {
    constexpr std::size_t kMaxTemplate = 255, kMaxText = 511;
    if (tmpl.size() > kMaxTemplate) tmpl = tmpl.substr(0, kMaxTemplate);
    std::string out;
    std::size_t next = 0;
    auto take = [&]() -> const ErrorInsert* {
        return next < inserts.size() ? &inserts[next++] : nullptr;
    };
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        // A percent sign that ends the template has no conversion to read and is copied as it
        // stands.
        if (c != '%' || i + 1 >= tmpl.size()) {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        if (tmpl[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        if (tmpl[j] == 'l') ++j;
        if (j >= tmpl.size()) {
            out.append(tmpl.substr(i));
            break;
        }
        char conv = tmpl[j];
        if (conv == 's') {
            const ErrorInsert* v = take();
            if (v && std::holds_alternative<std::string>(*v)) out += std::get<std::string>(*v);
        } else if (conv == 'd' || conv == 'u') {
            const ErrorInsert* v = take();
            std::int32_t n =
                v && std::holds_alternative<std::int32_t>(*v) ? std::get<std::int32_t>(*v) : 0;
            // The unsigned form reinterprets the same 32 bits: -1 gives 4294967295 for %u.
            out += conv == 'u' ? std::to_string(static_cast<std::uint32_t>(n)) : std::to_string(n);
        } else {
            // An unknown conversion is kept whole and takes no insert, so %lx stays %lx.
            out.append(tmpl.substr(i, j - i + 1));
        }
        i = j;
    }
    if (out.size() > kMaxText) out.resize(kMaxText);
    return out;
}

}  // namespace merok::script
