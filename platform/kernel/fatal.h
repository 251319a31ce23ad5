// Fatal stop of the program: the message goes to the standard error stream and the process
// ends at once, without running any clean-up.
#pragma once

#include <cstdint>

namespace merok::kernel {

[[noreturn]] void FatalAppExit(std::uint16_t action, const char* message);
[[noreturn]] void FatalExit(std::int16_t code);

}  // namespace merok::kernel
