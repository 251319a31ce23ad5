// Procedure declarations: SUB, FUNCTION and PROPERTY headers and ends, forward declarations
// and DECLARE ... LIB.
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

namespace {

// Enters the body of a procedure half: the previous symbol, flags and scope are kept for its
// end; the body's declarations are locals (statics with STATIC).
void OpenProcedure(std::uint16_t half, std::uint8_t flags, CompileContext& ctx) {
    // There is one saved level, restored by ActForward or ActProcedureEnd; procedureOpen tells
    // them that it holds something to restore.
    DeclarationState& d = D(ctx);
    d.replaced = d.declaring;
    d.savedFlags = d.statementFlags;
    d.savedScope = ctx.scopeFlags;
    d.declaring = half;
    d.procedureOpen = true;
    // The bit is added, not assigned, so a method's body keeps its class scope; ActHeaderEnd
    // relies on that to recognise New.
    ctx.scopeFlags |= kScopeProcedure;
    d.statementFlags = d.flags = (flags & kFlStatic) ? 0x22 : 0x02;
    // PUBLIC or PRIVATE written before the header must not count for the declarations in the body.
    d.publicWritten = d.privateWritten = false;
}

// Treats the name as a scalar declaration, so a result gets its type by the same route as a
// variable. Also used for property values and DECLARE functions. typeNode is null when the header
// has no type clause.
TypeRecord ResultType(ParseNode* id, ParseNode* typeNode, CompileContext& ctx) {
    return TypeOfParts(*id, Node_ScalarDecl, typeNode, true, ctx);
}

// Parameters of a procedure header (the ArgList's items); answers the count.
int DeclareParameters(ParseNode* args, std::uint16_t proc, int first, CompileContext& ctx) {
    // Put back after the loop, so that declaring parameters leaves the caller's flags as they
    // were.
    std::uint8_t keep = D(ctx).flags;
    for (ParseNode* p = args ? args->firstChild : nullptr; p != nullptr; p = p->next) {
        if (p->kind != Node_VARDCL && p->kind != Node_ByValArgItem) continue;
        const std::uint16_t rec = DeclareVariable(p, VarRole::Parameter, ctx);
        // No record was made for this parameter, so there is nothing to check or mark.
        if (rec == 0) continue;
        const std::uint16_t tw = Sym(ctx).u16(rec + sym::kTypeWord);
        const std::uint16_t name = NameOfId(FirstChild(p));
        if (tw & kTwFixed) Report(kCompileIllegalArgumentType, name, ctx);
        if (p->kind == Node_ByValArgItem) {
            // Arrays, lists, types and classes cannot be passed by value; the parameter stays
            // declared, but without the kTwByValue bit.
            if (tw & (kTwArray | kTwList | kTwType | kTwClass | kTwHostClass))
                Report(kCompileIllegalPassByValueOf, name, ctx);
            else
                Sym(ctx).set_u16(rec + sym::kTypeWord, static_cast<std::uint16_t>(tw | kTwByValue));
        }
    }
    D(ctx).flags = keep;
    // Numbering starts at first, which is 1 when a function's result holds number 0. With two
    // parameters the numbering ends at 3, and 3 - 1 gives a count of 2.
    return NumberParameters(proc, first, ctx) - first;
}

// Re-checks a completed forward declaration against the new header.
void MatchForwardSignature(std::uint16_t proc, ParseNode* header, CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    const std::uint16_t name = SymbolName(m, proc);
    ParseNode* args = nullptr;
    ParseNode* typeNode = nullptr;
    for (ParseNode* c = NextSibling(FirstChild(header)); c; c = c->next) {
        if (c->kind == Node_ArgList)
            args = c;
        else
            typeNode = c;
    }
    // Only a function has a result to compare. The second word, which tells named types apart,
    // counts only when the type word says the type is named.
    if (SymbolKind(m, proc) == kSymFunction) {
        TypeRecord t = ResultType(FirstChild(header), typeNode, ctx);
        if (t.typeWord != Sym(ctx).u16(proc + sym::kTypeWord) ||
            ((t.typeWord & kTwNamedMask) && t.second != Sym(ctx).u16(proc + sym::kResultSecond)))
            Report(kCompileForwardReturnType, name, ctx);
    }
    // The parameter records made by the forward declaration are kept and matched with the new
    // header's by position.
    std::vector<std::uint16_t> old;
    ForEachParameter(m, proc, [&](std::uint16_t rec) { old.push_back(rec); });
    std::vector<ParseNode*> items;
    for (ParseNode* p = args ? args->firstChild : nullptr; p; p = p->next)
        if (p->kind == Node_VARDCL || p->kind == Node_ByValArgItem) items.push_back(p);
    // The loop below pairs the two lists by index, so it needs equal lengths.
    if (items.size() != old.size()) {
        Report(kCompileForwardArgumentCount, name, ctx);
        return;
    }
    const TableRef local = TableRef::InBlock(static_cast<std::uint16_t>(proc + sym::kLocalTable));
    // The new header may rename the parameters, so the local table's hash chains are rebuilt.
    // Symbols that are not parameters go back under their old names here; the parameters follow
    // below under the new ones. After a forward Sub F(a) and a header Sub F(b), the record made
    // for a is found as b.
    ClearScopeHashChains(local, m);
    ForEachSymbol(m, local, [&](std::uint16_t rec) {
        if (std::find(old.begin(), old.end(), rec) == old.end())
            AddToScopeHashChain(local, rec, HashName(NameAt(m.names, SymbolName(m, rec))), m);
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        TypeRecord t;
        ParseTypeClause(items[i], t, true, ctx);
        // DeclareParameters stored the by-value bit in the old type word, so it must be added
        // before comparing.
        if (items[i]->kind == Node_ByValArgItem) t.typeWord |= kTwByValue;
        const std::uint16_t rec = old[i];
        if (t.typeWord != Sym(ctx).u16(rec + sym::kTypeWord))
            Report(kCompileForwardArgumentType, NameOfId(FirstChild(items[i])), ctx);
        // Renamed even after a type mismatch, so that the body finds its parameters by the names
        // in its own header.
        SetSymbolName(m, rec, NameOfId(FirstChild(items[i])));
        AddToScopeHashChain(local, rec, HashOfId(FirstChild(items[i])), m);
    }
}

}  // namespace

// Checks the name and its visibility, finds a forward symbol to complete or makes a new one, opens
// the body's scope and declares the parameters in it. The symbol's offset is left in node->value,
// where ActHeaderEnd and ActForward pick it up.
void ActProcedureHeader(CompileContext& ctx) {  // 61
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) {
        // Parser-only runs still track procedure scope; the closing actions clear the bit again.
        ctx.scopeFlags |= kScopeProcedure;
        return;
    }
    DeclarationState& d = D(ctx);
    ScriptModule& m = *ctx.module;
    std::uint8_t kind = static_cast<std::uint8_t>(ProductionParameter(ctx));
    ParseNode* id = FirstChild(node);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    ParseNode* args = nullptr;
    ParseNode* typeNode = nullptr;
    for (ParseNode* c = NextSibling(id); c; c = c->next) {
        if (c->kind == Node_ArgList)
            args = c;
        else
            typeNode = c;
    }
    // From here on DEFtype and OPTION PUBLIC are reported as coming too late.
    d.anyExplicit = d.forbidsDeftype = true;
    // A copy, so that the corrections below affect this symbol and not the declaration state.
    std::uint8_t flags = d.flags;
    if (InProcedure(ctx)) ReportPlain(kCompileInsideSubprogram, ctx);
    if (kind == kSymSub && HasSuffix(id)) Report(kCompileIllegalSuffix, name, ctx);
    // A public name at module level must not clash with one visible through the used modules.
    if (AtModuleLevel(ctx) && (flags & kFlPublic) &&
        FindNameInUseGraph(NameAt(m.names, name), kSearchUses | kSearchVisible, m))
        Report(kCompilePublicElsewhere, name, ctx);
    const bool classScope = InClass(ctx);
    const bool newOrDelete = classScope && (name == d.nameNew || name == d.nameDelete);
    if (classScope) {
        if (flags & kFlStatic) {
            Report(kCompileIllegalStatic, name, ctx);
            flags &= static_cast<std::uint8_t>(~kFlStatic);
        }
        // After the error, a Function New is carried on as a Sub, so it gets no result record
        // below.
        if (newOrDelete && kind != kSymSub) {
            ReportPlain(kCompileIllegalNewOrDelete, ctx);
            kind = kSymSub;
        }
        // Tests the written word, not the flag: a default of private is no error, and New and
        // Delete become public either way.
        if (newOrDelete && d.privateWritten) Report(kCompileIllegalPrivate, name, ctx);
        if (newOrDelete) flags |= kFlPublic;
    }
    // Here too the written word counts, so OPTION PUBLIC alone does not make Initialize or
    // Terminate an error.
    if (AtModuleLevel(ctx) && d.publicWritten &&
        (name == d.nameInitialize || name == d.nameTerminate))
        Report(kCompileIllegalPublic, name, ctx);
    const TableRef table = DeclarationTable(ctx);
    std::uint16_t proc = FindSymbol(m, hash, name, table);
    bool completing = false;
    if (proc != 0) {
        // Only a forward declaration may be met by a second header. Otherwise the action stops
        // before opening a scope or setting node->value.
        if (!(SymbolFlags(m, proc) & kFlForward)) {
            Report(kCompileNameDeclared, name, ctx);
            return;
        }
        completing = true;
        if (SymbolKind(m, proc) != kind)
            Report(kCompileForwardKind, name, ctx);
        else if ((SymbolFlags(m, proc) & 0xF0) != (flags & 0xF0))
            Report(kCompileForwardVisibility, name, ctx);
    } else {
        proc = NewSymbol(sym::kProcedureSize, kind, flags, name, hash, table, ctx);
        m.symbols.set_u16(proc + sym::kOwnerClass, d.current);
        // The type word of a Sub stays like this; a function's is overwritten below.
        m.symbols.set_u16(proc + sym::kTypeWord, kDtNoResult);
    }
    // The class record points straight to its New and Delete, which lets ActHeaderEnd find a
    // parent's New without a name search.
    if (classScope && name == d.nameNew) m.symbols.set_u16(d.current + sym::kSubNew, proc);
    if (classScope && name == d.nameDelete) m.symbols.set_u16(d.current + sym::kSubDelete, proc);
    // Must come before the result and parameters are declared, since they belong to the
    // procedure's own scope and not to the table that holds the procedure.
    OpenProcedure(proc, flags, ctx);
    if (completing) {
        // The records, count and result type from the forward declaration are reused, so nothing
        // is declared again.
        MatchForwardSignature(proc, node, ctx);
    } else {
        int first = 0;
        if (kind == kSymFunction) {
            // The result: parameter 0, named and typed as the function.
            TypeRecord t = ResultType(id, typeNode, ctx);
            const std::uint16_t result =
                NewSymbol(sym::kTypedVariableSize, kSymVariable, kStoreParameter, name, hash,
                          CurrentScopeTable(ctx), ctx);
            m.symbols.set_u16(result + sym::kTypeWord, t.typeWord);
            m.symbols.set_u16(result + sym::kSecondWord, t.second);
            // The type is kept twice, on the result variable and on the procedure itself. The
            // procedure's copy is the one MatchForwardSignature compares with.
            m.symbols.set_u16(proc + sym::kTypeWord, t.typeWord);
            m.symbols.set_u16(proc + sym::kResultSecond, t.second);
            if (t.typeWord & (kTwFixed | kTwType)) Report(kCompileIllegalReturnType, name, ctx);
            // A public function must not hand out a private class. For a method this matters only
            // if its own class is public, since a private class does not expose its methods.
            if ((t.typeWord & kTwClass) && (flags & kFlPublic) &&
                !PublicOrReference(t.second, ctx)) {
                if (classScope && (SymbolFlags(m, d.current) & kFlPublic))
                    Report(kCompilePublicMemberOfPrivateClass, name, ctx);
                else if (!classScope)
                    Report(kCompilePublicInstanceOfPrivate, name, ctx);
            }
            first = 1;
        }
        int count = DeclareParameters(args, proc, first, ctx);
        // The limit is 31 parameters: with 40 the error is reported and 31 is stored, which also
        // keeps the count within the byte used for New below.
        if (count >= 32) {
            Report(kCompileTooManyArguments, name, ctx);
            count = 31;
        }
        // The result is not counted: a function with two parameters stores 2.
        m.symbols.set_u16(proc + sym::kParamCount, static_cast<std::uint16_t>(count));
        if (classScope && name == d.nameNew)
            m.symbols.set_u8(d.current + sym::kNewParamCount, static_cast<std::uint8_t>(count));
        if (classScope && name == d.nameDelete && count > 0)
            Report(kCompileArgumentsInDeclaration, name, ctx);
        // New and Delete need not match the parent's. The check gets only the symbol, so the type
        // and count must be stored by now; a zero answer means no error.
        if (classScope && !newOrDelete)
            if (std::uint16_t err = CheckParentMethod(proc, ctx)) Report(err, name, ctx);
    }
    // The header is done; the body's declarations start from the flags OpenProcedure set.
    d.flags = d.statementFlags;
    node->value = proc;
}

// Runs when a header is followed by a body: marks the symbol as complete, checks the parent
// constructor clause and generates the header statement.
void ActHeaderEnd(CompileContext& ctx) {  // 21
    ParseNode* node = ctx.actionValue;
    if (ctx.module != nullptr && node != nullptr) {
        ParseNode* header = FirstChild(node);
        const std::uint16_t proc = header ? static_cast<std::uint16_t>(header->value) : 0;
        // Relies on the procedure kinds being numbered next to each other, from kSymFunction to
        // kSymProperty.
        if (proc != 0 && SymbolKind(*ctx.module, proc) >= kSymFunction &&
            SymbolKind(*ctx.module, proc) <= kSymProperty) {
            ModuleBlock& s = Sym(ctx);
            // With the body present the symbol is no longer forward, so another header of the same
            // name is a duplicate. The flags are the byte after the kind.
            s.set_u8(proc + 1u,
                     static_cast<std::uint8_t>(SymbolFlags(*ctx.module, proc) & ~kFlForward));
            ParseNode* ctor = NextSibling(header);
            const std::uint16_t name = SymbolName(*ctx.module, proc);
            const bool isNew =
                D(ctx).current && (ctx.scopeFlags & kScopeClass) && name == D(ctx).nameNew;
            // A constructor clause belongs only on New, and the class it names must be the direct
            // parent, not one further up.
            if (ctor != nullptr && ctor->kind == Node_AliasExpr) {
                if (!isNew)
                    Report(kCompileIllegalConstructorClause, name, ctx);
                else if (ParseNode* cls = FirstChild(ctor);
                         cls && cls->value != s.u16(D(ctx).current + sym::kParentClass))
                    Report(kCompileNotParent, name, ctx);
            } else if (isNew && s.u16(D(ctx).current + sym::kParentClass) != 0) {
                const std::uint16_t parent = s.u16(D(ctx).current + sym::kParentClass);
                const std::uint16_t parentNew = s.u16(parent + sym::kSubNew);
                // Without a clause, New must take as many arguments as the parent's New: 2 against
                // 1 is an error, and the return then leaves the header statement ungenerated. A
                // parent with no New asks for nothing.
                if (parentNew &&
                    s.u16(parentNew + sym::kParamCount) != s.u16(proc + sym::kParamCount)) {
                    ReportPlain(kCompileParentNewArguments, ctx);
                    return;
                }
            }
        }
    }
    if (node != nullptr) {
        // Errors of the body before its first statement position stand at the header.
        ctx.statementLine = ctx.lastShiftedLine;
        ctx.statementFile = ctx.tokens != nullptr ? std::string(ctx.tokens->IncludeFileName())
                                                  : std::string();
        GenerateStatement(node, ctx);
    }
}

// Closes a header that has no body. The symbol and its parameters stay, waiting for the full
// header that MatchForwardSignature will compare with them.
void ActForward(CompileContext& ctx) {  // 22
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr || !ctx.decls.procedureOpen) {
        ctx.scopeFlags &= static_cast<std::uint8_t>(~kScopeProcedure);
        return;
    }
    DeclarationState& d = D(ctx);
    ParseNode* header = FirstChild(node);
    const std::uint16_t proc = header ? static_cast<std::uint16_t>(header->value) : 0;
    if (proc != 0 && header->kind == Node_SUBPDCL) {
        const std::uint8_t f = SymbolFlags(*ctx.module, proc);
        // The bit is still set if an earlier FORWARD was never completed, so finding it here means
        // a second one.
        if (f & kFlForward)
            Report(kCompileDuplicateForward, SymbolName(*ctx.module, proc), ctx);
        else
            Sym(ctx).set_u8(proc + 1u, static_cast<std::uint8_t>(f | kFlForward));
    }
    // Undoes OpenProcedure: later declarations belong to the enclosing scope again, with the flags
    // it had.
    d.procedureOpen = false;
    d.declaring = d.replaced;
    d.statementFlags = d.flags = d.savedFlags;
    ctx.scopeFlags = d.savedScope;
}

// Closes the body opened by OpenProcedure, then generates the end statement and frees its tree.
void ActProcedureEnd(CompileContext& ctx) {  // 60
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || !ctx.decls.procedureOpen) {
        ctx.scopeFlags &= static_cast<std::uint8_t>(~kScopeProcedure);  // a PROPERTY, or no module
    } else {
        DeclarationState& d = D(ctx);
        d.procedureOpen = false;
        ScriptModule& m = *ctx.module;
        // Read before declaring is restored. For a property this is the Get or Set half, not
        // necessarily the start of the symbol.
        const std::uint16_t proc = d.declaring;
        ClearMemberNames(ctx);
        d.declaring = d.replaced;
        d.statementFlags = d.flags = d.savedFlags;
        ctx.scopeFlags = d.savedScope;
        if (proc != 0) {
            const std::uint16_t name = SymbolName(m, proc);
            // Works only after scopeFlags is restored, because inside the body the scope is still
            // that of a procedure. Module-level Subs with these two names are entered in the
            // module record, and they take no parameters.
            if (AtModuleLevel(ctx) && SymbolKind(m, proc) == kSymSub &&
                (name == d.nameInitialize || name == d.nameTerminate)) {
                (name == d.nameInitialize ? m.initialize : m.terminate) = proc;
                if (m.symbols.u16(proc + sym::kParamCount) != 0)
                    Report(kCompileArgumentsInDeclaration, name, ctx);
            }
            ForEachSymbol(m, TableRef::InBlock(static_cast<std::uint16_t>(proc + sym::kLabelTable)),
                          [&](std::uint16_t l) {
                              // A label still marked forward at the end of the body was used but
                              // never defined.
                              if (SymbolFlags(m, l) & kFlForward)
                                  Report(kCompileUndefinedLabel, SymbolName(m, l), ctx);
                          });
            // Must be set before the statement is generated, since the node carries the
            // procedure's offset to the generator.
            if (node != nullptr) node->value = proc;
        }
    }
    if (node != nullptr) {
        GenerateStatement(node, ctx);
        // The tree is released here, so nothing may use the node afterwards.
        FreeNodeTree(node, ctx);
    }
}

// A property is one symbol holding two procedure records back to back, Get first and Set at
// kProcedureSize. Each header declares one half, in either order, and the first one creates the
// room for both.
void ActPropertyHeader(CompileContext& ctx) {  // 48
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) {
        ctx.scopeFlags |= kScopeProcedure;
        if (node != nullptr) GenerateStatement(node, ctx);
        return;
    }
    DeclarationState& d = D(ctx);
    ScriptModule& m = *ctx.module;
    const bool isSet = ProductionParameter(ctx) == TokSet;
    ParseNode* id = FirstChild(node);
    ParseNode* typeNode = NextSibling(id);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    const bool classScope = InClass(ctx);
    d.anyExplicit = d.forbidsDeftype = true;
    if (InProcedure(ctx)) ReportPlain(kCompileInsideSubprogram, ctx);
    if ((classScope && name == d.nameNew) || name == d.nameDelete) {
        ReportPlain(kCompileIllegalNewOrDelete, ctx);
        return;
    }
    const TableRef table = DeclarationTable(ctx);
    std::uint16_t prop = FindSymbol(m, hash, name, table);
    const std::uint32_t halfAt = isSet ? sym::kProcedureSize : 0;
    // The name may exist already if it is a property whose half for this header is still
    // undeclared. PROPERTY SET X after PROPERTY GET X passes; a second GET X is reported.
    if (prop != 0 &&
        (SymbolKind(m, prop) != kSymProperty || (m.symbols.u8(prop + halfAt + 1u) & kFlDeclared))) {
        Report(kCompileNameDeclared, name, ctx);
        return;
    }
    std::uint8_t flags = d.flags;
    if (AtModuleLevel(ctx) && (flags & kFlPublic) &&
        FindNameInUseGraph(NameAt(m.names, name), kSearchUses | kSearchVisible, m))
        Report(kCompilePublicElsewhere, name, ctx);
    if (classScope && (flags & kFlStatic)) {
        Report(kCompileIllegalStatic, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlStatic);
    }
    const bool existing = prop != 0;
    if (!existing) {
        prop = NewSymbol(sym::kPropertySize, kSymProperty, flags, name, hash, table, ctx);
        // The Set half is used as a symbol by its own offset, so it needs its own kind, flags,
        // name and owner. Neither half is marked declared yet; that happens below, for the current
        // one only.
        const std::uint16_t set = static_cast<std::uint16_t>(prop + sym::kProcedureSize);
        m.symbols.set_u8(set, kSymProperty);
        m.symbols.set_u8(set + 1u, flags);
        SetSymbolName(m, set, name);
        for (std::uint16_t half : {prop, set})
            m.symbols.set_u16(half + sym::kOwnerClass, d.current);
        // Set takes one parameter, the new value.
        m.symbols.set_u16(set + sym::kParamCount, 1);
    } else {
        const std::uint32_t other = isSet ? 0 : sym::kProcedureSize;
        // Both halves need the same visibility. kFlDeclared is masked out because it records which
        // half has been seen, not how it was declared.
        if ((m.symbols.u8(prop + other + 1u) & ~kFlDeclared) != (flags & ~kFlDeclared))
            ReportPlain(kCompilePropertyVisibilityDiffers, ctx);
    }
    const std::uint16_t half = static_cast<std::uint16_t>(prop + halfAt);
    m.symbols.set_u8(half + 1u, static_cast<std::uint8_t>(flags | kFlDeclared));
    // The half itself becomes the open procedure, so Get and Set have separate locals.
    OpenProcedure(half, flags, ctx);
    // The value: a parameter with the property's name and type.
    TypeRecord t = ResultType(id, typeNode, ctx);
    // The by-value bit goes on Set's value alone, which is why the type comparisons below mask it
    // out.
    if (isSet) t.typeWord |= kTwByValue;
    const std::uint16_t value = NewSymbol(sym::kTypedVariableSize, kSymVariable, kStoreParameter,
                                          name, hash, CurrentScopeTable(ctx), ctx);
    m.symbols.set_u16(value + sym::kTypeWord, t.typeWord);
    m.symbols.set_u16(value + sym::kSecondWord, t.second);
    m.symbols.set_u16(half + sym::kTypeWord, t.typeWord);
    m.symbols.set_u16(half + sym::kResultSecond, t.second);
    if (t.typeWord & (kTwFixed | kTwType)) Report(kCompileIllegalPropertyType, name, ctx);
    if ((t.typeWord & kTwClass) && (flags & kFlPublic) && !PublicOrReference(t.second, ctx)) {
        if (classScope && (SymbolFlags(m, d.current) & kFlPublic))
            Report(kCompilePublicMemberOfPrivateClass, name, ctx);
        else if (!classScope)
            Report(kCompilePublicInstanceOfPrivate, name, ctx);
    }
    const std::uint16_t otherHalf =
        static_cast<std::uint16_t>(prop + (isSet ? 0 : sym::kProcedureSize));
    // Compared only once both halves are declared. An Integer Get and an Integer Set differ just
    // in the by-value bit and so agree.
    if (existing && (m.symbols.u8(otherHalf + 1u) & kFlDeclared) &&
        ((m.symbols.u16(otherHalf + sym::kTypeWord) & ~kTwByValue) != (t.typeWord & ~kTwByValue)))
        ReportPlain(kCompilePropertyTypesDiffer, ctx);
    // Needed for the first half only; the second is held to the same type by the check above. A
    // member of that name in a parent class must be a property of the same type.
    if (!existing && classScope)
        if (const std::uint16_t parent = m.symbols.u16(d.current + sym::kParentClass))
            if (const std::uint16_t member = FindMemberInClassChain(parent, name, hash, ctx)) {
                if (SymbolKind(m, member) != kSymProperty)
                    Report(kCompileParentPropertyKind, name, ctx);
                else if ((m.symbols.u16(member + sym::kTypeWord) & ~kTwByValue) !=
                         (t.typeWord & ~kTwByValue))
                    Report(kCompileParentPropertyType, name, ctx);
            }
    d.flags = d.statementFlags;
    // The offset of the half, not of the whole property. The statement is generated right here,
    // while a Sub or Function header waits for ActHeaderEnd.
    node->value = half;
    GenerateStatement(node, ctx);
}

// Declares a procedure that lives in a library. It has no body, so no scope is opened and its
// parameters become no symbols; only their types are kept, as a list of words in the record.
void ActExternalProcedure(CompileContext& ctx) {  // 8
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) return;
    DeclarationState& d = D(ctx);
    ScriptModule& m = *ctx.module;
    if (!AtModuleLevel(ctx)) {
        ReportPlain(kCompileInsideSubprogram, ctx);
        return;
    }
    d.anyExplicit = d.forbidsDeftype = true;
    const bool function = ProductionParameter(ctx) == kSymFunction;
    ParseNode* id = FirstChild(node);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    ParseNode* lib = NextSibling(id);
    ParseNode* alias = nullptr;
    ParseNode* args = nullptr;
    ParseNode* typeNode = nullptr;
    // The name and library come first; the alias, arguments and type are optional and told apart
    // by node kind.
    for (ParseNode* c = NextSibling(lib); c; c = c->next) {
        if (c->kind == Node_AliasExpr)
            alias = c;
        else if (c->kind == Node_ArgList)
            args = c;
        else
            typeNode = c;
    }
    if (!function && HasSuffix(id)) Report(kCompileIllegalSuffix, name, ctx);
    std::uint8_t flags = d.flags;
    // There is no forward form to complete, so a name that fails the check ends the action before
    // a symbol is made.
    if (std::uint16_t err = CheckNewName(name, hash, false, (flags & kFlPublic) != 0, ctx)) {
        Report(err, name, ctx);
        return;
    }
    if (flags & kFlStatic) {
        Report(kCompileIllegalStatic, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlStatic);
    }
    // The type list starts with the result, followed by the parameters in order. A type that needs
    // a second word takes two entries, so a function with one class parameter can have three words
    // for one parameter.
    std::vector<std::uint16_t> words;
    std::uint16_t result = kDtNoResult;
    if (function) {
        TypeRecord t = ResultType(id, typeNode, ctx);
        const std::uint8_t dt = t.typeWord & 0xFF;
        if (dt == kDtVariant || dt == kDtAny || (t.typeWord & (kTwFixed | kTwType)))
            Report(kCompileIllegalReturnType, name, ctx);
        result = t.typeWord;
        // A string result is marked by value, both in the record's type word and at the head of
        // the list.
        if (dt == kDtString) result |= kTwByValue;
        words.push_back(result);
        if (HasSecondWord(t.typeWord)) words.push_back(t.second);
    } else {
        // A Sub fills the result's place too, so the parameters start after it in both cases.
        words.push_back(kDtNoResult);
    }
    std::uint16_t params = 0;
    for (ParseNode* p = args ? args->firstChild : nullptr; p; p = p->next) {
        if (p->kind != Node_VARDCL && p->kind != Node_ByValArgItem) continue;
        ++params;
        TypeRecord t;
        ParseTypeClause(p, t, true, ctx);
        const std::uint16_t pname = NameOfId(FirstChild(p));
        if (t.typeWord & (kTwList | kTwFixed))
            Report(kCompileIllegalExternalArgumentType, pname, ctx);
        if (p->kind == Node_ByValArgItem) {
            if (t.typeWord & (kTwArray | kTwType | kTwClass))
                Report(kCompileIllegalPassByValueOf, pname, ctx);
            else
                t.typeWord |= kTwByValue;
        }
        ParseNode* shape = NextSibling(FirstChild(p));
        // An array parameter is written with empty parentheses; children under the shape node mean
        // that bounds were given.
        if ((t.typeWord & kTwArray) && shape && shape->firstChild)
            Report(kCompileIllegalArrayBounds, pname, ctx);
        words.push_back(t.typeWord);
        if (HasSecondWord(t.typeWord)) words.push_back(t.second);
    }
    if (params >= 32) {
        Report(kCompileTooManyArguments, name, ctx);
        params = 31;
    }
    // The record's size depends on the list, two bytes for each word, so the symbol can be made
    // only after all the types are known. Five words take kTypeList + 10 bytes.
    const std::uint16_t size = static_cast<std::uint16_t>(sym::kTypeList + 2 * words.size());
    const std::uint16_t rec =
        NewSymbol(size, kSymExternal, flags, name, hash, TableRef::Module(0), ctx);
    ModuleBlock& s = Sym(ctx);
    s.set_u16(rec + sym::kTypeWord, result);
    // The library name is stored without its quotes, and declarations that name the same library
    // share an entry.
    s.set_u16(rec + sym::kLibraryEntry,
              FindOrAddLibraryEntry(UnquoteStringLiteral(NodeText(*lib, ctx.pool)), m));
    // The alias is interned without its quotes; with no alias the field is left unwritten.
    if (alias != nullptr && FirstChild(alias) != nullptr) {
        const std::string text = UnquoteStringLiteral(NodeText(*FirstChild(alias), ctx.pool));
        std::uint16_t off = 0;
        InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off,
                   m.names);
        s.set_u16(rec + sym::kAliasName, off);
    }
    s.set_u16(rec + sym::kExternalParams, params);
    // Counts words, not parameters: a reader must step over second words to find the next
    // parameter.
    s.set_u16(rec + sym::kTypeListCount, static_cast<std::uint16_t>(words.size()));
    for (std::size_t i = 0; i < words.size(); ++i)
        s.set_u16(rec + sym::kTypeList + 2 * i, words[i]);
    d.flags = d.statementFlags;
    node->value = rec;
}

}  // namespace merok::script
