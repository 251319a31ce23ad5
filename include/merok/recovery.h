// The system's Throw to the main loop's recovery point: a module abandons a failed script event
// by throwing RecoveryThrow while a loop waits for it (ApplicationGlobals.recovery_buffer is
// set). It is the one exception that unwinds through window procedures and dispatch frames;
// every scope between the throw and the loop puts its state back on the way.
#pragma once

namespace merok {

inline constexpr int kRecoveryValue = 18;

struct RecoveryThrow {
    int value = kRecoveryValue;
};

}  // namespace merok
