// The process's environment, as the C run time shows it to the system.
#pragma once

#include <cstddef>

namespace merok::kernel {

// The value of a variable (the name is matched exactly), null when it is not set.
const char* GetEnvironmentValue(const char* name);
// The entry with the number index, counted from 0, as "NAME=value"; null past the last one.
const char* GetEnvironmentEntry(std::size_t index);

}  // namespace merok::kernel
