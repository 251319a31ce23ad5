// The debugger exports: breakpoints, debug modes, the call-frame cursor, variable lookup by
// frame and value formatting.
#include <algorithm>
#include <cstring>

#include "script/core/opcodes.h"
#include "script/core/script_error.h"
#include "script/core/values/conversions.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/live_handles.h"
#include "script/runtime/interpreter/var_cursor.h"
#include "zsi.h"

using namespace merok::script;

namespace {

// Lets a host debug a session's modules: break on lines, set the debug mode, walk the call frames,
// look a variable up and turn a value into text. A breakpoint lives in two places that must agree,
// a record in the session's list and the line opcode patched in the module's code. A frame walk
// goes begin, next until it reports no more, then end; between the calls its cursor sits in a
// handle table shared by the sessions, and it is handed back to its own session alone.
constexpr std::uint16_t kNoBreakpoint = 101;
// ZSIBREAKPOINTSET gives this when no statement line is found, or when the one found lies past the
// asked line and the host did not accept that.
constexpr std::uint16_t kNoStatement = 46;

// Null also for a handle that resolves to a module outside the session's loaded ones.
ScriptModule* SessionModule(ScriptSession& s, ZSIMODULE h) {
    ScriptModule* m = ModuleOf(s, h);
    return m && IsLoadedModule(s, m) ? m : nullptr;
}

// The result points into the breakpoint list, so it holds good only until the next insert or
// erase.
Breakpoint* FindBreakpoint(ScriptSession& s, std::uint16_t id) {
    auto it = std::find_if(s.breakpoints.begin(), s.breakpoints.end(),
                           [&](const Breakpoint& b) { return b.id == id; });
    return it == s.breakpoints.end() ? nullptr : &*it;
}

// Host modes 0-4 as stored, and the host mode each stored mode reports as the previous one.
constexpr std::uint16_t kStoredMode[] = {0, 3, 1, 4, 0};
// Indexed by the stored mode: host mode 2 is stored as 1, and kHostMode[1] gives 2 back. Host mode
// 4 is stored as 0 and so reports as 0; debugger_off is what sets it apart.
constexpr std::uint16_t kHostMode[] = {0, 2, 1, 1, 3};

// The call-frame cursor: how many frames out from the innermost the next one is. The frames
// are found again from the thread at every step, so a cursor never holds an address that the
// thread's running may have invalidated.
struct FrameCursor {
    ScriptSession* session = nullptr;
    // Kept as a handle and resolved again at each step; a thread that no longer resolves ends the
    // walk.
    ZSITHREAD thread = 0;
    std::size_t depth = 0;
    // Once set it stays set, so further calls report the end without looking at the thread.
    bool finished = false;
};

LiveHandles<FrameCursor>& FrameCursors() {
    static LiveHandles<FrameCursor> table;
    return table;
}

// The cursor when it is one of the session's.
FrameCursor* FrameCursorOf(ZSIENUM e, const ScriptSession* s) {
    return e && s ? FrameCursors().get_if(e, [&](const FrameCursor& c) { return c.session == s; })
                  : nullptr;
}

// Depth 0 is the innermost frame and 2 is the caller's caller. Null when the chain is shorter than
// the depth asked for.
const CallState* FrameAt(ScriptThread& t, std::size_t depth) {
    const CallState* cs = &t.cs;
    for (std::size_t i = 0; cs && i < depth; ++i) cs = CallerState(t, *cs);
    return cs;
}

// 0 marks a symbol kind that cannot be shown as a call frame.
std::uint8_t FrameKind(std::uint8_t symbol_kind) {
    switch (symbol_kind) {
        case kSymSub:
            return 1;
        case kSymFunction:
            return 2;
        case kSymProperty:
            return 3;
        case kSymExternal:
            return 4;
        case kSymHostProperty:
            return 5;
        case kSymHostMethod:
            return 6;
        default:
            return 0;
    }
}

// Copies the found variable, keeping the caller's name text.
void Found(ZSIVARINFO& out, const ZSIVARINFO& var, const char* name, bool keep_frame) {
    out = var;
    // The host gets its own pointer back, so the name lives as long as the text it passed in.
    out.name = name;
    if (!keep_frame) out.call_state = 0;
}

}  // namespace

extern "C" uint16_t ZSIDEBUGMODESET(ZSISESSION h, uint16_t mode) {
    ScriptSession* s = SessionOf(h);
    if (!s) return 0;
    // With a thread running, the mode in its call state counts; the session's own is used when
    // there is none.
    std::uint16_t stored = s->current ? s->current->cs.debug_mode : s->debug_mode;
    std::uint16_t previous = stored < 5 ? kHostMode[stored] : 0;
    s->debugger_off = 0;
    if (mode > 4) return ZSI_S_BADARG;
    s->debug_mode = kStoredMode[mode];
    if (mode == 4) s->debugger_off = 1;
    // The running thread has its own copies, and both mode exports read the one in the call state
    // first. A change to the session alone would not show while a thread is current.
    if (ScriptThread* t = s->current) t->debug_mode = t->cs.debug_mode = s->debug_mode;
    return previous;
}

extern "C" uint16_t ZSIDEBUGMODEGET(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    if (!s) return 0;
    // This is the stored number, not the host numbering that ZSIDEBUGMODESET returns: after host
    // mode 1 it gives 3.
    return s->current ? s->current->cs.debug_mode : s->debug_mode;
}

extern "C" ZSISTATUS ZSIBREAKPOINTSET(ZSISESSION h, uint16_t id, ZSIMODULE mh, uint16_t line,
                                      uint16_t flags) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? SessionModule(*s, mh) : nullptr;
    if (!m) return SessionRefusal(h, ZSI_S_BADARG);
    if (FindBreakpoint(*s, id)) return ZSI_S_DUPLICATE;
    if (s->breakpoints.size() >= kMaxBreakpoints) return ZSI_S_NOTAVAILABLE;
    // The walk covers the code in use, never the block's spare capacity.
    auto at = FindStatementLine(CodeOf(*m), line);
    if (!at) return kNoStatement;
    auto code = m->code.bytes();
    // A second breakpoint on a line already patched is refused even under a new id.
    if (code[*at] == BC_LINE_BP) return ZSI_S_DUPLICATE;
    // The line number follows the opcode, low byte first: bytes 0x2C 0x01 give 300.
    std::uint16_t found = static_cast<std::uint16_t>(code[*at + 1] | (code[*at + 2] << 8));
    if (found > line && !(flags & 1)) return kNoStatement;
    try {
        // The record goes in before the opcode is patched. If the insert throws, the code is still
        // unpatched and no breakpoint is left without a record.
        s->breakpoints.insert(s->breakpoints.begin(), Breakpoint{m, found, kBreakpointEnabled, id});
    } catch (...) {
        return ZSI_S_NOMEMORY;
    }
    code[*at] = BC_LINE_BP;
    return ZSI_S_OK;
}

extern "C" ZSISTATUS ZSIBREAKPOINTCLEAR(ZSISESSION h, uint16_t id) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    Breakpoint* b = FindBreakpoint(*s, id);
    if (!b) return ZSI_S_NOTAVAILABLE;
    // The opcode is put back while b still points at the record, because the erase below ends that
    // pointer. When no patched line is found, just the record goes.
    if (auto at = FindPatchedLine(CodeOf(*b->module), b->line))
        b->module->code.bytes()[*at] = BC_LINE;
    s->breakpoints.erase(s->breakpoints.begin() + (b - s->breakpoints.data()));
    return ZSI_S_OK;
}

extern "C" ZSISTATUS ZSIBREAKPOINTENABLE(ZSISESSION h, uint16_t id, uint16_t enable) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    Breakpoint* b = FindBreakpoint(*s, id);
    if (!b) return ZSI_S_NOTAVAILABLE;
    // The state changes in the record alone; the patched opcode stays in the code until the
    // breakpoint is cleared.
    b->state = enable ? kBreakpointEnabled : kBreakpointDisabled;
    return ZSI_S_OK;
}

extern "C" uint16_t ZSIBREAKPOINTFIND(ZSISESSION h, ZSIMODULE mh, uint16_t line) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? SessionModule(*s, mh) : nullptr;
    if (!m) return kNoBreakpoint;
    // The line compared is the one recorded, so a breakpoint asked for on 10 but placed on 12 is
    // found under 12.
    for (const Breakpoint& b : s->breakpoints)
        if (b.module == m && b.line == line) return b.id;
    return kNoBreakpoint;
}

extern "C" ZSISTATUS ZSIBREAKPOINTINFO(ZSISESSION h, uint16_t id, ZSIBREAKPOINTINFODATA* info) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    Breakpoint* b = FindBreakpoint(*s, id);
    if (!b) return ZSI_S_NOTAVAILABLE;
    if (!info) return ZSI_S_BADARG;
    *info =
        ZSIBREAKPOINTINFODATA{b->module->id(), b->line,
                              static_cast<std::uint16_t>(b->state == kBreakpointEnabled), b->id};
    return ZSI_S_OK;
}

extern "C" ZSISTATUS ZSICALLFRAMEENUMBEGIN(ZSISESSION h, ZSITHREAD th, ZSIENUM* out) {
    ScriptSession* s = SessionOf(h);
    if (!s || !out) return SessionRefusal(h, ZSI_S_BADARG);
    *out = 0;
    ScriptThread* t = ThreadOf(*s, th);
    if (!t) return ZSI_S_BADARG;
    // A thread with no procedure running gives a cursor that is finished from the start, so the
    // first next call reports the end.
    auto* c = new (std::nothrow) FrameCursor{s, t->handle, 0, t->cs.procedure == 0};
    if (!c) return ZSI_S_NOMEMORY;
    // The table takes the cursor over only when it hands out a handle; on 0 it still belongs to
    // this function and is freed here.
    if (!(*out = FrameCursors().add(c))) {
        delete c;
        return ZSI_S_NOMEMORY;
    }
    return ZSI_S_OK;
}

extern "C" ZSISTATUS ZSICALLFRAMEENUMNEXT(ZSISESSION h, ZSIENUM e, ZSICALLFRAMEINFO* info) {
    ScriptSession* s = SessionOf(h);
    FrameCursor* c = FrameCursorOf(e, s);
    if (!c || !info) return SessionRefusal(h, ZSI_S_BADARG);
    if (c->finished) return ZSI_S_NOTAVAILABLE;
    try {
        ScriptThread* t = ThreadOf(*s, c->thread);
        const CallState* cs = t ? FrameAt(*t, c->depth) : nullptr;
        // The thread may have run since the last step, so the frame at this depth can be gone.
        // That ends the walk.
        if (!cs || !cs->module || !cs->procedure) {
            c->finished = true;
            return ZSI_S_NOTAVAILABLE;
        }
        SymbolBlock sb = SymbolsOf(*cs->module);
        std::uint8_t kind = FrameKind(sb.kind(cs->procedure));
        if (!kind) return ZSI_S_BADARG;
        ZSICALLFRAMEINFO out{};
        out.module = cs->module->id();
        // The address serves as a token for the frame and means something only while that frame
        // exists.
        out.call_state = reinterpret_cast<std::uintptr_t>(cs);
        out.procedure = cs->procedure;
        out.line = cs->line;
        out.depth = static_cast<std::uint8_t>(cs->call_depth);
        out.kind = kind;
        std::string_view name = NameText(*cs->module, sb.u16(cs->procedure + sym::kName));
        // At most 40 bytes are copied. The record was zeroed above, so a shorter name is followed
        // by zeros.
        std::memcpy(out.name, name.data(), std::min<std::size_t>(name.size(), 40));
        *info = out;
        const CallState* caller = CallerState(*t, *cs);
        ++c->depth;
        // Looking one frame ahead marks the end together with the last frame delivered.
        if (!caller || !caller->procedure) c->finished = true;
        return ZSI_S_OK;
    } catch (...) {
        return CaughtErrorNumber();
    }
}

extern "C" ZSISTATUS ZSICALLFRAMEENUMEND(ZSISESSION h, ZSIENUM e) {
    if (FrameCursor* c = FrameCursorOf(e, SessionOf(h))) {
        // The handle is removed before the cursor is freed, so the table does not keep a pointer
        // to freed memory.
        FrameCursors().remove(e);
        delete c;
        return ZSI_S_OK;
    }
    // Ending a cursor that is not found passes on ZSI_S_OK, so a second end is not an error in
    // itself.
    return SessionRefusal(h, ZSI_S_OK);
}

extern "C" ZSISTATUS ZSIDEBUGVARINFO(ZSISESSION h, ZSIMODULE mh, const char* name, uint16_t flags,
                                     uint16_t frame_index, ZSIVARINFO* info) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = s ? SessionModule(*s, mh) : nullptr;
    if (!m || !name || !info) return SessionRefusal(h, ZSI_S_BADARG);
    std::memset(info, 0, sizeof *info);
    try {
        ZSIVARINFO var;
        // Bits 4 and 8 ask for the call frames and bit 1 for the module. The frames come first, so
        // a local variable hides a module variable of the same name.
        if (flags & (8 | 4)) {
            ScriptThread* t = s->current;
            if (!t) return ZSI_S_NOMEMORY;
            // The search starts frame_index frames out and goes on outward, so the innermost match
            // from there wins.
            for (std::size_t depth = frame_index;; ++depth) {
                const CallState* cs = FrameAt(*t, depth);
                if (!cs || !cs->module || !cs->procedure) break;
                VarCursor c;
                std::uint16_t st =
                    BeginVarCursor(*s, *cs->module, cs->procedure,
                                   reinterpret_cast<std::uintptr_t>(cs), nullptr, flags, c);
                if (st == ZSI_S_ACCESS)
                    continue;  // a procedure of the host has no script variables
                if (st) return st;
                while (NextVar(c, var) == 0)
                    if (SameName(var.name, name)) {
                        // The frame token is cleared for a variable found in a frame and kept for
                        // one found in the module.
                        Found(*info, var, name, false);
                        return ZSI_S_OK;
                    }
            }
        }
        if (flags & 1) {
            VarCursor c;
            if (BeginVarCursor(*s, *m, 0, 0, nullptr, 1, c)) return ZSI_S_NOMEMORY;
            while (NextVar(c, var) == 0)
                if (SameName(var.name, name)) {
                    Found(*info, var, name, true);
                    return ZSI_S_OK;
                }
        }
        return ZSI_S_NOTAVAILABLE;
    } catch (...) {
        return CaughtErrorNumber();
    }
}

extern "C" ZSISTRING ZSIDEBUGVALUEFORMAT(ZSISESSION h, const ZSIVALUESLOT* value,
                                         uint32_t data_type) {
    ScriptSession* s = SessionOf(h);
    if (!s || !value) return 0;
    ValueSlot v;
    // The work is done on a copy, since the type is overwritten and ToText replaces the value; the
    // host's slot stays as it was.
    std::memcpy(&v, value, sizeof v);
    static constexpr std::uint8_t kAs[16] = {
        VtEmpty, VtInteger, VtLong,  VtSingle, VtDouble, VtCurrency, VtString, VtEmpty,
        VtEmpty, VtEmpty,   VtEmpty, VtEmpty,  VtEmpty,  VtEmpty,    VtEmpty,  VtInteger};
    // The low four bits choose the type: 0x12 gives 2, which is VtLong.
    std::uint8_t dt = data_type & 0x0F;
    if (dt == 0 || v.isIndirect() || (v.flags & kSlotFixed)) return 0;
    std::uint8_t as = kAs[dt];
    try {
        if (as == VtString) {
            // Only a real string is read as one: any other payload would be taken for a handle.
            if (v.type != VtString) return 0;
            // The string gains a reference for the host, which is then one of its holders beside
            // the slot.
            return AddRefRunString(s->strings, v.v.str);
        }
        // Scalars are re-typed (the payload read as the asked type); strings and objects never.
        if (v.type > VtDate) return 0;
        v.flags = 0;
        v.type = as;
        ToText(*s, &v);
        // ToText left a string in the slot. It is not released here, so its handle passes to the
        // host.
        return v.v.str;
    } catch (...) {
        return 0;
    }
}
