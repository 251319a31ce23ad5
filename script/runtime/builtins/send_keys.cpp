// SENDKEYS key text grammar, queue and player.
#include "script/runtime/builtins/send_keys.h"

#include <cctype>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/value_bridge.h"

namespace merok::script {

// Names are in upper case because SameTextIgnoringCase folds only the typed side. Aliases such as
// BS and BKSP are separate rows with the same code.
const KeyName kKeyNameTable[41] = {
    {"BACKSPACE", 8}, {"BS", 8},      {"BKSP", 8},         {"BREAK", 3}, {"CAPSLOCK", 20},
    {"CLEAR", 12},    {"DELETE", 46}, {"DEL", 46},         {"DOWN", 40}, {"END", 35},
    {"ENTER", 13},    {"ESCAPE", 27}, {"ESC", 27},         {"HELP", 47}, {"HOME", 36},
    {"INSERT", 45},   {"LEFT", 37},   {"NUMLOCK", 144},    {"PGDN", 34}, {"PGUP", 33},
    {"PRTSC", 44},    {"RIGHT", 39},  {"SCROLLLOCK", 145}, {"TAB", 9},   {"UP", 38},
    {"F1", 112},      {"F2", 113},    {"F3", 114},         {"F4", 115},  {"F5", 116},
    {"F6", 117},      {"F7", 118},    {"F8", 119},         {"F9", 120},  {"F10", 121},
    {"F11", 122},     {"F12", 123},   {"F13", 124},        {"F14", 125}, {"F15", 126},
    {"F16", 127},
};

namespace {

// Folds a alone, so b must already be in upper case. Both texts have to end together: "F1" fails
// against "F10" at the final test.
bool SameTextIgnoringCase(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i]))
            return false;
    return i == a.size() && !b[i];
}

// Appends to codes and closes in step, so one index serves both. Room grows in steps of 2048 and
// 63488 is 31 such steps, so the 63489th code is refused; codes stored before that stay in the
// node.
bool Store(SendKeysNode& n, std::uint8_t code, bool closes = false) {
    if (n.codes.size() == n.capacity) {
        if (n.capacity + kKeyBufferStep > kMaxKeyCodes) return false;
        n.capacity += kKeyBufferStep;
        n.codes.reserve(n.capacity);
    }
    n.codes.push_back(code);
    n.closes.push_back(closes);
    return true;
}

// Stores a layout code: Shift around the key when its shift bit is set.
int StoreScanned(SendKeysNode& n, std::uint16_t code, unsigned count) {
    // A count repeats the key inside one Shift pair: a shifted key with count 3 gives Shift, key,
    // key, key, Shift, five codes. Bits of the high byte other than 0x100 are dropped.
    bool shift = (code & 0x100) != 0;
    if (shift && !Store(n, kVkShift)) return kKeysTooLong;
    for (unsigned i = 0; i < count; ++i)
        if (!Store(n, static_cast<std::uint8_t>(code & 0xFF))) return kKeysTooLong;
    if (shift && !Store(n, kVkShift, true)) return kKeysTooLong;
    return kKeysOk;
}

char At(const SendKeysNode& n) {
    return n.cursor < n.end ? *n.cursor : '\0';
}

int ParseBraces(SendKeysNode& n) {
    ++n.cursor;  // "{"
    std::uint16_t code = 0;
    // A } right after the opening brace is the key itself, so {}} types it, while {} alone runs
    // out of text and counts as unclosed.
    if (At(n) == '}') {
        code = merok::user::VkKeyScan('}');
        ++n.cursor;
    }
    const char* name = n.cursor;
    const char* e = name;
    while (e < n.end && *e != ' ' && *e != '}') ++e;
    if (e >= n.end) return kKeysUnclosed;
    if (!code) {
        std::size_t len = static_cast<std::size_t>(e - name);
        code = len < 80 ? KeyNameToCode(std::string_view(name, len)) : 0;
        if (!code) return kKeysUnknownName;
    }
    unsigned count = 1;
    // The count is kept to 16 bits: {a 65536} wraps to 0 and gives kKeysZeroCount, as does a space
    // with no digits after it, and {a -1} becomes 65535, which then exceeds the code limit.
    if (*e == ' ') {
        const char* p = e + 1;
        while (p < n.end && (*p == ' ' || *p == '\t')) ++p;
        bool negative = false;
        if (p < n.end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        std::uint32_t v = 0;
        while (p < n.end && *p >= '0' && *p <= '9')
            v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
        count = static_cast<std::uint16_t>(negative ? 0u - v : v);
        if (count == 0) return kKeysZeroCount;
    }
    // The keys are stored before the closing brace is found; characters between the count and the
    // brace are skipped.
    if (int st = StoreScanned(n, code, count)) return st;
    while (e < n.end && *e != '}') ++e;
    if (e >= n.end) return kKeysUnclosed;
    n.cursor = e + 1;
    return kKeysOk;
}

}  // namespace

// Asks the keyboard layout about a single character once the table has no match. An empty or
// longer unknown name gives 0, which ParseBraces reports as kKeysUnknownName.
std::uint16_t KeyNameToCode(std::string_view name) {
    for (const KeyName& k : kKeyNameTable)
        if (SameTextIgnoringCase(name, k.name)) return k.code;
    if (name.size() == 1) return merok::user::VkKeyScan(name[0]);
    return 0;
}

// Recursive descent over one item: a modifier wraps the item after it, and a parenthesised group
// counts as one item. So ^(ab) stores Ctrl, a, b, Ctrl, the last marked as closing. A modifier at
// the end of the text finds no item and becomes a bare press and release.
int ParseSendKeys(SendKeysNode& n) {
    char c = At(n);
    switch (c) {
        case '\0':
            return kKeysOk;
        case '+':
        case '^':
        case '%': {
            std::uint8_t mod = c == '+' ? kVkShift : c == '^' ? kVkCtrl : kVkAlt;
            ++n.cursor;
            if (!Store(n, mod)) return kKeysTooLong;
            if (int st = ParseSendKeys(n)) return st;
            return Store(n, mod, true) ? kKeysOk : kKeysTooLong;
        }
        case '(':
            ++n.cursor;
            for (;;) {
                if (At(n) == ')') {
                    ++n.cursor;
                    return kKeysOk;
                }
                // This test ends the loop: at the end of the text ParseSendKeys answers kKeysOk
                // without moving the cursor.
                if (At(n) == '\0') return kKeysUnclosed;
                if (int st = ParseSendKeys(n)) return st;
            }
        case '~':
            ++n.cursor;
            return Store(n, 13) ? kKeysOk : kKeysTooLong;
        case '{':
            return ParseBraces(n);
        default:
            ++n.cursor;
            return StoreScanned(n, merok::user::VkKeyScan(c), 1);
    }
}

// cursor and end point into the caller's text and must not be used once that text is gone;
// playback reads codes and closes instead.
int ParseKeyText(SendKeysNode& n, std::string_view text) {
    n.cursor = text.data();
    n.end = text.data() + text.size();
    // A zero byte ends the text, as it ends the stored string.
    for (const char* p = n.cursor; p < n.end; ++p)
        if (!*p) {
            n.end = p;
            break;
        }
    while (At(n) != '\0')
        if (int st = ParseSendKeys(n)) return st;
    return kKeysOk;
}

namespace {

// The event being reported (event_key, down, system) and what is needed to work out the next one.
// A non-modifier left in key means that its release is still owed.
struct KeyPlayerState {
    std::uint8_t key = 0;
    int depth[3] = {0, 0, 0};  // Shift, Ctrl, Alt: nested presses of each
    bool key_played = false;
    std::uint8_t event_key = 0;
    bool down = false;
    bool system = false;
    bool pressed(int m) const { return depth[m] > 0; }
};

struct SendKeysQueue {
    // QueueSendKeys holds this across SetWindowsHookEx and JournalPlaybackProc takes it as well;
    // being recursive, it lets one thread do both.
    std::recursive_mutex lock;
    std::deque<std::unique_ptr<SendKeysNode>> nodes;
    merok::user::HHOOK hook = 0;
    KeyPlayerState player;
};

SendKeysQueue& Queue() {
    static SendKeysQueue q;
    return q;
}

bool IsModifier(std::uint8_t c) {
    return c == kVkShift || c == kVkCtrl || c == kVkAlt;
}

void ReleaseWait(SendKeysNode& n) {
    if (n.thread)
        n.thread->cs.flags = static_cast<std::uint16_t>(n.thread->cs.flags & ~kRfSuspendRequest);
}

// Needs a non-empty queue. The next node inherits started, so JournalPlaybackProc does not reset
// the player between texts.
void DropSendKeysNode(SendKeysQueue& q) {
    ReleaseWait(*q.nodes.front());
    bool started = q.nodes.front()->started;
    q.nodes.pop_front();
    if (!q.nodes.empty()) q.nodes.front()->started = started;
}

void EndPlayback(SendKeysQueue& q) {
    if (q.hook) merok::user::UnhookWindowsHookEx(q.hook);
    q.hook = 0;
    while (!q.nodes.empty()) DropSendKeysNode(q);
}

// Loads the next event into q.player, or answers false when the queue is used up. An ordinary key
// takes two calls, press then release; an outermost modifier takes one call for each of its two
// stored codes.
bool NextKeyEvent(SendKeysQueue& q) {
    KeyPlayerState& p = q.player;
    if (p.key && !IsModifier(p.key)) {
        p.event_key = p.key;
        p.down = false;
        p.key = 0;
        p.system = p.pressed(2) && !p.pressed(1);
        return true;
    }
    for (;;) {
        // A finished node is dropped one call after its last event was loaded, so playback
        // releases a waiting thread once that event has been consumed. Nodes without codes, as
        // from the text (), go the same way.
        while (!q.nodes.empty() && q.nodes.front()->play == q.nodes.front()->codes.size())
            DropSendKeysNode(q);
        if (q.nodes.empty()) return false;
        SendKeysNode& n = *q.nodes.front();
        std::uint8_t code = n.codes[n.play];
        bool closes = n.closes[n.play];
        ++n.play;
        if (IsModifier(code)) {
            // The codes 16, 17 and 18 give indexes 0 to 2 into depth. In +(+a) the depth of Shift
            // runs 1, 2, 1, 0, and the two inner changes yield no event.
            int m = code - kVkShift;
            // Only the outermost press and release of a modifier reach the input.
            if (closes ? --p.depth[m] != 0 : p.depth[m]++ != 0) continue;
            p.key = p.event_key = code;
            p.down = !closes;
            // Alt's depth is already back to 0 here, so pressed(2) cannot decide. Alt pressed and
            // released with no key played since the player was reset ends in a system key-up,
            // otherwise in a plain one.
            if (code == kVkAlt && closes) {
                p.system = !p.key_played && !p.pressed(1);
            } else {
                p.system = p.pressed(2) && !p.pressed(1);
            }
            return true;
        }
        p.key = p.event_key = code;
        p.down = true;
        p.key_played = true;
        p.system = p.pressed(2) && !p.pressed(1);
        return true;
    }
}

}  // namespace

merok::kernel::LRESULT JournalPlaybackProc(int code, merok::kernel::WPARAM wParam,
                                           merok::kernel::LPARAM lParam) {
    SendKeysQueue& q = Queue();
    std::lock_guard<std::recursive_mutex> guard(q.lock);
    // The first call for a fresh queue resets the player and loads the first event, so that
    // HC_GETNEXT has something to report.
    if (!q.nodes.empty() && !q.nodes.front()->started) {
        q.player = KeyPlayerState{};
        bool any = NextKeyEvent(q);
        if (!any) {
            EndPlayback(q);
            return 0;
        }
        q.nodes.front()->started = true;
    }
    switch (code) {
        case merok::user::HC_GETNEXT: {
            auto* msg = reinterpret_cast<merok::user::EVENTMSG*>(lParam);
            if (!msg) return 0;
            // The platform may ask for the same event several times, so this case only reads the
            // player; HC_SKIP moves it on.
            const KeyPlayerState& p = q.player;
            msg->message = p.system
                               ? (p.down ? merok::user::WM_SYSKEYDOWN : merok::user::WM_SYSKEYUP)
                               : (p.down ? merok::user::WM_KEYDOWN : merok::user::WM_KEYUP);
            // The scan code goes in the high byte and the virtual key in the low one.
            msg->paramL = static_cast<std::uint16_t>(
                ((merok::user::MapVirtualKey(p.event_key, 0) & 0xFF) << 8) | p.event_key);
            msg->paramH = 1;
            msg->time = TickCount();
            return 0;
        }
        case merok::user::HC_SKIP:
            if (!NextKeyEvent(q)) EndPlayback(q);
            return 0;
        case merok::user::HC_SYSMODALOFF: {
            // The platform has dropped the hook; waiting threads go on and the queued keys go.
            merok::user::HHOOK hook = q.hook;
            // The handle is copied out first because EndPlayback zeroes q.hook and CallNextHookEx
            // still takes it.
            EndPlayback(q);
            return merok::user::CallNextHookEx(hook, code, wParam, lParam);
        }
        default:
            return merok::user::CallNextHookEx(q.hook, code, wParam, lParam);
    }
}

void StopSendKeys(ScriptSession* s) {
    SendKeysQueue& q = Queue();
    std::lock_guard<std::recursive_mutex> guard(q.lock);
    if (!s) {
        EndPlayback(q);
        return;
    }
    // The index moves on only past nodes that stay, since a removal brings the next node to the
    // same place.
    for (std::size_t i = 0; i < q.nodes.size();) {
        if (q.nodes[i]->session != s) {
            ++i;
            continue;
        }
        if (i == 0 && q.nodes[0]->started) {
            // The playing text goes; the next one starts afresh.
            DropSendKeysNode(q);
            // DropSendKeysNode has just passed started on; clearing it makes the hook procedure
            // reset the player, so modifiers held by the cut text do not carry over.
            if (!q.nodes.empty()) q.nodes.front()->started = false;
            continue;
        }
        ReleaseWait(*q.nodes[i]);
        q.nodes.erase(q.nodes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (q.nodes.empty() && q.hook) EndPlayback(q);
}

// Clearing the pointer keeps ReleaseWait from touching the thread when the node is dropped later.
void ForgetSendKeysThread(const ScriptThread* thread) {
    SendKeysQueue& q = Queue();
    std::lock_guard<std::recursive_mutex> guard(q.lock);
    for (auto& n : q.nodes)
        if (n->thread == thread) n->thread = nullptr;
}

bool SendKeysPlaying() {
    SendKeysQueue& q = Queue();
    std::lock_guard<std::recursive_mutex> guard(q.lock);
    return q.hook != 0;
}

void QueueSendKeys(ScriptSession* s, ScriptThread* thread, std::string_view text, bool wait,
                   std::uint16_t instance) {
    auto node = std::make_unique<SendKeysNode>();
    node->session = s;
    node->thread = thread;
    // Parsing comes before the lock and the queue are touched, so a bad text leaves a running
    // playback as it was.
    if (ParseKeyText(*node, text) != kKeysOk) RaiseRunError(kErrIllegalCall);

    SendKeysQueue& q = Queue();
    std::lock_guard<std::recursive_mutex> guard(q.lock);
    bool fresh = q.hook == 0;
    if (fresh) q.nodes.clear();
    SendKeysNode* placed = node.get();
    q.nodes.push_back(std::move(node));
    if (wait && thread) thread->cs.flags |= kRfSuspendRequest;
    if (fresh) {
        q.hook = merok::user::SetWindowsHookEx(merok::user::WH_JOURNALPLAYBACK,
                                               &JournalPlaybackProc, instance, 0);
        if (!q.hook) {
            // The suspend request was set before the hook was installed, so it is taken back here;
            // otherwise the thread would wait for keys that are not going to play.
            ReleaseWait(*placed);
            q.nodes.clear();
            RaiseRunError(kErrInternal);
        }
    }
}

void StartSendKeys(ScriptSession& s, ValueSlot* args) {
    std::string_view text = SlotText(s, args[0]);
    if (text.empty()) return;
    bool wait = ToIntegerSlot(s, args[1]) != 0;
    std::uint32_t instance = 0;
    // A non-zero answer ends the statement with nothing queued.
    if (CallClientProc(s, ZSI_EVENT_SENDKEYS, reinterpret_cast<std::uintptr_t>(&instance), 0))
        return;
    QueueSendKeys(&s, s.current, text, wait, static_cast<std::uint16_t>(instance & 0xFFFF));
}

}  // namespace merok::script
