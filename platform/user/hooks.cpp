// Hook chains.
#include "platform/user/hooks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/kernel/task.h"
#include "platform/user/hook_chain.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

// Keeps the installed hooks in one list and finds which of them applies to the task now running. A
// call from outside reaches only the first matching hook; later ones run when that procedure
// passes the call on through CallNextHookEx. The list owns the records, while the handle table
// holds plain pointers to them, so a handle has to be freed before its record leaves the list.
struct Hook {
    HHOOK handle = 0;
    int id = 0;
    HOOKPROC proc = nullptr;
    HINSTANCE instance = 0;
    kernel::HTASK task = 0;  // 0: every task
};

struct Hooks {
    std::vector<std::shared_ptr<Hook>> chain;  // newest first
    // Not owned here; ResetHooks leaves it set.
    KeyPlayer* player = nullptr;
};

Hooks& All() {
    static Hooks h;
    return h;
}

bool KnownKind(int id) {
    switch (id) {
        case WH_MSGFILTER:
        case WH_JOURNALRECORD:
        case WH_JOURNALPLAYBACK:
        case WH_KEYBOARD:
        case WH_GETMESSAGE:
        case WH_CALLWNDPROC:
        case WH_CBT:
        case WH_SYSMSGFILTER:
        case WH_MOUSE:
        case WH_HARDWARE:
        case WH_DEBUG:
            return true;
        default:
            return false;
    }
}

bool Applies(const Hook& h, int id) {
    kernel::HTASK task = kernel::GetCurrentTask();
    // With task 7 running, hooks set for task 7 or for 0 match, and one set for task 9 is passed
    // over.
    return h.id == id && (h.task == 0 || h.task == task);
}

// The first hook of the kind for the calling task after `after` (null: from the start).
std::shared_ptr<Hook> NextHook(int id, const Hook* after) {
    const auto& chain = All().chain;
    auto it = chain.begin();
    if (after) {
        it = std::find_if(chain.begin(), chain.end(),
                          [after](const auto& h) { return h.get() == after; });
        // A starting hook that is no longer in the list has no successor.
        if (it == chain.end()) return nullptr;
        ++it;
    }
    for (; it != chain.end(); ++it)
        if (Applies(**it, id)) return *it;
    return nullptr;
}

}  // namespace

void SetKeyPlayer(KeyPlayer* player) {
    All().player = player;
}

HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE instance, std::uint32_t task) {
    if (!proc || !KnownKind(id)) return 0;
    Hooks& hooks = All();
    // With a player set, playback hooks go to it and never enter the list, so HasHook doesn't see
    // them.
    if (id == WH_JOURNALPLAYBACK && hooks.player) return hooks.player->Install(proc, instance);
    auto hook = std::make_shared<Hook>();
    hook->id = id;
    hook->proc = proc;
    hook->instance = instance;
    // Journal hooks are the system's: they see every task.
    hook->task = (id == WH_JOURNALPLAYBACK || id == WH_JOURNALRECORD) ? 0 : task;
    hook->handle = AllocHandle(HandleKind::kHook, hook.get());
    // Nothing is in the list yet, so a failed handle allocation just drops the record.
    if (!hook->handle) return 0;
    HHOOK handle = hook->handle;
    // Inserting at the front makes the newest hook run first and decide whether older ones are
    // called.
    hooks.chain.insert(hooks.chain.begin(), std::move(hook));
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    Hooks& hooks = All();
    auto* h = static_cast<Hook*>(LookupHandle(hook, HandleKind::kHook));
    if (!h) {
        // A handle unknown to the table is taken to be the player's; the answer is then true
        // whatever the player does with it.
        if (!hook || !hooks.player) return kFalse;
        hooks.player->Remove(hook);
        return kTrue;
    }
    // Freed first, so the handle can't lead to a record that the erase below may destroy.
    FreeHandle(hook);
    // A hook running now keeps its record until it returns (the chain holds shared owners).
    std::erase_if(hooks.chain, [h](const auto& x) { return x.get() == h; });
    return kTrue;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto* h = static_cast<Hook*>(LookupHandle(hook, HandleKind::kHook));
    // A procedure that has unhooked itself gets 0 here, and the older hooks aren't reached.
    if (!h) return 0;
    // The shared pointer keeps the next record alive even if its procedure unhooks itself while
    // running.
    std::shared_ptr<Hook> next = NextHook(h->id, h);
    return next ? next->proc(code, wParam, lParam) : 0;
}

bool HasHook(int id) {
    return NextHook(id, nullptr) != nullptr;
}

LRESULT CallHookChain(int id, int code, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Hook> first = NextHook(id, nullptr);
    return first ? first->proc(code, wParam, lParam) : 0;
}

LRESULT CallCbtHook(int code, WPARAM wParam, LPARAM lParam) {
    return CallHookChain(WH_CBT, code, wParam, lParam);
}

BOOL CallMsgFilter(MSG* msg, int code) {
    if (!msg) return kFalse;
    // The system filter goes first; if it answers nonzero, the message counts as handled and
    // WH_MSGFILTER isn't asked.
    if (CallHookChain(WH_SYSMSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg))) return kTrue;
    return CallHookChain(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) ? kTrue : kFalse;
}

void ResetHooks() {
    Hooks& hooks = All();
    // Handles are freed while the records still exist, then clearing the list releases its share
    // of them.
    for (const auto& h : hooks.chain) FreeHandle(h->handle);
    hooks.chain.clear();
}

}  // namespace merok::user
