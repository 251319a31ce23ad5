// The exports that list a module's variables, procedures and types and describe one type.
#include <cstring>
#include <new>

#include "script/core/symbol_records.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/live_handles.h"
#include "script/runtime/interpreter/var_cursor.h"
#include "zsi.h"

using namespace merok::script;

namespace {

// Walks a module's symbol records for a host, one result a call, to list variables, procedures or
// types, and describes a single type by its symbol. Each list goes begin, next until a status
// other than success, then end. The cursors of the three lists share one handle table and are
// found again by session and kind, so a handle from one list is refused by the other two. A
// position is an offset into the symbol block, and 0 means the end of the chain.
enum class CursorOf : std::uint8_t { Variables, Procedures, Types };

// One cursor of any of the three enumerations; the module is named by its reference, so a
// module that goes away ends the walk instead of leaving a dangling cursor.
struct SymbolCursor {
    // CursorFor compares this tag, which keeps a next or end call from taking a cursor of another
    // list.
    CursorOf what;
    VarCursor var;  // session, module, symbol, position and kind serve all three
};

LiveHandles<SymbolCursor>& Cursors() {
    static LiveHandles<SymbolCursor> table;
    return table;
}

// A null session is allowed, so callers can pass the result of SessionOf straight in and test just
// the module.
ScriptModule* SessionModule(ScriptSession* s, ZSIMODULE h) {
    ScriptModule* m = s ? ModuleOf(*s, h) : nullptr;
    return m && IsLoadedModule(*s, m) ? m : nullptr;
}

// The cursor keeps its own copy of var, so the begin calls can build theirs on the stack.
ZSISTATUS NewCursor(CursorOf what, const VarCursor& var, ZSIENUM* out) {
    auto* c = new (std::nothrow) SymbolCursor{what, var};
    if (!c) return ZSI_S_NOMEMORY;
    // If the table gives no handle, the host's output is left 0 and the cursor is freed here, as
    // nothing else holds it.
    if (!(*out = Cursors().add(c))) {
        delete c;
        return ZSI_S_NOMEMORY;
    }
    return ZSI_S_OK;
}

SymbolCursor* CursorFor(ZSISESSION h, ZSIENUM e, CursorOf what) {
    ScriptSession* s = SessionOf(h);
    if (!s || !e) return nullptr;
    return Cursors().get_if(
        e, [&](const SymbolCursor& c) { return c.what == what && c.var.session == s; });
}

ZSISTATUS EndCursor(ZSISESSION h, ZSIENUM e, CursorOf what) {
    SymbolCursor* c = CursorFor(h, e, what);
    if (!c) return SessionRefusal(h, ZSI_S_BADARG);
    // The handle goes first, so the table does not keep a pointer to a freed cursor.
    Cursors().remove(e);
    delete c;
    return ZSI_S_OK;
}

ZSISTATUS FillTypeInfo(ScriptModule& m, std::uint16_t symbol, ZSITYPEINFO& out) {
    SymbolBlock sb = SymbolsOf(m);
    std::uint8_t flags = sb.flags(symbol);
    std::uint16_t high;
    switch (sb.kind(symbol)) {
        case kSymType:
            high = 1;
            break;
        case kSymClass:
            high = 2;
            break;
        case kSymHostClass:
            high = 4;
            break;
        default:
            return ZSI_S_BADARG;
    }
    // Flag 0x80 overrides the number chosen by kind.
    if (flags & 0x80) high = 255;
    // The name is handed out as a pointer and not copied, so the host must not use it after the
    // module is gone.
    out.name = NameText(m, sb.u16(symbol + sym::kName)).data();
    out.module = m.id();
    out.symbol = symbol;
    // The high byte tells the kind and the low byte carries the flags: a class with flags 0x01
    // gives 0x0201.
    out.kind = static_cast<std::uint16_t>(high << 8 | flags);
    out.word12 = sb.u16(symbol + 12u);
    return ZSI_S_OK;
}

}  // namespace

extern "C" ZSISTATUS ZSIMODULEVARENUMBEGIN(ZSISESSION h, ZSIMODULE mh, uint16_t symbol,
                                           uintptr_t call_state, void* base, uint16_t scope,
                                           ZSIENUM* out) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = SessionModule(s, mh);
    if (!m || !out) return SessionRefusal(h, ZSI_S_BADARG);
    *out = 0;
    return Guarded([&]() -> ZSISTATUS {
        VarCursor c;
        std::uint16_t st =
            BeginVarCursor(*s, *m, symbol, call_state, static_cast<std::uint8_t*>(base), scope, c);
        // A status from BeginVarCursor goes straight back and no cursor is made, so the host has
        // nothing to end.
        return st ? st : NewCursor(CursorOf::Variables, c, out);
    });
}

extern "C" ZSISTATUS ZSIMODULEVARENUMNEXT(ZSISESSION h, ZSIENUM e, ZSIVARINFO* info) {
    SymbolCursor* c = CursorFor(h, e, CursorOf::Variables);
    if (!c || !info) return SessionRefusal(h, ZSI_S_BADARG);
    return Guarded([&] { return NextVar(c->var, *info); });
}

extern "C" ZSISTATUS ZSIMODULEVARENUMEND(ZSISESSION h, ZSIENUM e) {
    // Handle 0 counts as ended already; the end calls for procedures and types refuse it.
    if (!e) return ZSI_S_OK;
    return EndCursor(h, e, CursorOf::Variables);
}

extern "C" ZSISTATUS ZSIMODULEPROCENUMBEGIN(ZSISESSION h, ZSIMODULE mh, uint16_t class_symbol,
                                            ZSIENUM* out) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = SessionModule(s, mh);
    if (!m || !out) return SessionRefusal(h, ZSI_S_BADARG);
    *out = 0;
    return Guarded([&]() -> ZSISTATUS {
        VarCursor c;
        c.session = s;
        c.module = m->id();
        // A class symbol lists that class's members; 0 lists the module's own procedure table.
        if (class_symbol) {
            SymbolBlock sb = SymbolsOf(*m);
            // The kind is tested before FirstMember reads the record, since another kind of symbol
            // has no members to start from.
            if (sb.kind(class_symbol) != kSymClass && sb.kind(class_symbol) != kSymHostClass)
                return ZSI_S_BADARG;
            c.kind = kCursorMembers;
            c.symbol = class_symbol;
            c.position = FirstMember(sb, class_symbol);
        } else {
            c.kind = kCursorModule;
            c.position = TableFirst(*m, 0);
        }
        return NewCursor(CursorOf::Procedures, c, out);
    });
}

extern "C" ZSISTATUS ZSIMODULEPROCENUMNEXT(ZSISESSION h, ZSIENUM e, ZSIPROCINFO* info) {
    SymbolCursor* c = CursorFor(h, e, CursorOf::Procedures);
    if (!c || !info) return SessionRefusal(h, ZSI_S_BADARG);
    return Guarded([&]() -> ZSISTATUS {
        // The module is resolved again at each call, so one unloaded during the walk gives the end
        // of the list.
        ScriptModule* m = ModuleOf(*c->var.session, c->var.module);
        if (!m) return ZSI_S_ENUMEND;
        SymbolBlock sb = SymbolsOf(*m);
        // The step limit stops a chain that loops back on itself. With 800 bytes in use, at most
        // 101 records are visited in one call.
        for (std::size_t steps = m->symbols.used / 8u + 1; c->var.position && steps--;) {
            std::uint16_t rec = c->var.position;
            // The position moves on before the record is described, so a record that is skipped is
            // not met again.
            c->var.position = sb.u16(rec + sym::kNextDecl);
            std::uint16_t st = ZSIMODULEPROCINFO(h, c->var.module, rec, info);
            // ZSI_S_NOTAVAILABLE marks a record that is not a describable procedure, such as a
            // variable in the same chain; the walk passes over it.
            if (st != ZSI_S_NOTAVAILABLE) return ZSI_S_OK;
        }
        // Clearing the position makes later calls end at once, also when the step limit stopped
        // this one.
        c->var.position = 0;
        return ZSI_S_ENUMEND;
    });
}

extern "C" ZSISTATUS ZSIMODULEPROCENUMEND(ZSISESSION h, ZSIENUM e) {
    return EndCursor(h, e, CursorOf::Procedures);
}

extern "C" ZSISTATUS ZSIMODULETYPEENUMBEGIN(ZSISESSION h, ZSIMODULE mh, ZSIENUM* out) {
    ScriptSession* s = SessionOf(h);
    ScriptModule* m = SessionModule(s, mh);
    if (!m || !out) return SessionRefusal(h, ZSI_S_BADARG);
    *out = 0;
    VarCursor c;
    c.session = s;
    c.module = m->id();
    c.kind = 4;
    // Table 2 is the one ZSIMODULETYPEFIND searches for types, while procedures come from table 0.
    c.position = TableFirst(*m, 2);
    return NewCursor(CursorOf::Types, c, out);
}

extern "C" ZSISTATUS ZSIMODULETYPEENUMNEXT(ZSISESSION h, ZSIENUM e, ZSITYPEINFO* info) {
    SymbolCursor* c = CursorFor(h, e, CursorOf::Types);
    if (!c || !info) return SessionRefusal(h, ZSI_S_BADARG);
    return Guarded([&]() -> ZSISTATUS {
        ScriptModule* m = ModuleOf(*c->var.session, c->var.module);
        std::uint16_t rec = c->var.position;
        if (!m || !rec) return ZSI_S_ENUMEND;
        std::uint16_t st = FillTypeInfo(*m, rec, *info);
        // A record that cannot be described ends the walk: its status is returned once, and the
        // next call reports the end.
        c->var.position = st ? 0 : SymbolsOf(*m).u16(rec + sym::kNextDecl);
        return st;
    });
}

extern "C" ZSISTATUS ZSIMODULETYPEENUMEND(ZSISESSION h, ZSIENUM e) {
    return EndCursor(h, e, CursorOf::Types);
}

extern "C" ZSISTATUS ZSIMODULETYPEINFOGET(ZSISESSION h, ZSIMODULE mh, uint16_t symbol,
                                          ZSITYPEINFO* info) {
    ScriptModule* m = SessionModule(SessionOf(h), mh);
    // Symbol 0 is refused because it is the end mark of a chain, not a record.
    if (!m || !info || !symbol) return SessionRefusal(h, ZSI_S_BADARG);
    return Guarded([&] { return FillTypeInfo(*m, symbol, *info); });
}
