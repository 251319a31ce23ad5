// The data types of declarations (the low byte of a type word) and the value types of the
// slots that hold them.
#pragma once

#include <cstdint>

#include "script/core/symbol_records.h"

namespace merok::script {

// Data type <-> ValueType.
std::uint8_t ValueTypeOfDataType(std::uint8_t dt);
std::uint8_t DataTypeOfValueType(std::uint8_t vt);
// Bytes of a scalar of the data type.
std::uint16_t ScalarSize(std::uint8_t dt);

}  // namespace merok::script
