/*
 * Finds statement starts in bytecode by line number, and queries or prunes the session's
 * breakpoint list. Both line searches share one walk and differ in the test they pass to it;
 * neither changes the code.
 */
#include "script/runtime/interpreter/breakpoints.h"

#include <algorithm>

#include "script/core/opcodes.h"
#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

namespace {

// Walks whole instructions over the used code to the first statement start that `match`
// takes (by opcode and line).
template <class Match>
std::optional<std::size_t> FindStatement(std::span<const std::uint8_t> code, Match match) {
    // Stepping by instruction length keeps an operand byte that equals BC_LINE from being taken
    // for a statement.
    for (std::size_t at = 0; at < code.size();) {
        auto len = instruction_length(code, at);
        if (!len) return std::nullopt;
        // The line is stored low byte first: 0x2C, 0x01 reads as 300.
        if ((code[at] == BC_LINE || code[at] == BC_LINE_BP) &&
            match(code[at], static_cast<std::uint16_t>(code[at + 1] | (code[at + 2] << 8))))
            return at;
        at += *len;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> FindStatementLine(std::span<const std::uint8_t> code,
                                             std::uint16_t line) {
    // Takes the first match in code order, which need not be the nearest line number.
    return FindStatement(code, [&](std::uint8_t, std::uint16_t l) { return l >= line; });
}

std::optional<std::size_t> FindPatchedLine(std::span<const std::uint8_t> code, std::uint16_t line) {
    return FindStatement(
        code, [&](std::uint8_t op, std::uint16_t l) { return op == BC_LINE_BP && l == line; });
}

bool BreakpointEnabledAt(const ScriptSession& s, const ScriptModule* m, std::uint16_t line) {
    return std::any_of(s.breakpoints.begin(), s.breakpoints.end(), [&](const Breakpoint& b) {
        return b.module == m && b.line == line && b.state == kBreakpointEnabled;
    });
}

void RemoveModuleBreakpoints(ScriptSession& s, const ScriptModule* m) {
    std::erase_if(s.breakpoints, [&](const Breakpoint& b) { return b.module == m; });
}

}  // namespace merok::script
