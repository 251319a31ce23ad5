// Run-time error numbers of the value layer; raised through the library's one raising path.
#pragma once

#include <cstdint>

#include "script/core/script_error.h"

namespace merok::script {

enum RunErrorNumber : std::uint16_t {
    ErrIllegalCall = 5,
    ErrOverflow = 6,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrStringSpace = 14,
    ErrInternal = 51,
    ErrObjectNotSet = 91,
    ErrInvalidNull = 94,
    ErrRecordCopy = 157,
    ErrPowerOperands = 177,
};

// The run-time error number an exception carries, or -1 for another family.
inline int RunErrorNumberOf(const ScriptException& e) {
    return (e.code >> 16) == kRunErrorFamily ? static_cast<int>(e.code & 0xFFFF) : -1;
}

}  // namespace merok::script
