// TYPE and CLASS declarations: their headers and ends.
#include "script/compiler/decl_actions.h"

#include <algorithm>
#include <string>

#include "script/compiler/compile_context.h"
#include "script/compiler/compile_driver.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/decl_support.h"
#include "script/compiler/declarations.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/tokens.h"
#include "script/core/use_graph.h"

namespace merok::script {

using namespace decl;

// Opens a TYPE: once CheckNewName accepts the name, its symbol goes into module table 2 and
// becomes the current record, so that DeclarationTable answers its member table and
// ReserveVariableSpace grows its instance size. A rejected name leaves the scope flags and the
// current record as they were.
void ActTypeHeader(CompileContext& ctx) {  // 62
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) {
        ctx.scopeFlags = kScopeModule | kScopeType;
        return;
    }
    DeclarationState& d = D(ctx);
    if (InProcedure(ctx)) ReportPlain(kCompileInsideSubprogram, ctx);
    ParseNode* id = FirstChild(node);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    if (std::uint16_t err = CheckNewName(name, hash, true, (d.flags & kFlPublic) != 0, ctx)) {
        Report(err, name, ctx);
        return;
    }
    if (name == d.nameObject) Report(kCompileIllegalTypeName, name, ctx);
    if (HasSuffix(id)) Report(kCompileIllegalSuffix, name, ctx);
    const std::uint16_t rec =
        NewSymbol(sym::kTypeSize, kSymType, d.flags, name, hash, TableRef::Module(2), ctx);
    d.declaring = d.current = rec;
    // Both fields are set because ActEndDeclaration reloads flags from statementFlags; set alone,
    // flags would hold for the first member declaration only.
    d.statementFlags = d.flags = 0x13;
    d.anyExplicit = true;
    d.publicWritten = d.privateWritten = false;
    ctx.scopeFlags |= kScopeType;
    node->value = rec;
}

void ActEndType(CompileContext& ctx) {  // 73
    if (ctx.module == nullptr) return;
    DeclarationState& d = D(ctx);
    // Offset 0 stands for no record, so it is ruled out before the member table is read at an
    // offset from it.
    if (d.current &&
        SymbolTableView(*ctx.module, TableRef::InBlock(d.current + sym::kMemberTable)).count() == 0)
        ReportPlain(kCompileEmptyType, ctx);
    d.current = 0;
}

// Opens a CLASS in the steps of ActTypeHeader, except that a rejected name is only reported: the
// symbol is still created, which gives the members that follow a record to belong to.
void ActClassHeader(CompileContext& ctx) {  // 3
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) {
        ctx.scopeFlags = kScopeModule | kScopeClass;
        return;
    }
    DeclarationState& d = D(ctx);
    ScriptModule& m = *ctx.module;
    if (InProcedure(ctx)) ReportPlain(kCompileInsideSubprogram, ctx);
    ParseNode* id = FirstChild(node);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    if (std::uint16_t err = CheckNewName(name, hash, true, (d.flags & kFlPublic) != 0, ctx))
        Report(err, name, ctx);
    if (name == d.nameObject) Report(kCompileIllegalTypeName, name, ctx);
    if (HasSuffix(id)) Report(kCompileIllegalSuffix, name, ctx);
    const std::uint16_t rec =
        NewSymbol(sym::kClassSize, kSymClass, d.flags, name, hash, TableRef::Module(2), ctx);
    ParseNode* parent = NextSibling(id);
    if (parent != nullptr && parent->value != 0 &&
        (parent->kind == Node_CORTNAME || parent->kind == Node_PRODUCTNAME)) {
        const std::uint16_t p = static_cast<std::uint16_t>(parent->value);
        const std::uint8_t kind = SymbolKind(m, p);
        if (kind == kSymHostClass) {
            ReportNamed(kCompileCannotSubclass, SymbolName(m, p), kSeverityError, ctx);
        } else if (kind == kSymClass) {
            // A PUBLIC class must not rest on a private parent of this module; when it does, the
            // error is reported and the parent fields stay unwritten.
            if ((d.flags & kFlPublic) && !(SymbolFlags(m, p) & (kFlPublic | kSymFlagReference)))
                Report(kCompilePublicDerivedFromPrivate, name, ctx);
            else {
                // With a parent of 12 bytes the instance size starts at 12, so
                // ReserveVariableSpace puts the class's first own member, if it is 4 bytes long,
                // at offset 12 and leaves the size at 16.
                m.symbols.set_u16(rec + sym::kParentClass, p);
                m.symbols.set_u16(rec + sym::kParentClassId, m.symbols.u16(p + sym::kClassId));
                // The parent's members lead the instance data; the class's own follow them.
                m.symbols.set_u16(rec + sym::kInstanceSize, m.symbols.u16(p + sym::kInstanceSize));
            }
        }
    }
    d.declaring = d.current = rec;
    d.statementFlags = d.flags = 0x13;
    d.anyExplicit = true;
    // A PUBLIC written on the header must not carry over to the members: DeclareVariable reads
    // publicWritten to decide whether a member is public.
    d.publicWritten = d.privateWritten = false;
    ctx.scopeFlags |= kScopeClass;
    node->value = rec;
}

// Completes the class: a NEW or DELETE field that is empty or names just a forward Sub is filled
// through DeclareForwardSub, and then the statement's tree is generated and freed.
void ActEndClass(CompileContext& ctx) {  // 13
    if (ctx.module != nullptr && D(ctx).current != 0) {
        DeclarationState& d = D(ctx);
        ModuleBlock& s = Sym(ctx);
        const std::uint16_t cls = d.current;
        for (auto [field, name] :
             {std::pair{sym::kSubNew, d.nameNew}, std::pair{sym::kSubDelete, d.nameDelete}}) {
            const std::uint16_t have = s.u16(cls + field);
            // A forward Sub goes on from here too: DeclareForwardSub finds it in the member table
            // and clears its forward flag.
            if (have != 0 && !(SymbolFlags(*ctx.module, have) & kFlForward)) continue;
            const std::uint16_t hash = HashName(NameAt(ctx.module->names, name));
            if (const std::uint16_t sub = DeclareForwardSub(name, hash, ctx))
                s.set_u16(cls + field, sub);
        }
    }
    if (ctx.actionValue != nullptr) {
        GenerateStatement(ctx.actionValue, ctx);
        FreeNodeTree(ctx.actionValue, ctx);
    }
}

}  // namespace merok::script
