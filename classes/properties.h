// Property access: the class operations behind control codes 47 and 48, the interpreter's value
// slots converted both ways, lookup by name and enumeration.
#pragma once

#include <cstdint>

#include "zsi.h"

namespace merok::adt {

void GetPropertyIntoSlot(std::uint32_t reference, std::uint16_t id, ZSIVALUESLOT& slot);
void SetPropertyFromSlot(ZSISESSION session, std::uint32_t reference, std::uint16_t id,
                         ZSIVALUESLOT& slot);

}  // namespace merok::adt
