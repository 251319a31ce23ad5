// The shared settings record, the context getters and their setters, the start-up calls, the
// idle-work queue, modal state and the small helpers.
#include "platform/outside/qrlutil/qrlutil.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <new>
#include <vector>

#include "platform/kernel/tick_count.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace {

// Holds the state shared across the product in two function-local statics: the public settings
// record and a private context reached through C(). Plain getters and setters pass pointers
// through without owning what they point to. Idle work runs one step per call from a queue, with
// unfinished work going to the back. Modal brackets come in pairs: what entering returns must be
// handed to leaving, which enables the windows again.
struct IdleWork {
    std::uint32_t id;
    UtilIdleProc step;
    void* data;
};

// The windows one modal bracket disabled, enabled again when it ends.
struct ModalState {
    std::vector<std::uint32_t> disabled;
};

struct Context {
    ScreenRecord* active_screen = nullptr;
    ScreenRecord* design_screen = nullptr;
    ApplicationRecord* current_application = nullptr;
    ApplicationRecord* active_application = nullptr;
    std::map<std::uint32_t, ApplicationRecord*> applications;
    std::uint32_t designer_window = 0;
    UtilAppContext* default_context = nullptr;
    UtilAppContext* current_context = nullptr;
    std::uint32_t (*author)(std::uint16_t, std::uint16_t) = nullptr;
    void* manager_record = nullptr;
    bool startup_done = false;
    UtilLangCallback lang_callback = nullptr;
    std::uint32_t lang_handle = 0;
    std::deque<IdleWork> idle;
    // Starts at 1 because 0 is the answer for work that could not be queued.
    std::uint32_t next_idle_id = 1;
    std::uint32_t last_activity = 0;
    std::int16_t modal_depth = 0;
};

// Built on first use, so the functions here do not depend on the order in which static objects are
// constructed.
Context& C() {
    static Context c;
    return c;
}

// The integer a text begins with, held within [low, high].
std::int64_t LeadingInteger(const char* text, std::int64_t low, std::int64_t high) {
    // Null and text without leading digits both give 0, and reading stops at the first other
    // character: " -42abc" gives -42.
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::int64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        v = v * 10 + (*p - '0');
        // The cap is high + 1 because the negative end reaches one further: for 16 bits "-32768"
        // must still arrive at 32768 before its sign is applied.
        if (v > high + 1) v = high + 1;  // beyond either end already: stop growing
    }
    return std::clamp(negative ? -v : v, low, high);
}

}  // namespace

extern "C" {

// Callers get the live record, so a write through the pointer is seen by everyone who reads it
// later.
ApplicationGlobals* UtilGetAppGlobals() {
    static ApplicationGlobals globals{};
    return &globals;
}

ScreenRecord* UtilGetActiveScreen() {
    return C().active_screen;
}
void UtilSetActiveScreen(ScreenRecord* screen) {
    C().active_screen = screen;
}
ScreenRecord* UtilGetDesignScreen() {
    return C().design_screen;
}
void UtilSetDesignScreen(ScreenRecord* screen) {
    C().design_screen = screen;
}
// Asks the registered callback each time and keeps no copy. Its answer is taken as a record's
// address, so it must be one or zero; without a callback the result is null.
ScreenRecord* UtilGetRunningScreen(std::uint32_t, std::uint32_t) {
    const Context& c = C();
    if (!c.lang_callback) return nullptr;
    return reinterpret_cast<ScreenRecord*>(c.lang_callback(c.lang_handle, kLangAskRunningScreen));
}

ApplicationRecord* UtilGetCurrentApplicationRecord() {
    return C().current_application;
}
ApplicationRecord* UtilGetActiveApplication() {
    return C().active_application;
}
void UtilSetCurrentApplicationRecord(ApplicationRecord* record) {
    C().current_application = record;
}
void UtilSetActiveApplication(ApplicationRecord* record) {
    C().active_application = record;
}

ApplicationRecord* UtilGetApplicationRecord(std::uint32_t handle) {
    const auto& apps = C().applications;
    auto it = apps.find(handle);
    return it == apps.end() ? nullptr : it->second;
}
std::int16_t UtilRegisterApplication(std::uint32_t handle, ApplicationRecord* record) {
    if (!handle || !record) return -1;
    try {
        // A handle registered again gets the new record. The table keeps only the pointer, so the
        // record has to be unregistered before it is freed.
        C().applications[handle] = record;
        return 0;
    } catch (...) {
        return -1;
    }
}
void UtilUnregisterApplication(std::uint32_t handle) {
    C().applications.erase(handle);
}

std::uint32_t UtilGetManagerWindow() {
    return UtilGetAppGlobals()->manager_window;
}
std::uint32_t UtilGetDesignerWindow() {
    return C().designer_window;
}
void UtilSetDesignerWindow(std::uint32_t window) {
    C().designer_window = window;
}

UtilAppContext* UtilGetDefaultAppContext(std::uint32_t, std::uint32_t) {
    return C().default_context;
}
UtilAppContext* UtilGetCurrentAppContext(std::uint32_t, std::uint32_t) {
    if (C().current_context) return C().current_context;
    // Without one set, the context of the screen whose script runs now.
    static thread_local UtilAppContext running;
    // The record belongs to the calling thread and is refilled by its next call, so the pointer
    // should not be kept as a snapshot.
    running.screen = UtilGetRunningScreen(0, 0);
    return running.screen ? &running : nullptr;
}
void UtilSetDefaultAppContext(UtilAppContext* context) {
    C().default_context = context;
}
void UtilSetCurrentAppContext(UtilAppContext* context) {
    C().current_context = context;
}

// Answers 0 until a handler is set.
std::uint32_t UtilAuthor(std::uint16_t a, std::uint16_t b) {
    auto* handler = C().author;
    return handler ? handler(a, b) : 0;
}
void UtilSetAuthorHandler(std::uint32_t (*handler)(std::uint16_t, std::uint16_t)) {
    C().author = handler;
}

void UtilSetManagerRecord(void* record) {
    C().manager_record = record;
}
void* UtilGetManagerRecord() {
    return C().manager_record;
}
void UtilManagerCreated(std::uint32_t window) {
    UtilGetAppGlobals()->manager_window = window;
}
// Clears the window and the record together, so neither getter hands out a manager that has gone.
void UtilManagerDestroyed() {
    UtilGetAppGlobals()->manager_window = 0;
    C().manager_record = nullptr;
}
void UtilStartupDone() {
    C().startup_done = true;
}
std::uint8_t UtilIsStartupDone() {
    return C().startup_done;
}
void UtilSetLangCallback(UtilLangCallback callback, std::uint32_t handle) {
    C().lang_callback = callback;
    C().lang_handle = handle;
}

std::uint32_t UtilQueueIdleWork(UtilIdleProc step, void* data) {
    if (!step) return 0;
    Context& c = C();
    try {
        const std::uint32_t id = c.next_idle_id++;
        // Skips 0 when the counter wraps.
        if (c.next_idle_id == 0) c.next_idle_id = 1;
        c.idle.push_back({id, step, data});
        return id;
    } catch (...) {
        return 0;
    }
}

// Finds only work still waiting in the queue; a step that is running has been taken out, so its id
// gives -1.
std::int16_t UtilCancelIdleWork(std::uint32_t id) {
    auto& q = C().idle;
    auto it = std::find_if(q.begin(), q.end(), [id](const IdleWork& w) { return w.id == id; });
    if (it == q.end()) return -1;
    q.erase(it);
    return 0;
}

// Runs at most one step and answers 1 when nothing is left, 0 when the caller should come back.
std::int16_t UtilIdleStep() {
    auto& q = C().idle;
    if (q.empty()) return 1;
    // The step leaves the queue while it runs, so that it may queue or cancel work itself.
    IdleWork work = q.front();
    q.pop_front();
    // A step answers 0 for unfinished and goes behind the others: with A and B queued, an
    // unfinished A leaves B, A.
    if (work.step(work.data) == 0) {
        try {
            q.push_back(work);
        } catch (...) {
        }
    }
    return q.empty() ? 1 : 0;
}

void UtilNoteActivity() {
    C().last_activity = merok::kernel::GetTickCount();
}
std::uint32_t UtilLastActivity() {
    return C().last_activity;
}

void* UtilEnterModal(HeapHandle) {
    // Counted before the allocation, so the depth rises even when null is returned; the matching
    // leave call is needed in that case too.
    ++C().modal_depth;
    auto* saved = new (std::nothrow) ModalState{};
    if (!saved) return nullptr;
    const ApplicationGlobals& g = *UtilGetAppGlobals();
    for (std::uint32_t w : {g.manager_window, g.active_screen_window, C().designer_window}) {
        const merok::user::HWND hwnd{w};
        // Windows already disabled are not recorded, so an inner bracket does not enable what an
        // outer one disabled.
        if (!w || !merok::user::IsWindow(hwnd) || !merok::user::IsWindowEnabled(hwnd)) continue;
        if (std::find(saved->disabled.begin(), saved->disabled.end(), w) != saved->disabled.end())
            continue;
        merok::user::EnableWindow(hwnd, merok::kernel::kFalse);
        saved->disabled.push_back(w);
    }
    return saved;
}
// Accepts null and still lowers the depth. The state is deleted here, so it may be passed once
// only.
void UtilLeaveModal(void* state) {
    if (C().modal_depth > 0) --C().modal_depth;
    auto* saved = static_cast<ModalState*>(state);
    if (!saved) return;
    // A window may have been destroyed during the bracket, so each is checked again.
    for (std::uint32_t w : saved->disabled)
        if (merok::user::IsWindow(merok::user::HWND{w}))
            merok::user::EnableWindow(merok::user::HWND{w}, merok::kernel::kTrue);
    delete saved;
}
std::int16_t UtilModalDepth() {
    return C().modal_depth;
}

void UtilFillBytes(void* destination, std::uint8_t value, std::uint16_t count) {
    if (destination) std::memset(destination, value, count);
}

// Out-of-range text stops at the nearest end: "40000" gives 32767.
std::int16_t UtilStrToInt(const char* text) {
    return static_cast<std::int16_t>(LeadingInteger(text, std::numeric_limits<std::int16_t>::min(),
                                                    std::numeric_limits<std::int16_t>::max()));
}
std::int32_t UtilStrToLong(const char* text) {
    return static_cast<std::int32_t>(LeadingInteger(text, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
}
}
