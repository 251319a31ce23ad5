// The session's breakpoints: one record per breakpoint, its statement patched from BC_LINE to
// BC_LINE_BP while the record lives.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace merok::script {

inline namespace image {
struct ScriptModule;
}
struct ScriptSession;

inline constexpr std::size_t kMaxBreakpoints = 100;

enum BreakpointState : std::uint16_t { kBreakpointEnabled = 1, kBreakpointDisabled = 2 };

struct Breakpoint {
    ScriptModule* module = nullptr;
    std::uint16_t line = 0;
    std::uint16_t state = kBreakpointEnabled;
    std::uint16_t id = 0;
};
using BreakpointList = std::vector<Breakpoint>;

// Offset of the first statement start (BC_LINE or BC_LINE_BP) whose line is at least `line`,
// walking whole instructions over the used code; nothing when the code ends first or is
// malformed.
std::optional<std::size_t> FindStatementLine(std::span<const std::uint8_t> code,
                                             std::uint16_t line);
// Offset of the first BC_LINE_BP of exactly that line.
std::optional<std::size_t> FindPatchedLine(std::span<const std::uint8_t> code, std::uint16_t line);

// Whether an enabled breakpoint lies on that line of the module (the interpreter loop's test).
bool BreakpointEnabledAt(const ScriptSession& s, const ScriptModule* m, std::uint16_t line);
// A module goes away: its breakpoints go with it.
void RemoveModuleBreakpoints(ScriptSession& s, const ScriptModule* m);

}  // namespace merok::script
