// The module's life and the script contexts.
#include <new>

#include "platform/kernel/module_loader.h"
#include "platform/outside/bind_export.h"
#include "platform/outside/qrllang/lang_state.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::qrllang {

State& state() {
    static State s;
    return s;
}

// A null context stands for the innermost one, which may itself be null when no script runs.
LangContext* ContextOrCurrent(LangContext* context) {
    return context ? context : state().innermost;
}

namespace {

constexpr std::uint32_t kHandle = 1;
constexpr std::uint16_t kAdtRegisterOrdinal = 100;

// The object classes library registers its classes through LangRegisterClass.
void RegisterObjectClasses() {
    // LoadLibrary reports failure with a value below 32; the classes are then left unregistered
    // and LangInit still answers 0.
    if (!kernel::GetModuleHandle("QRLADT") && kernel::LoadLibrary("QRLADT") < 32) return;
    using Register = void(LangAdtRegistration*, std::uint8_t);
    if (auto* adt = outside::BindExport<Register>("QRLADT", kAdtRegisterOrdinal)) {
        // The record is static because its address is handed to the library, and it is reset
        // before each registration.
        static LangAdtRegistration record{};
        record = LangAdtRegistration{};
        record.language = &state();
        adt(&record, 1);
    }
}

}  // namespace
}  // namespace merok::qrllang

using merok::qrllang::state;

extern "C" {

std::int16_t LangInit(std::uint32_t, std::uint32_t* handle, std::uint16_t) {
    if (!handle) return -1;
    *handle = merok::qrllang::kHandle;
    // The flag is set before the library is called, so a LangInit reached from that registration
    // would not start a second one.
    if (!state().started) {
        state().started = true;
        merok::qrllang::RegisterObjectClasses();
    }
    return 0;
}

std::uintptr_t LangUtilCallback(std::uint32_t, std::uint16_t request) {
    if (request != kLangAskRunningScreen) return 0;
    LangContext* c = state().innermost;
    return c ? reinterpret_cast<std::uintptr_t>(c->screen) : 0;
}

// Clearing the flag along with the classes lets the next LangInit register them anew.
void LangTerm(std::uint32_t) {
    auto& s = state();
    s.started = false;
    s.innermost = nullptr;
    s.classes.clear();
    s.sessions.clear();
}

std::uint32_t LangActivate() {
    return ++state().activations;
}

std::uint16_t LangFloatError(std::int16_t signal, std::int16_t sub_code) {
    LangContext* c = state().innermost;
    if (!c || !c->session) return 0;
    return ZSIFLOATSIGNALHANDLER(c->session, static_cast<std::uint16_t>(signal),
                                 static_cast<std::uint16_t>(sub_code));
}

// The new context links to the previous innermost one and takes its place. When memory runs out
// the answer is null and the chain is unchanged.
LangContext* LangEnterContext(ScreenRecord* screen, ZSISESSION session, ZSITHREAD thread) {
    auto* c = new (std::nothrow) LangContext{screen, session, thread, 0, state().innermost};
    if (c) state().innermost = c;
    return c;
}

// The pointer is only compared until it is found in the chain, so a context that is not there is
// ignored.
void LangLeaveContext(LangContext* context) {
    if (!context) return;
    // Contexts end innermost first; one left out of order takes the inner ones with it.
    auto& s = state();
    for (LangContext* c = s.innermost; c; c = c->outer)
        if (c == context) {
            // With A entered first, then B and C, leaving A deletes C, B and A in that order, and
            // A's outer context becomes the innermost.
            while (s.innermost != context) {
                LangContext* inner = s.innermost;
                s.innermost = inner->outer;
                delete inner;
            }
            s.innermost = context->outer;
            delete context;
            return;
        }
}

LangContext* LangGetCurrentContext(std::uint32_t, std::uint32_t) {
    return state().innermost;
}

// The running script's application comes first; without one the utility module's current
// application is asked. The main screen is the first in its list, null when there is none.
ScreenRecord* LangGetMainScreen() {
    const ApplicationRecord* app = nullptr;
    if (const LangContext* c = state().innermost; c && c->screen) app = c->screen->application;
    if (!app) {
        if (auto* current = merok::outside::BindExport<decltype(UtilGetCurrentApplicationRecord)>(
                "QRLUTIL", 101))
            app = current();
    }
    return app && !app->screens.empty() ? app->screens.front() : nullptr;
}

// Without a running context the thread is set to 0; the status is 0 either way.
std::int16_t LangGetCurrentThread(ZSITHREAD* thread) {
    if (thread) {
        const LangContext* c = state().innermost;
        *thread = c ? c->thread : 0;
    }
    return 0;
}

// Outer contexts count as well: a screen whose script waits behind another screen's is still busy,
// and both close queries then answer 0.
std::uint8_t LangIsScreenBusy(ScreenRecord* screen) {
    if (!screen) return 0;
    for (const LangContext* c = state().innermost; c; c = c->outer)
        if (c->screen == screen) return 1;
    return 0;
}

std::uint8_t LangQueryCloseMain(ScreenRecord* screen) {
    return !LangIsScreenBusy(screen);
}

std::uint8_t LangQueryCloseWindow(ScreenRecord* screen) {
    return !LangIsScreenBusy(screen);
}

// This only marks the screen's contexts, at whatever depth; they stay in the chain until
// LangLeaveContext removes them.
void LangStopScreen(ScreenRecord* screen) {
    for (LangContext* c = state().innermost; c; c = c->outer)
        if (c->screen == screen) c->stopped = 1;
}

ScreenRecord* LangScreenOfEntry(ScreenObjectRecord* entry) {
    return entry ? entry->screen : nullptr;
}
}
