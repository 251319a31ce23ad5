// SENDKEYS: key texts parsed into key-code streams, one library-wide queue, played through the
// platform's journal-playback hook one key message at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/user/key_playback.h"
#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

inline constexpr std::uint8_t kVkShift = 16, kVkCtrl = 17, kVkAlt = 18;
inline constexpr std::size_t kKeyBufferStep = 2048, kMaxKeyCodes = 63488;

// Parse statuses.
enum SendKeysStatus : int {
    kKeysOk = 0,
    kKeysUnclosed = 1,
    kKeysUnknownName = 3,
    kKeysZeroCount = 4,
    kKeysTooLong = 5,
};

struct KeyName {
    const char* name;
    std::uint8_t code;
};
extern const KeyName kKeyNameTable[41];

// One queued key text. A modifier is stored twice, around the item it applies to; `closes`
// marks the second of the pair so that nested modifiers of one key press it once.
struct SendKeysNode {
    std::vector<std::uint8_t> codes;
    std::vector<bool> closes;
    std::size_t capacity = 0;
    std::size_t play = 0;
    bool started = false;
    const char* cursor = nullptr;
    const char* end = nullptr;
    ScriptThread* thread = nullptr;
    ScriptSession* session = nullptr;
};

// The code for a name between braces (a table name, ignoring case, or one character through
// the keyboard layout, shift state in the high byte), or 0.
std::uint16_t KeyNameToCode(std::string_view name);

// Parses one item at the node's cursor; answers a SendKeysStatus.
int ParseSendKeys(SendKeysNode& node);
// Parses the whole text into the node.
int ParseKeyText(SendKeysNode& node, std::string_view text);

// The statement: slot 0 the key text, slot 1 the wait flag.
void StartSendKeys(ScriptSession& s, ValueSlot* args);
// Parses the text and queues it for the thread (raising 5 on a bad text, 51 when the hook is
// refused); the thread is suspended until its keys are played when `wait` is set.
void QueueSendKeys(ScriptSession* s, ScriptThread* thread, std::string_view text, bool wait,
                   std::uint16_t instance);
// A thread goes away: its queued keys are still played but no longer release it.
void ForgetSendKeysThread(const ScriptThread* thread);
// Drops the session's queued keys (every session's for nullptr); the hook goes with the last.
void StopSendKeys(ScriptSession* s);

merok::kernel::LRESULT JournalPlaybackProc(int code, merok::kernel::WPARAM wParam,
                                           merok::kernel::LPARAM lParam);

// Whether a playback hook is installed.
bool SendKeysPlaying();

}  // namespace merok::script
