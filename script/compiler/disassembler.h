// Listing of a module's code block: one instruction per line with its offset, opcode name
// and operands; symbol operands are shown with their names.
#pragma once

#include <cstdint>
#include <string>

namespace merok::script {

inline namespace image {
struct ScriptModule;
}

// The instructions from `from` up to `to` (the end of the code when 0). A malformed
// instruction ends the listing with a line "<offset> ??".
std::string DisassembleCode(const ScriptModule& module, std::uint16_t from = 0,
                            std::uint16_t to = 0);

}  // namespace merok::script
