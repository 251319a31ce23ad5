// Filling run-time error templates ("Cannot find module %s", "Internal error[%ld-%ld]",
// "%s+%ld: %s") from typed inserts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace merok::script {

// One value for a placeholder of the next error text: nothing, a number or a text.
using ErrorInsert = std::variant<std::monostate, std::int32_t, std::string>;

// Fills %s and %ld (also %d, %u, %lu) in order from the inserts: a %s takes a text insert
// and gives "" for anything else, a number placeholder takes a number insert and gives 0
// otherwise; "%%" is a percent sign. The template is cut to 255 bytes, the result to 511.
std::string FormatErrorTemplate(std::string_view tmpl, std::span<const ErrorInsert> inserts);

}  // namespace merok::script
