// Formatting of the library's message and list texts: the printf conversions the string
// table uses (%s %d %u %x %c with "-", "0", a width and "l"), taking typed arguments, so a
// text from outside can never be read as a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace merok::mcomstf {

using FormatArg = std::variant<std::int32_t, std::uint32_t, std::string_view>;

// At most max_length bytes of the result (the formatting buffer's size less its NUL).
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args,
                       std::size_t max_length = 511);

}  // namespace merok::mcomstf
