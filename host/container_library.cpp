// Start-up and shut-down of the container library, and the error targets.
#include "host/container_library.h"

#include "qrlhost/container.h"

#include "host/container_schema.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlutil/qrlutil.h"

#include <cstdio>

namespace merok::host {

namespace {

// Passed to UtilLoadComponent in CONTAINERINIT to pick the module whose entry points bind_all
// looks up.
constexpr std::uint16_t kContainerComponent = 103;

struct LibraryState {
    merok::kernel::HMODULE module = 0;
    CMSession session = nullptr;
    ContainerLibrary entry;
};

LibraryState& lib_state() {
    static LibraryState s;
    return s;
}

// Stops at the first name the module lacks and leaves e partly filled, so CONTAINERINIT binds into
// a local copy and publishes it only on success.
bool bind_all(merok::kernel::HMODULE module, ContainerLibrary& e) {
#define QRL_CM_BIND(name)                                                                      \
    e.name = reinterpret_cast<decltype(e.name)>(merok::kernel::GetProcAddress(module, #name)); \
    if (!e.name) return false;
    QRL_CM_ENTRY_POINTS(QRL_CM_BIND)
#undef QRL_CM_BIND
    return true;
}

}  // namespace

#define QRL_CM_NAME(name) #name,
const char* const kEntryPointNames[] = {QRL_CM_ENTRY_POINTS(QRL_CM_NAME)};
#undef QRL_CM_NAME
const int kEntryPointCount = sizeof kEntryPointNames / sizeof kEntryPointNames[0];

const ContainerLibrary& library() {
    return lib_state().entry;
}
CMSession session() {
    return lib_state().session;
}

// The error is copied and raised is cleared before the throw; left set, the next checked call
// under the same target would throw the old error again.
void check_library() {
    BentoErrTarget* t = GETBENTOERRJMP();
    if (!t || !t->raised) return;
    ContainerError e{t->step, t->code, t->message};
    t->raised = 0;
    throw e;
}

// target_ is declared before saved_, so it is already zeroed when it gets installed.
ErrorScope::ErrorScope() : saved_(SETBENTOERRJMP(&target_)) {}

ErrorScope::~ErrorScope() {
    SETBENTOERRJMP(saved_);
}

// The first error wins: a caller's target that already holds one is left alone. A step the caller
// named itself is kept, and snprintf cuts a message too long for the target.
void ErrorScope::forward(const ContainerError& e) {
    if (!saved_ || saved_->raised) return;
    saved_->raised = 1;
    saved_->code = e.code;
    if (!saved_->step) saved_->step = e.step;
    std::snprintf(saved_->message, sizeof saved_->message, "%s", e.message.c_str());
}

}  // namespace merok::host

using namespace merok::host;

extern "C" {

std::uint16_t CONTAINERINIT() {
    LibraryState& s = lib_state();
    // With a session open a further call loads nothing, so a single CONTAINERTERM ends it however
    // often this was called.
    if (s.session) return 1;
    std::uint16_t word = 0;
    std::uint16_t module = UtilLoadComponent(&word, kContainerComponent, 1);
    // Module handles start at 32; a smaller value is the reason for a failure.
    if (module < 32) return 0;
    if (!INITBENTOHANDLERS(module)) {
        merok::kernel::FreeLibrary(module);
        return 0;
    }
    ContainerLibrary bound;
    if (!bind_all(module, bound)) {
        TERMBENTOHANDLERS();
        merok::kernel::FreeLibrary(module);
        return 0;
    }
    s.module = module;
    s.entry = bound;
    s.session = s.entry.CMStartSession(&SESSIONROUTINESMETAHANDLER, nullptr);
    if (!s.session) return 0;
    s.entry.CMSetMetaHandler(s.session, kContainerTypeName, &CONTAINERMETAHANDLER);
    return 1;
}

void CONTAINERTERM() {
    LibraryState& s = lib_state();
    if (!s.module) return;
    if (s.session) {
        // CMEndSession is called directly, not through CM, so no ContainerError is thrown out of
        // this C export.
        ErrorScope scope;
        scope.step("CMEndSession");
        s.entry.CMEndSession(s.session, 1);
    }
    // The session must end before this, since it was started with these handlers and its entry
    // points lie in the module.
    TERMBENTOHANDLERS();
    merok::kernel::FreeLibrary(s.module);
    // Makes a second CONTAINERTERM return at once and lets CONTAINERINIT start afresh.
    s = LibraryState{};
}

BentoErrTarget* CONTAINERSETERRJMP(BentoErrTarget* target) {
    return SETBENTOERRJMP(target);
}

BentoErrTarget* CONTAINERGETERRJMP() {
    return GETBENTOERRJMP();
}

CMSession CONTAINERGETSESSIONDATA() {
    return session();
}
}
