/*
 * Enters declarations into the module's symbol block as the parser recognises them. An Act
 * function takes the node in ctx.actionValue, checks name, scope and type, builds a symbol record
 * and usually leaves the record's offset in node->value for code generation. Shared state is
 * ctx.scopeFlags and ctx.decls, where flags serves the declaration being read and statementFlags
 * is the default it falls back to. A procedure header switches this state to the body through
 * OpenProcedure, and ActForward or ActProcedureEnd must switch it back. Without a module, the
 * header actions merely keep the scope flags going.
 */
#include "script/compiler/decl_actions.h"

#include <algorithm>
#include <string>

#include "script/compiler/compile_context.h"
#include "script/compiler/compile_driver.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/declarations.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/tokens.h"
#include "script/core/use_graph.h"

namespace merok::script {

namespace {

ModuleBlock& Sym(CompileContext& ctx) {
    return ctx.module->symbols;
}
DeclarationState& D(CompileContext& ctx) {
    return ctx.decls;
}

// Reads the interned name from an identifier node. A null node gives kNoName, which
// DeclareVariable and ActConstant take as a sign to give up without a report.
std::uint16_t NameOfId(ParseNode* id) {
    return id ? static_cast<std::uint16_t>(id->value) : kNoName;
}
std::uint16_t HashOfId(ParseNode* id) {
    return id ? id->hashOrLine : 0;
}
// The value 7 means that no type suffix was written; the name scans below start from the same
// value.
bool HasSuffix(ParseNode* id) {
    return id && id->suffixOrLine != 7;
}

// Reports with severity 1, so control normally comes back here. Each caller has to choose between
// returning and going on with a repaired declaration.
void Report(std::uint16_t id, std::uint16_t name, CompileContext& ctx) {
    ReportNamed(id, name, kSeverityError, ctx);
}
void ReportPlain(std::uint16_t id, CompileContext& ctx) {
    ReportCompileError(id, nullptr, kSeverityError, ctx);
}

// Tests for equality rather than for a bit: a class, type or procedure bit beside kScopeModule
// makes this false.
bool AtModuleLevel(const CompileContext& ctx) {
    return ctx.scopeFlags == kScopeModule;
}
bool InProcedure(const CompileContext& ctx) {
    return (ctx.scopeFlags & kScopeProcedure) != 0;
}
// False inside a method body even though the class bit is still set, so a method's local variables
// are not taken for data members.
bool InClass(const CompileContext& ctx) {
    return (ctx.scopeFlags & kScopeClass) != 0 && !InProcedure(ctx);
}
bool InType(const CompileContext& ctx) {
    return (ctx.scopeFlags & kScopeType) != 0;
}

// Whether a named type may be used by a PUBLIC declaration: PUBLIC itself or another module's.
bool PublicOrReference(std::uint16_t typeSymbol, CompileContext& ctx) {
    // Symbol 0 means that the type word refers to no symbol, so there is nothing whose visibility
    // could clash.
    if (typeSymbol == 0) return true;
    const std::uint8_t f = SymbolFlags(*ctx.module, typeSymbol);
    // A host class counts as usable in a PUBLIC declaration whatever its flags say.
    return (f & (kFlPublic | kSymFlagReference)) != 0 ||
           SymbolKind(*ctx.module, typeSymbol) == kSymHostClass;
}

// Reserves the record, links it into the given table under its hash and then names it. The answer
// is an offset into the symbol block, and the caller still has to fill in the type word and the
// fields that belong to the kind. Removing the record later needs the same hash and table.
std::uint16_t NewSymbol(std::uint16_t size, std::uint8_t kind, std::uint8_t flags,
                        std::uint16_t name, std::uint16_t hash, TableRef table,
                        CompileContext& ctx) {
    const std::uint16_t rec = ReserveSymbolSpace(size, *ctx.module);
    AddSymbolRecord(*ctx.module, rec, hash, kind, flags, table);
    SetSymbolName(*ctx.module, rec, name);
    return rec;
}

// The element size of a declared variable.
std::uint16_t ElementSize(const TypeRecord& t, std::uint16_t scalar) {
    // Lists and class instances take 4 bytes in a variable, whatever size the type clause gave: a
    // list of 8-byte elements still needs 4. With an array the result counts per element.
    if (t.typeWord & kTwList) return 4;
    if (t.typeWord & (kTwClass | kTwHostClass)) return 4;
    return scalar;
}

// Enters the body of a procedure half: the previous symbol, flags and scope are kept for its
// end; the body's declarations are locals (statics with STATIC).
void OpenProcedure(std::uint16_t half, std::uint8_t flags, CompileContext& ctx) {
    // The saved values sit in single fields, not on a stack, so they describe one open procedure.
    // They must be taken before the new values are set, since savedScope is the scope without the
    // procedure bit that ActForward and ActProcedureEnd put back.
    DeclarationState& d = D(ctx);
    d.replaced = d.declaring;
    d.savedFlags = d.statementFlags;
    d.savedScope = ctx.scopeFlags;
    d.declaring = half;
    d.procedureOpen = true;
    ctx.scopeFlags |= kScopeProcedure;
    d.statementFlags = d.flags = (flags & kFlStatic) ? 0x22 : 0x02;
    d.publicWritten = d.privateWritten = false;
}

// Plain variables go through the full name and visibility checks and get storage. Parameters are
// checked against their own table and get a record but no storage in DeclareVariable;
// DeclareParameters has them numbered afterwards.
enum class VarRole { Plain, Parameter };

// Type of a name and an As clause that do not stand in a declaration item of their own (a
// FUNCTION or PROPERTY header, a REDIM item): a stand-in item of the given shape.
TypeRecord TypeOfParts(const ParseNode& id, std::int16_t shapeKind, ParseNode* typeNode,
                       bool takeDefault, CompileContext& ctx) {
    // Builds the tree ParseTypeClause expects on the stack: an item whose first child is the
    // identifier, followed by the shape node and then the type node, which may be null. The
    // identifier is copied because its links are changed here and the real node must stay in its
    // own tree. The nodes are gone after the call, so nothing may keep a pointer to them.
    ParseNode shape{};
    shape.kind = shapeKind;
    shape.next = typeNode;
    ParseNode idCopy = id;
    idCopy.next = &shape;
    idCopy.firstChild = nullptr;
    ParseNode item{};
    item.kind = Node_VARDCL;
    item.firstChild = &idCopy;
    TypeRecord t;
    ParseTypeClause(&item, t, takeDefault, ctx);
    return t;
}

TypeRecord ResultType(ParseNode* id, ParseNode* typeNode, CompileContext& ctx) {
    return TypeOfParts(*id, Node_ScalarDecl, typeNode, true, ctx);
}

// Declares one variable item (VARDCL, ByValArgItem or CONSTRUCTOR node); answers the
// symbol, or 0 when the declaration ended.
std::uint16_t DeclareVariable(ParseNode* item, VarRole role, CompileContext& ctx) {
    // Works in a fixed order: check the name, settle the flags, read the type, create the record,
    // size the data, reserve storage. Errors up to the type checks mostly repair the flags and go
    // on, while a name that cannot be used ends the declaration with 0.
    DeclarationState& d = D(ctx);
    ScriptModule& m = *ctx.module;
    ParseNode* id = FirstChild(item);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    if (name == kNoName) return 0;
    // Both marks are set before the name checks, so even a failing declaration makes a later
    // OPTION PUBLIC report 156 and a later DEFtype report 137.
    d.anyExplicit = true;
    d.forbidsDeftype = true;
    // A parameter carries its storage class alone; PUBLIC, PRIVATE or STATIC from the surrounding
    // statement do not reach it.
    std::uint8_t flags = role == VarRole::Plain ? d.flags : std::uint8_t{kStoreParameter};
    const bool classScope = InClass(ctx) && role == VarRole::Plain;
    // In a class these two names belong to the constructor and destructor subs, so a data member
    // may not take them.
    if (classScope && (name == d.nameNew || name == d.nameDelete)) {
        ReportPlain(61, ctx);
        return 0;
    }
    // A plain name passes the full check, which is told whether the name is PUBLIC at module
    // level. A parameter is looked up in its own table alone, so it may share a name with
    // something outside the procedure, but two parameters of one name give error 6.
    if (role == VarRole::Plain) {
        if (std::uint16_t err =
                CheckNewName(name, hash, false, AtModuleLevel(ctx) && (flags & kFlPublic), ctx)) {
            Report(err, name, ctx);
            return 0;
        }
    } else if (FindSymbol(m, hash, name, DeclarationTable(ctx))) {
        Report(6, name, ctx);
        return 0;
    }
    // Visibility means nothing for a local. The error is reported and the variable is declared
    // without PUBLIC, so that uses of it further down still resolve.
    if (InProcedure(ctx) && role == VarRole::Plain && (d.publicWritten || d.privateWritten)) {
        Report(39, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlPublic);
    }
    // STATIC is accepted only in a procedure at module level. In a method the class bit makes the
    // comparison fail, and at module level the procedure bit is absent; both report 24 and go on
    // without STATIC.
    if (role == VarRole::Plain && (flags & kFlStatic) &&
        ctx.scopeFlags != (kScopeModule | kScopeProcedure)) {
        Report(24, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlStatic);
    }
    TypeRecord t;
    std::uint16_t scalar = ParseTypeClause(item, t, true, ctx);
    const bool named = (t.typeWord & (kTwType | kTwClass)) != 0;
    // A PUBLIC variable would expose a PRIVATE class or type to other modules. Error 158 is
    // reported, but the variable is still declared.
    if (named && AtModuleLevel(ctx) && (flags & kFlPublic) && !PublicOrReference(t.second, ctx))
        Report(158, name, ctx);
    if (classScope) {
        // A data member is private unless PUBLIC was written on this declaration. This replaces
        // the flags worked out above, so a default from OPTION PUBLIC does not make members
        // public.
        flags = static_cast<std::uint8_t>(0x13 & (d.publicWritten ? 0xFF : ~kFlPublic));
        const std::uint16_t cls = d.current;
        // The visibility clash matters only when both the class and the member are PUBLIC; a
        // private member may be an instance of a private class.
        if ((flags & kFlPublic) && (SymbolFlags(m, cls) & kFlPublic) && named &&
            !PublicOrReference(t.second, ctx))
            Report(142, name, ctx);
        // A derived class may not redeclare a member of a parent. The whole chain is searched, and
        // on a hit nothing is added to this class.
        if (const std::uint16_t parent = Sym(ctx).u16(cls + sym::kParentClass))
            if (FindMemberInClassChain(parent, name, hash, ctx)) {
                Report(98, name, ctx);
                return 0;
            }
    }
    // Stands after the checks that may have taken STATIC away: only a variable that is still
    // STATIC loses the storage class it got from the procedure body.
    if (flags & kFlStatic) flags &= static_cast<std::uint8_t>(~kFlStorageMask);
    const bool array = (t.typeWord & kTwArray) != 0;
    const bool typed = named || (t.typeWord & (kTwHostClass | kTwFixed)) != 0;
    // The record sizes differ by what follows the common fields: an array record is the largest
    // choice made for arrays of any type, a typed one has a second word, and a plain one has none.
    const std::uint16_t size = array   ? sym::kArrayVariableSize
                               : typed ? sym::kTypedVariableSize
                                       : sym::kPlainVariableSize;
    const TableRef table = DeclarationTable(ctx);
    const std::uint16_t rec = NewSymbol(size, kSymVariable, flags, name, hash, table, ctx);
    Sym(ctx).set_u16(rec + sym::kTypeWord, t.typeWord);
    // The condition must match the choice of size above, because a plain record has no second word
    // and the write would land in whatever follows it.
    if (typed || array) Sym(ctx).set_u16(rec + sym::kSecondWord, t.second);
    // From now on OPTION BASE is refused with error 109, since the bounds of this array may
    // already depend on the base.
    if (array) d.arrayDeclared = true;
    if ((t.typeWord & 0xFF) == kDtAny) Report(86, name, ctx);
    // Class and type members are also noted by name. ActEndSection and ActProcedureEnd clear these
    // notes again.
    if (classScope || InType(ctx)) AddMemberName(name, hash, ctx);

    std::uint32_t bytes = ElementSize(t, scalar);
    bool align = !(t.typeWord & kTwFixed);
    if (array) {
        ParseNode* shape = NextSibling(id);
        // An array without bounds is a dynamic one or a parameter; its shape node has no children.
        const bool hasBounds = shape != nullptr && shape->firstChild != nullptr;
        std::uint32_t count = 0;
        if (role != VarRole::Plain && hasBounds) {
            // An array parameter may not state its bounds. After the error the bounds are still
            // handed to DeclareArrayBounds, with its flag argument set to true, and the parameter
            // keeps its record.
            Report(14, name, ctx);
            DeclareArrayBounds(shape, rec, true, count, ctx);
        } else {
            const std::uint16_t err = DeclareArrayBounds(shape, rec, false, count, ctx);
            // With a bad bound or too many dimensions the size cannot be worked out. The symbol
            // stays, so later references find the name, but it gets no storage and item->value is
            // not set.
            if (err == 22 || err == 29) {
                Report(err, name, ctx);
                return rec;
            }
            if (err == 96) Report(96, name, ctx);
            if (!hasBounds) {
                // Without bounds the variable takes 4 bytes, whatever the element size, because
                // the elements are not part of the module's data.
                bytes = 4;
            } else if (err == 96) {
                bytes = 0;
            } else {
                // The product is formed in 64 bits because 32 could wrap: 1073741824 elements of 4
                // bytes would come out as 0. The limit is exclusive: 8191 elements of 8 bytes make
                // 65528 and pass, 8192 make 65536 and give error 96. After the error the array is
                // declared with 0 bytes.
                const std::uint64_t total = static_cast<std::uint64_t>(count) * bytes;
                if (total >= 65536) {
                    Report(96, name, ctx);
                    bytes = 0;
                } else {
                    bytes = static_cast<std::uint32_t>(total);
                }
            }
        }
    }
    if (InType(ctx) && !InProcedure(ctx) && role == VarRole::Plain) {
        // Dynamic is read back from the record's flags, after DeclareArrayBounds has run.
        // ActRedimItem uses the same test: an array with kFlDeclared set.
        const bool dynamic = array && (SymbolFlags(m, rec) & kFlDeclared);
        // A TYPE holds its data in place, so lists, class instances and dynamic arrays are refused
        // with error 78.
        if ((t.typeWord & (kTwClass | kTwHostClass | kTwList)) || dynamic) Report(78, name, ctx);
        // A type that contains itself would have no finite size, so this error is fatal and no
        // space is reserved for the member.
        if ((t.typeWord & kTwType) && t.second == d.current)
            ReportNamed(119, name, kSeverityFatal, ctx);
        align = false;
    }
    if (classScope) align = false;
    if (role == VarRole::Plain) {
        std::uint16_t err = 0;
        // Plain variables and members get their place here, with alignment switched off for fixed
        // data and for members of types and classes.
        const std::uint16_t at = ReserveVariableSpace(bytes, align, err, ctx);
        if (err) {
            // The record was linked before its size was known, so a failed reservation has to
            // unlink it again, with the hash and table it was added under. Otherwise later
            // references would find a symbol without storage.
            RemoveSymbolRecord(m, rec, hash, table);
            Report(err, name, ctx);
            return 0;
        }
        Sym(ctx).set_u16(rec + sym::kStorage, at);
    }
    // Reached only when the declaration went through; the error returns above leave the item
    // without a symbol.
    item->value = rec;
    return rec;
}

// A scalar object of a product class that its registration marks to be constructed with its
// declaration (flag 0x04 on the class symbol).
bool ConstructedWithDeclaration(std::uint16_t rec, CompileContext& ctx) {
    // Arrays and lists are excluded, since the declaration names no single object to construct.
    // The forward flag is the 0x04 bit, which on a host class symbol carries this registration
    // mark rather than a forward declaration.
    const ScriptModule& m = *ctx.module;
    const std::uint16_t tw = m.symbols.u16(rec + sym::kTypeWord);
    if (!(tw & kTwHostClass) || (tw & (kTwArray | kTwList))) return false;
    const std::uint16_t cls = m.symbols.u16(rec + sym::kSecondWord);
    return cls != 0 && SymbolKind(m, cls) == kSymHostClass && (SymbolFlags(m, cls) & kFlForward);
}

// Declares every item of a DIM list.
void DeclareList(ParseNode* list, CompileContext& ctx) {
    // Lists can be nested, so an inner DIMIDLIST is walked by recursion. An item that fails does
    // not stop the ones after it.
    for (ParseNode* n = list; n != nullptr; n = n->next) {
        if (n->kind == Node_DIMIDLIST) {
            DeclareList(n->firstChild, ctx);
        } else if (n->kind == Node_VARDCL) {
            const std::uint16_t rec = DeclareVariable(n, VarRole::Plain, ctx);
            if (rec != 0 && ConstructedWithDeclaration(rec, ctx)) {
                // Its construction runs at once; at module level it is kept for the module's
                // initialisation as well.
                ctx.immediateFlags |= AtModuleLevel(ctx) ? 5 : 1;
                PrepareNewClause(n, false, ctx);
            }
        } else if (n->kind == Node_CONSTRUCTOR) {
            // The class name is the third child, after the identifier and the shape. NEW on a TYPE
            // is refused before anything is declared, so the variable does not exist afterwards.
            ParseNode* cls = NextNext(FirstChild(n));
            if (cls && cls->kind == Node_CORTNAME && cls->value &&
                SymbolKind(*ctx.module, static_cast<std::uint16_t>(cls->value)) == kSymType) {
                Report(91, NameOfId(FirstChild(n)), ctx);
                continue;
            }
            // A variable that could not be declared has no symbol to construct into, so its NEW
            // clause is dropped with it.
            if (DeclareVariable(n, VarRole::Plain, ctx) == 0) continue;
            PrepareNewClause(n, true, ctx);
        }
    }
}

// Parameters of a procedure header (the ArgList's items); answers the count.
int DeclareParameters(ParseNode* args, std::uint16_t proc, int first, CompileContext& ctx) {
    std::uint8_t keep = D(ctx).flags;
    // A missing argument list simply gives no parameters. Parameters that fail, such as a repeated
    // name, are skipped and do not take part in the marking below.
    for (ParseNode* p = args ? args->firstChild : nullptr; p != nullptr; p = p->next) {
        if (p->kind != Node_VARDCL && p->kind != Node_ByValArgItem) continue;
        const std::uint16_t rec = DeclareVariable(p, VarRole::Parameter, ctx);
        if (rec == 0) continue;
        const std::uint16_t tw = Sym(ctx).u16(rec + sym::kTypeWord);
        const std::uint16_t name = NameOfId(FirstChild(p));
        if (tw & kTwFixed) Report(85, name, ctx);
        if (p->kind == Node_ByValArgItem) {
            // Arrays, lists, types and class instances cannot be passed by value. Error 46 is
            // reported and the parameter stays by reference, as the by-value bit is not set.
            if (tw & (kTwArray | kTwList | kTwType | kTwClass | kTwHostClass))
                Report(46, name, ctx);
            else
                Sym(ctx).set_u16(rec + sym::kTypeWord, static_cast<std::uint16_t>(tw | kTwByValue));
        }
    }
    D(ctx).flags = keep;
    // NumberParameters answers the next free number, so the start is taken off: a function with
    // two parameters starts at 1, gets back 3 and counts 2.
    return NumberParameters(proc, first, ctx) - first;
}

// Re-checks a completed forward declaration against the new header.
void MatchForwardSignature(std::uint16_t proc, ParseNode* header, CompileContext& ctx) {
    // The forward declaration's records stay in use: types are compared with the new header, and
    // the parameters then take the names written there, since a definition may name them
    // differently.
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
    if (SymbolKind(m, proc) == kSymFunction) {
        TypeRecord t = ResultType(FirstChild(header), typeNode, ctx);
        // The second word matters only for types that refer to a symbol; for the others it is not
        // compared.
        if (t.typeWord != Sym(ctx).u16(proc + sym::kTypeWord) ||
            ((t.typeWord & kTwNamedMask) && t.second != Sym(ctx).u16(proc + sym::kResultSecond)))
            Report(74, name, ctx);
    }
    std::vector<std::uint16_t> old;
    ForEachParameter(m, proc, [&](std::uint16_t rec) { old.push_back(rec); });
    std::vector<ParseNode*> items;
    for (ParseNode* p = args ? args->firstChild : nullptr; p; p = p->next)
        if (p->kind == Node_VARDCL || p->kind == Node_ByValArgItem) items.push_back(p);
    // With different counts the parameters cannot be paired, so the function stops and the old
    // names and hash chains stay as they were.
    if (items.size() != old.size()) {
        Report(76, name, ctx);
        return;
    }
    const TableRef local = TableRef::InBlock(static_cast<std::uint16_t>(proc + sym::kLocalTable));
    // A new name has a new hash, so the local table's chains are emptied and rebuilt. Symbols that
    // are not parameters go back under the hash of their own name; the parameters are left out
    // here because the loop below adds them, and linking a record twice would damage the chain.
    // After DECLARE SUB F(a) and SUB F(b), the body finds b and no longer a.
    ClearScopeHashChains(local, m);
    ForEachSymbol(m, local, [&](std::uint16_t rec) {
        if (std::find(old.begin(), old.end(), rec) == old.end())
            AddToScopeHashChain(local, rec, HashName(NameAt(m.names, SymbolName(m, rec))), m);
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        TypeRecord t;
        ParseTypeClause(items[i], t, true, ctx);
        // The stored type word includes the by-value bit, so it has to be set here before
        // comparing. BYVAL in just one of the two headers therefore gives error 75.
        if (items[i]->kind == Node_ByValArgItem) t.typeWord |= kTwByValue;
        const std::uint16_t rec = old[i];
        if (t.typeWord != Sym(ctx).u16(rec + sym::kTypeWord))
            Report(75, NameOfId(FirstChild(items[i])), ctx);
        SetSymbolName(m, rec, NameOfId(FirstChild(items[i])));
        AddToScopeHashChain(local, rec, HashOfId(FirstChild(items[i])), m);
    }
}

}  // namespace

void ActDeclaredId(CompileContext& ctx) {  // 24
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) return;
    InternIdentifier(node, ctx);
}

// Resolves a class or type name to its symbol and stores the symbol's offset in node->value, where
// a declared identifier would hold a name. Surrounding square brackets are dropped and letters are
// folded to capitals, so [Button] is looked up as BUTTON.
void ActTypeName(CompileContext& ctx) {  // 7
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) return;
    std::string text(NodeText(*node, ctx.pool));
    // The length is tested first because front and back of an empty string are undefined.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    int suffix = 7;
    const std::uint16_t len = ScanNameLength(text, suffix, ctx);
    std::string upper = text.substr(0, len);
    // Folds a to z alone; other characters, accented letters included, are left as they are.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A type name takes no suffix. The error does not stop the lookup, which uses the name without
    // it.
    if (suffix != 7) ReportText(7, upper, kSeverityError, ctx);
    bool inScope = false;
    const std::uint16_t rec = FindDeclaredName(upper, true, inScope, ctx);
    if (rec == 0) {
        std::uint16_t hash = 0;
        // Name and hash are put on the node before the report, which is fatal because the
        // declaration cannot be given a type.
        node->value = InternNameUpper(upper, &hash, ctx.module->names);
        node->hashOrLine = hash;
        ReportText(10, upper, kSeverityFatal, ctx);
        return;
    }
    node->value = rec;
}

// Collects STATIC, PUBLIC and PRIVATE into the flags of the declaration being read;
// ActEndDeclaration resets them. The separate marks for a written PUBLIC or PRIVATE are needed
// because the flag alone does not tell a keyword from a default.
void ActDeclKeyword(CompileContext& ctx) {  // 86
    DeclarationState& d = D(ctx);
    switch (ProductionParameter(ctx)) {
        case TokStatic:
            d.flags |= kFlStatic;
            break;
        case TokPublic:
            // In a module with state flag 128, PUBLIC at module level is reported and ignored:
            // neither the flag nor the mark is set.
            if (AtModuleLevel(ctx) && ctx.module && (ctx.module->state_flags & 128)) {
                ReportPlain(176, ctx);
                break;
            }
            d.flags |= kFlPublic;
            d.publicWritten = true;
            break;
        case TokPrivate:
            // Clearing the bit matters after OPTION PUBLIC, where the declaration starts out as
            // public.
            d.flags &= static_cast<std::uint8_t>(~kFlPublic);
            d.privateWritten = true;
            break;
        default:
            break;
    }
}

// Declares the collected items and then resets the flags. The reset must come last, because
// DeclareVariable reads the flags for each item, and it must happen even without a module, or a
// PUBLIC would spill over into the next declaration.
void ActEndDeclaration(CompileContext& ctx) {  // 69
    if (ctx.module != nullptr && ctx.actionValue != nullptr) DeclareList(ctx.actionValue, ctx);
    DeclarationState& d = D(ctx);
    d.flags = d.statementFlags;
    d.publicWritten = d.privateWritten = false;
}

// Returns to plain module scope. The flags start from moduleDefault, which is public once OPTION
// PUBLIC has been read.
void ActModuleLevel(CompileContext& ctx) {  // 85
    DeclarationState& d = D(ctx);
    ctx.scopeFlags = kScopeModule;
    d.declaring = 0;
    d.flags = d.statementFlags = d.moduleDefault;
}

// Also forgets the class or type that was open, so that procedures declared from here on get owner
// 0.
void ActEndSection(CompileContext& ctx) {  // 68
    ActModuleLevel(ctx);
    D(ctx).current = 0;
    ClearMemberNames(ctx);
}

// Keeps the keyword's data type until ActDeftype has the letter ranges to apply it to.
void ActDeftypeKeyword(CompileContext& ctx) {  // 87
    D(ctx).deftypeKeyword = static_cast<std::uint8_t>(ProductionParameter(ctx));
}

// A range end must be a single character. The mark makes ActDeftype skip the ranges, so the same
// mistake is not reported twice.
void ActRangeLetter(CompileContext& ctx) {  // 39
    ParseNode* node = ctx.actionValue;
    if (node != nullptr && NodeText(*node, ctx.pool).size() != 1) {
        ReportPlain(ErrIllegalRange, ctx);
        D(ctx).rangeBad = true;
    }
}

// Fills the table of default data types by first letter. The bad-range mark is read and cleared
// before anything can return, so it cannot affect the next DEFtype statement.
void ActDeftype(CompileContext& ctx) {  // 9
    DeclarationState& d = D(ctx);
    const bool bad = d.rangeBad;
    d.rangeBad = false;
    if (ctx.module == nullptr) return;
    if (!AtModuleLevel(ctx)) {
        ReportPlain(139, ctx);
        return;
    }
    // Error 137 does not stop the statement; the ranges are still entered.
    if (d.forbidsDeftype) ReportPlain(137, ctx);
    const std::uint8_t dt = d.deftypeKeyword;
    d.flags = d.moduleDefault;
    ParseNode* ranges = ctx.actionValue ? ctx.actionValue->firstChild : nullptr;
    if (ranges == nullptr) {
        ReportPlain(ErrIllegalRange, ctx);
        return;
    }
    if (bad) return;
    for (ParseNode* r = ranges; r != nullptr; r = r->next) {
        ParseNode* a = FirstChild(r);
        // A single letter is a range whose two ends are the same node.
        ParseNode* b = NextSibling(a) ? NextSibling(a) : a;
        auto letter = [&](ParseNode* n) {
            std::string_view t = NodeText(*n, ctx.pool);
            char c = t.empty() ? 'A' : t[0];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            return c;
        };
        char lo = letter(a), hi = letter(b);
        // The ends may be written in either order: Z-A means the same as A-Z.
        if (lo > hi) std::swap(lo, hi);
        if (lo < 'A' || hi > 'Z') {
            ReportPlain(ErrIllegalRange, ctx);
            return;
        }
        // Once the whole alphabet has a type, a further range can only repeat letters, so the rest
        // of the statement is dropped.
        if (d.deftype[kDeftypeAll] != kDtNoResult) {
            ReportPlain(13, ctx);
            return;
        }
        // The full range goes into an entry of its own and leaves the letter entries alone,
        // whereas I-K fills entries 8, 9 and 10. The loop still visits the letters, so A-Z after
        // A-C reports a duplicate for A, B and C and keeps their earlier type.
        if (lo == 'A' && hi == 'Z') d.deftype[kDeftypeAll] = dt;
        for (char c = lo; c <= hi; ++c) {
            std::uint8_t& e = d.deftype[static_cast<std::size_t>(c - 'A')];
            if (e != kDtNoResult)
                ReportPlain(13, ctx);
            else if (!(lo == 'A' && hi == 'Z'))
                e = dt;
        }
    }
}

// Recognises the option by the last token shifted, because the OPTION forms share this action. An
// integer constant means OPTION BASE, and kOptBase0 stands for both bases until the value is
// known.
void ActOption(CompileContext& ctx) {  // 79
    if (ctx.module == nullptr) return;
    DeclarationState& d = D(ctx);
    if (!AtModuleLevel(ctx)) {
        ReportPlain(139, ctx);
        return;
    }
    std::uint8_t code = 0;
    switch (ctx.lastShifted) {
        case TokIntegerconst:
            code = kOptBase0;
            break;
        case TokDeclare:
            code = kOptDeclare;
            break;
        case TokBinary:
            code = kOptCompareBinary;
            break;
        case TokNocase:
            code = kOptCompareNocase;
            break;
        case TokPublic:
            code = kOptPublic;
            break;
        default:
            return;
    }
    // Options that exclude each other are tested as a group, so BASE 1 after BASE 0 is a
    // duplicate, just like a repeated BASE 0. The report does not stop the new option from being
    // processed.
    const std::uint8_t group = code == kOptBase0 ? (kOptBase0 | kOptBase1)
                               : code == kOptCompareBinary || code == kOptCompareNocase
                                   ? (kOptCompareBinary | kOptCompareNocase)
                                   : code;
    if (d.options & group) ReportPlain(23, ctx);
    switch (code) {
        case kOptPublic:
            if (ctx.module->state_flags & 128)
                ReportPlain(176, ctx);
            else if (d.anyExplicit)
                ReportPlain(156, ctx);
            // The default is changed in three places: moduleDefault for every later return to
            // module level, and the two current flag sets so that the next declaration is already
            // public.
            d.moduleDefault = kFlPublic;
            d.flags |= kFlPublic;
            d.statementFlags |= kFlPublic;
            d.options |= code;
            break;
        case kOptBase0: {
            if (d.arrayDeclared) {
                ReportPlain(109, ctx);
                break;
            }
            std::int16_t v = -1;
            // Starting from -1 makes sure that no value passes by accident; only a constant 0 or 1
            // is accepted.
            if (ConstantIntegerValue(ctx.actionValue, v, ctx) != 0 || (v != 0 && v != 1)) {
                ReportPlain(25, ctx);
                break;
            }
            d.options |= v == 0 ? kOptBase0 : kOptBase1;
            break;
        }
        case kOptDeclare:
            // Names already declared by mere use cannot be undone, so the option comes too late
            // for them; it still takes effect afterwards.
            if (d.implicitDecl) ReportPlain(165, ctx);
            d.options |= code;
            break;
        default:
            // The mode is computed from the option's bit value: a code of 8 gives 0 and a code of
            // 16 gives 1. Changing the values of the two compare options therefore changes the
            // stored mode.
            ctx.module->text_compare_mode = static_cast<std::uint8_t>(code / 8 - 1);
            d.options |= code;
            break;
    }
}

// Declares a named constant and stores its value in the symbol itself. No storage is reserved,
// since the value is copied from the record.
void ActConstant(CompileContext& ctx) {  // 5
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) return;
    DeclarationState& d = D(ctx);
    ParseNode* id = FirstChild(node);
    ParseNode* expr = NextSibling(id);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    if (name == kNoName) return;
    d.anyExplicit = d.forbidsDeftype = true;
    std::uint8_t flags = d.flags;
    if (std::uint16_t err =
            CheckNewName(name, hash, false, AtModuleLevel(ctx) && (flags & kFlPublic), ctx)) {
        Report(err, name, ctx);
        return;
    }
    if (InProcedure(ctx) && (d.publicWritten || d.privateWritten)) {
        Report(39, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlPublic);
    }
    // The record is made before the value is known. After error 21 the name therefore stays
    // declared, though without a value, and later uses do not add errors about an undeclared name.
    const std::uint16_t rec =
        NewSymbol(sym::kConstantSize, kSymConstant, flags, name, hash, DeclarationTable(ctx), ctx);
    // A suffix on the name demands that data type; without one, any type is accepted and the value
    // decides.
    const std::uint8_t wanted = HasSuffix(id) ? SuffixDataType(id->suffixOrLine) : kDtAny;
    ValueSlot v = MakeEmptySlot();
    ModuleBlock& s = Sym(ctx);
    if (expr != nullptr && expr->kind == Node_SCONST) {
        // Literal text goes straight into the pool.
        std::string text = UnquoteStringLiteral(NodeText(*expr, ctx.pool));
        // The value of a string constant is the offset of its text in the name pool, so the slot
        // holds a number and no pointer.
        std::uint16_t off = 0;
        InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off,
                   ctx.module->names);
        v.setTypeWord(VtString);
        v.v.bits = off;
        // A literal string under a suffix for another type is an error; there is no conversion.
        if (wanted != kDtAny && wanted != kDtString) {
            Report(21, name, ctx);
            return;
        }
    } else if (EvaluateConstantNode(expr, v, wanted, ctx) != 0) {
        Report(21, name, ctx);
        return;
    }
    // Writes the slot field by field into 16 bytes: the value's low and high halves at 0 and 4,
    // aux at 8, type at 10, flags at 11 and extra at 12. Readers of the record depend on this
    // layout, so it must not change on one side alone.
    const std::uint32_t at = rec + sym::kConstValue;
    s.set_u32(at, static_cast<std::uint32_t>(v.v.bits));
    s.set_u32(at + 4, static_cast<std::uint32_t>(v.v.bits >> 32));
    s.set_u16(at + 8, v.aux);
    s.set_u8(at + 10, v.type);
    s.set_u8(at + 11, v.flags);
    s.set_u32(at + 12, v.extra);
    // The type is taken from the computed value, so a constant without a suffix gets the type of
    // its expression.
    s.set_u16(rec + sym::kTypeWord, DataTypeOfValueType(v.type));
}

// Opens a TYPE block: creates its symbol and directs the following declarations into it. If the
// name cannot be used, no symbol is made and the type scope is not entered.
void ActTypeHeader(CompileContext& ctx) {  // 62
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) {
        ctx.scopeFlags = kScopeModule | kScopeType;
        return;
    }
    DeclarationState& d = D(ctx);
    if (InProcedure(ctx)) ReportPlain(139, ctx);
    ParseNode* id = FirstChild(node);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    if (std::uint16_t err = CheckNewName(name, hash, true, (d.flags & kFlPublic) != 0, ctx)) {
        Report(err, name, ctx);
        return;
    }
    if (name == d.nameObject) Report(173, name, ctx);
    if (HasSuffix(id)) Report(7, name, ctx);
    const std::uint16_t rec =
        NewSymbol(sym::kTypeSize, kSymType, d.flags, name, hash, TableRef::Module(2), ctx);
    // Both fields point at the type: declaring for the declarations that follow, current for the
    // checks that ask which type or class is open, such as the test for a type containing itself.
    d.declaring = d.current = rec;
    d.statementFlags = d.flags = 0x13;
    d.anyExplicit = true;
    // PUBLIC on the header applies to the type and must not be taken as written on its first
    // member.
    d.publicWritten = d.privateWritten = false;
    ctx.scopeFlags |= kScopeType;
    node->value = rec;
}

void ActEndType(CompileContext& ctx) {  // 73
    if (ctx.module == nullptr) return;
    DeclarationState& d = D(ctx);
    // The member count is looked up only if the header made a symbol; with current at 0 there is
    // no table to count.
    if (d.current &&
        SymbolTableView(*ctx.module, TableRef::InBlock(d.current + sym::kMemberTable)).count() == 0)
        ReportPlain(107, ctx);
    d.current = 0;
}

// Opens a CLASS block and links it to its parent. A name that is taken is reported, but the class
// still gets a record and its scope is entered, unlike with TYPE, so its members have somewhere to
// go.
void ActClassHeader(CompileContext& ctx) {  // 3
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) {
        ctx.scopeFlags = kScopeModule | kScopeClass;
        return;
    }
    DeclarationState& d = D(ctx);
    ScriptModule& m = *ctx.module;
    if (InProcedure(ctx)) ReportPlain(139, ctx);
    ParseNode* id = FirstChild(node);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    if (std::uint16_t err = CheckNewName(name, hash, true, (d.flags & kFlPublic) != 0, ctx))
        Report(err, name, ctx);
    if (name == d.nameObject) Report(173, name, ctx);
    if (HasSuffix(id)) Report(7, name, ctx);
    const std::uint16_t rec =
        NewSymbol(sym::kClassSize, kSymClass, d.flags, name, hash, TableRef::Module(2), ctx);
    ParseNode* parent = NextSibling(id);
    if (parent != nullptr && parent->value != 0 &&
        (parent->kind == Node_CORTNAME || parent->kind == Node_PRODUCTNAME)) {
        const std::uint16_t p = static_cast<std::uint16_t>(parent->value);
        const std::uint8_t kind = SymbolKind(m, p);
        // Host classes cannot be extended by a script. The class goes on without a parent.
        if (kind == kSymHostClass) {
            ReportNamed(28, SymbolName(m, p), kSeverityError, ctx);
        } else if (kind == kSymClass) {
            // A PUBLIC class may derive from a PUBLIC parent or from one that is a reference to
            // another module's class. Otherwise error 37 is reported and the parent is not linked,
            // so inherited members will not be found.
            if ((d.flags & kFlPublic) && !(SymbolFlags(m, p) & (kFlPublic | kSymFlagReference)))
                Report(37, name, ctx);
            else {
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
    d.publicWritten = d.privateWritten = false;
    ctx.scopeFlags |= kScopeClass;
    node->value = rec;
}

// Makes sure that a finished class has both a SUB NEW and a SUB DELETE, then generates the END
// CLASS statement and frees its nodes. It relies on current still naming the class, so it must run
// before ActEndSection resets it.
void ActEndClass(CompileContext& ctx) {  // 13
    if (ctx.module != nullptr && D(ctx).current != 0) {
        DeclarationState& d = D(ctx);
        ModuleBlock& s = Sym(ctx);
        const std::uint16_t cls = d.current;
        for (auto [field, name] :
             {std::pair{sym::kSubNew, d.nameNew}, std::pair{sym::kSubDelete, d.nameDelete}}) {
            const std::uint16_t have = s.u16(cls + field);
            // A sub whose body has been seen is kept. One that was never mentioned, or only
            // declared forward, goes through DeclareForwardSub, and the class takes the symbol
            // that it answers.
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

// Handles the header of a SUB or FUNCTION, the symbol kind coming from the production. It either
// makes a new symbol or completes a forward declaration, then opens the procedure so that the
// result and the parameters land in its own table. ActHeaderEnd follows for a definition and
// ActForward for a mere declaration.
void ActProcedureHeader(CompileContext& ctx) {  // 61
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) {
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
    d.anyExplicit = d.forbidsDeftype = true;
    std::uint8_t flags = d.flags;
    if (InProcedure(ctx)) ReportPlain(139, ctx);
    if (kind == kSymSub && HasSuffix(id)) Report(7, name, ctx);
    // A PUBLIC name shares one space with the modules in use, so it is searched for there as well.
    // Error 136 does not stop the declaration.
    if (AtModuleLevel(ctx) && (flags & kFlPublic) &&
        FindNameInUseGraph(NameAt(m.names, name), kSearchUses | kSearchVisible, m))
        Report(136, name, ctx);
    // Taken before OpenProcedure, because InClass turns false as soon as the procedure bit is set;
    // the checks further down need the answer for the surrounding scope.
    const bool classScope = InClass(ctx);
    const bool newOrDelete = classScope && (name == d.nameNew || name == d.nameDelete);
    if (classScope) {
        if (flags & kFlStatic) {
            Report(24, name, ctx);
            // STATIC on a method is removed here, which also keeps OpenProcedure from making the
            // method's locals static.
            flags &= static_cast<std::uint8_t>(~kFlStatic);
        }
        // NEW and DELETE must be subs. A FUNCTION of that name is reported and then treated as a
        // SUB, so the class still gets its constructor or destructor.
        if (newOrDelete && kind != kSymSub) {
            ReportPlain(61, ctx);
            kind = kSymSub;
        }
        if (newOrDelete && d.privateWritten) Report(103, name, ctx);
        // Both are public whatever was written, even after error 103 for PRIVATE.
        if (newOrDelete) flags |= kFlPublic;
    }
    // Tests the written keyword and not the flag, so that OPTION PUBLIC alone does not make these
    // two subs an error.
    if (AtModuleLevel(ctx) && d.publicWritten &&
        (name == d.nameInitialize || name == d.nameTerminate))
        Report(104, name, ctx);
    const TableRef table = DeclarationTable(ctx);
    std::uint16_t proc = FindSymbol(m, hash, name, table);
    bool completing = false;
    if (proc != 0) {
        // The name is taken by something already complete. Returning here leaves the procedure
        // unopened, which is why ActForward and ActProcedureEnd test procedureOpen before they
        // restore anything.
        if (!(SymbolFlags(m, proc) & kFlForward)) {
            Report(6, name, ctx);
            return;
        }
        completing = true;
        // Kind and flags must agree with the forward declaration. Only the upper four flag bits
        // are compared, so the forward bit, 0x04, does not count as a difference.
        if (SymbolKind(m, proc) != kind)
            Report(112, name, ctx);
        else if ((SymbolFlags(m, proc) & 0xF0) != (flags & 0xF0))
            Report(73, name, ctx);
    } else {
        proc = NewSymbol(sym::kProcedureSize, kind, flags, name, hash, table, ctx);
        // The owner is 0 for a procedure outside a class.
        m.symbols.set_u16(proc + sym::kOwnerClass, d.current);
        m.symbols.set_u16(proc + sym::kTypeWord, kDtNoResult);
    }
    // The class learns of the sub at its header, even for a forward declaration; ActEndClass
    // therefore looks at the forward flag as well.
    if (classScope && name == d.nameNew) m.symbols.set_u16(d.current + sym::kSubNew, proc);
    if (classScope && name == d.nameDelete) m.symbols.set_u16(d.current + sym::kSubDelete, proc);
    OpenProcedure(proc, flags, ctx);
    if (completing) {
        // The parameters already exist from the forward declaration, so they are checked and
        // renamed instead of being declared a second time.
        MatchForwardSignature(proc, node, ctx);
    } else {
        int first = 0;
        if (kind == kSymFunction) {
            // The result: parameter 0, named and typed as the function.
            TypeRecord t = ResultType(id, typeNode, ctx);
            // The result is a variable in the function's own scope under the function's name, so
            // the body can assign to that name. It is made before the parameters, so a parameter
            // with the function's name is refused.
            const std::uint16_t result =
                NewSymbol(sym::kTypedVariableSize, kSymVariable, kStoreParameter, name, hash,
                          CurrentScopeTable(ctx), ctx);
            m.symbols.set_u16(result + sym::kTypeWord, t.typeWord);
            m.symbols.set_u16(result + sym::kSecondWord, t.second);
            // The type is stored on the procedure too, where callers and MatchForwardSignature
            // read it without searching for the result variable.
            m.symbols.set_u16(proc + sym::kTypeWord, t.typeWord);
            m.symbols.set_u16(proc + sym::kResultSecond, t.second);
            // Fixed data and TYPE values cannot be returned from a function.
            if (t.typeWord & (kTwFixed | kTwType)) Report(84, name, ctx);
            if ((t.typeWord & kTwClass) && (flags & kFlPublic) &&
                !PublicOrReference(t.second, ctx)) {
                // The wording depends on the place: 142 for a method of a PUBLIC class, 158 for a
                // PUBLIC function of the module. A method of a private class exposes nothing and
                // is not reported.
                if (classScope && (SymbolFlags(m, d.current) & kFlPublic))
                    Report(142, name, ctx);
                else if (!classScope)
                    Report(158, name, ctx);
            }
            // Number 0 belongs to the result, so the parameters of a function start at 1.
            first = 1;
        }
        int count = DeclareParameters(args, proc, first, ctx);
        // At most 31 parameters are recorded: a header with 40 reports error 87 and stores 31. The
        // result of a function is not part of this count.
        if (count >= 32) {
            Report(87, name, ctx);
            count = 31;
        }
        m.symbols.set_u16(proc + sym::kParamCount, static_cast<std::uint16_t>(count));
        // The class keeps the constructor's parameter count as one byte, which the limit of 31
        // fits easily.
        if (classScope && name == d.nameNew)
            m.symbols.set_u8(d.current + sym::kNewParamCount, static_cast<std::uint8_t>(count));
        if (classScope && name == d.nameDelete && count > 0) Report(38, name, ctx);
        // Comes after types and count are stored, so the method's full signature is there to
        // compare with a parent's method. NEW and DELETE are exempt, since a derived class may
        // declare its own with other arguments.
        if (classScope && !newOrDelete)
            if (std::uint16_t err = CheckParentMethod(proc, ctx)) Report(err, name, ctx);
    }
    d.flags = d.statementFlags;
    node->value = proc;
}

// Runs when a header turns out to start a definition. It marks the procedure as defined, checks
// the constructor clause and generates the header statement.
void ActHeaderEnd(CompileContext& ctx) {  // 21
    ParseNode* node = ctx.actionValue;
    if (ctx.module != nullptr && node != nullptr) {
        ParseNode* header = FirstChild(node);
        const std::uint16_t proc = header ? static_cast<std::uint16_t>(header->value) : 0;
        // A header that failed has no symbol, so the checks are skipped; the statement is still
        // generated.
        if (proc != 0 && SymbolKind(*ctx.module, proc) >= kSymFunction &&
            SymbolKind(*ctx.module, proc) <= kSymProperty) {
            ModuleBlock& s = Sym(ctx);
            // Byte 1 of a symbol record holds the flags. Clearing the forward bit is what makes a
            // second definition fail with error 6 in ActProcedureHeader, and what tells
            // ActEndClass that the sub has a body.
            s.set_u8(proc + 1u,
                     static_cast<std::uint8_t>(SymbolFlags(*ctx.module, proc) & ~kFlForward));
            ParseNode* ctor = NextSibling(header);
            const std::uint16_t name = SymbolName(*ctx.module, proc);
            const bool isNew =
                D(ctx).current && (ctx.scopeFlags & kScopeClass) && name == D(ctx).nameNew;
            // A clause that passes arguments to a parent constructor is legal on SUB NEW alone,
            // and it must name the direct parent, not a class further up.
            if (ctor != nullptr && ctor->kind == Node_AliasExpr) {
                if (!isNew)
                    Report(160, name, ctx);
                else if (ParseNode* cls = FirstChild(ctor);
                         cls && cls->value != s.u16(D(ctx).current + sym::kParentClass))
                    Report(154, name, ctx);
            } else if (isNew && s.u16(D(ctx).current + sym::kParentClass) != 0) {
                const std::uint16_t parent = s.u16(D(ctx).current + sym::kParentClass);
                const std::uint16_t parentNew = s.u16(parent + sym::kSubNew);
                // Without a clause, the parent's constructor must take as many arguments as this
                // one: a parent NEW with 2 and a derived NEW with 1 give error 169. Here only the
                // counts are compared. After the error no code is generated for the header.
                if (parentNew &&
                    s.u16(parentNew + sym::kParamCount) != s.u16(proc + sym::kParamCount)) {
                    ReportPlain(169, ctx);
                    return;
                }
            }
        }
    }
    if (node != nullptr) GenerateStatement(node, ctx);
}

// Ends a declaration without a body: marks the symbol as forward and puts back the state that
// OpenProcedure saved.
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
        // ActProcedureHeader accepts a second DECLARE of the same name as if it completed the
        // first, so the repetition shows up here, by a forward bit that is already set.
        if (f & kFlForward)
            Report(178, SymbolName(*ctx.module, proc), ctx);
        else
            Sym(ctx).set_u8(proc + 1u, static_cast<std::uint8_t>(f | kFlForward));
    }
    d.procedureOpen = false;
    d.declaring = d.replaced;
    d.statementFlags = d.flags = d.savedFlags;
    ctx.scopeFlags = d.savedScope;
}

// Closes a procedure body: restores the outer state, makes the checks that need the whole body,
// then generates the END statement and frees its nodes. The node must not be used after that.
void ActProcedureEnd(CompileContext& ctx) {  // 60
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || !ctx.decls.procedureOpen) {
        ctx.scopeFlags &= static_cast<std::uint8_t>(~kScopeProcedure);  // a PROPERTY, or no module
    } else {
        DeclarationState& d = D(ctx);
        d.procedureOpen = false;
        ScriptModule& m = *ctx.module;
        // Must be read before the restore below, which overwrites declaring with the outer symbol.
        const std::uint16_t proc = d.declaring;
        ClearMemberNames(ctx);
        d.declaring = d.replaced;
        d.statementFlags = d.flags = d.savedFlags;
        ctx.scopeFlags = d.savedScope;
        if (proc != 0) {
            const std::uint16_t name = SymbolName(m, proc);
            // The scope has been restored by now, so this asks about the place where the sub was
            // declared. Only module-level subs become the module's Initialize and Terminate;
            // methods of the same name are ordinary methods.
            if (AtModuleLevel(ctx) && SymbolKind(m, proc) == kSymSub &&
                (name == d.nameInitialize || name == d.nameTerminate)) {
                (name == d.nameInitialize ? m.initialize : m.terminate) = proc;
                if (m.symbols.u16(proc + sym::kParamCount) != 0) Report(38, name, ctx);
            }
            // A label that is jumped to before it is defined is entered as forward. One that still
            // has the mark at the end of the body was never defined and gives error 51.
            ForEachSymbol(m, TableRef::InBlock(static_cast<std::uint16_t>(proc + sym::kLabelTable)),
                          [&](std::uint16_t l) {
                              if (SymbolFlags(m, l) & kFlForward) Report(51, SymbolName(m, l), ctx);
                          });
            if (node != nullptr) node->value = proc;
        }
    }
    if (node != nullptr) {
        GenerateStatement(node, ctx);
        FreeNodeTree(node, ctx);
    }
}

// Handles PROPERTY GET and PROPERTY SET, which share one symbol made of two procedure records in a
// row: GET at offset 0 and SET at kProcedureSize. The first header creates both halves and the
// second fills in its own; in either case the half, not the whole property, is opened as the
// procedure.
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
    if (InProcedure(ctx)) ReportPlain(139, ctx);
    if ((classScope && name == d.nameNew) || name == d.nameDelete) {
        ReportPlain(61, ctx);
        return;
    }
    const TableRef table = DeclarationTable(ctx);
    std::uint16_t prop = FindSymbol(m, hash, name, table);
    const std::uint32_t halfAt = isSet ? sym::kProcedureSize : 0;
    // The name must be free or belong to a property whose half of this kind is not yet declared. A
    // SET after a GET passes, while a second GET reports error 6.
    if (prop != 0 &&
        (SymbolKind(m, prop) != kSymProperty || (m.symbols.u8(prop + halfAt + 1u) & kFlDeclared))) {
        Report(6, name, ctx);
        return;
    }
    std::uint8_t flags = d.flags;
    if (AtModuleLevel(ctx) && (flags & kFlPublic) &&
        FindNameInUseGraph(NameAt(m.names, name), kSearchUses | kSearchVisible, m))
        Report(136, name, ctx);
    if (classScope && (flags & kFlStatic)) {
        Report(24, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlStatic);
    }
    const bool existing = prop != 0;
    if (!existing) {
        prop = NewSymbol(sym::kPropertySize, kSymProperty, flags, name, hash, table, ctx);
        const std::uint16_t set = static_cast<std::uint16_t>(prop + sym::kProcedureSize);
        // NewSymbol has filled the head of the first half only. The second half is not linked into
        // any table, but it needs its own kind, flags and name, because it is later used like an
        // ordinary procedure symbol.
        m.symbols.set_u8(set, kSymProperty);
        m.symbols.set_u8(set + 1u, flags);
        m.symbols.set_u16(set + 6u, name);
        for (std::uint16_t half : {prop, set})
            m.symbols.set_u16(half + sym::kOwnerClass, d.current);
        // SET has exactly one parameter, the value being assigned.
        m.symbols.set_u16(set + sym::kParamCount, 1);
    } else {
        const std::uint32_t other = isSet ? 0 : sym::kProcedureSize;
        // Both halves must have the same visibility and storage class. kFlDeclared is masked out,
        // because it says which of the halves has been seen.
        if ((m.symbols.u8(prop + other + 1u) & ~kFlDeclared) != (flags & ~kFlDeclared))
            ReportPlain(170, ctx);
    }
    const std::uint16_t half = static_cast<std::uint16_t>(prop + halfAt);
    // Marks this half alone as declared; the other one keeps its bit clear until its own header
    // arrives.
    m.symbols.set_u8(half + 1u, static_cast<std::uint8_t>(flags | kFlDeclared));
    OpenProcedure(half, flags, ctx);
    // The value: a parameter with the property's name and type.
    TypeRecord t = ResultType(id, typeNode, ctx);
    // The value assigned to a property is passed by value. GET lacks this bit, so the type
    // comparisons below mask it out.
    if (isSet) t.typeWord |= kTwByValue;
    const std::uint16_t value = NewSymbol(sym::kTypedVariableSize, kSymVariable, kStoreParameter,
                                          name, hash, CurrentScopeTable(ctx), ctx);
    m.symbols.set_u16(value + sym::kTypeWord, t.typeWord);
    m.symbols.set_u16(value + sym::kSecondWord, t.second);
    m.symbols.set_u16(half + sym::kTypeWord, t.typeWord);
    m.symbols.set_u16(half + sym::kResultSecond, t.second);
    if (t.typeWord & (kTwFixed | kTwType)) Report(93, name, ctx);
    if ((t.typeWord & kTwClass) && (flags & kFlPublic) && !PublicOrReference(t.second, ctx)) {
        if (classScope && (SymbolFlags(m, d.current) & kFlPublic))
            Report(142, name, ctx);
        else if (!classScope)
            Report(158, name, ctx);
    }
    const std::uint16_t otherHalf =
        static_cast<std::uint16_t>(prop + (isSet ? 0 : sym::kProcedureSize));
    // GET and SET must agree on the data type. An integer GET with a string SET gives error 19,
    // while the by-value bit of SET makes no difference.
    if (existing && (m.symbols.u8(otherHalf + 1u) & kFlDeclared) &&
        ((m.symbols.u16(otherHalf + sym::kTypeWord) & ~kTwByValue) != (t.typeWord & ~kTwByValue)))
        ReportPlain(19, ctx);
    // Checked once, with the first half, since the second half is already held to the first one's
    // type. A parent member of the same name must be a property of the same type.
    if (!existing && classScope)
        if (const std::uint16_t parent = m.symbols.u16(d.current + sym::kParentClass))
            if (const std::uint16_t member = FindMemberInClassChain(parent, name, hash, ctx)) {
                if (SymbolKind(m, member) != kSymProperty)
                    Report(101, name, ctx);
                else if ((m.symbols.u16(member + sym::kTypeWord) & ~kTwByValue) !=
                         (t.typeWord & ~kTwByValue))
                    Report(102, name, ctx);
            }
    d.flags = d.statementFlags;
    // Code generation gets the half, so it can tell GET from SET. ActProcedureHeader leaves
    // generation to ActHeaderEnd, but here the header is handed over at once.
    node->value = half;
    GenerateStatement(node, ctx);
}

// Declares a procedure that lives in an external library. It has no body and no parameter symbols;
// its types are gathered in a list of words and stored at the end of the symbol record.
void ActExternalProcedure(CompileContext& ctx) {  // 8
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) return;
    DeclarationState& d = D(ctx);
    ScriptModule& m = *ctx.module;
    if (!AtModuleLevel(ctx)) {
        ReportPlain(139, ctx);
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
    // The parts after the library name are optional and told apart by node kind; whatever is
    // neither an alias nor an argument list is the result type.
    for (ParseNode* c = NextSibling(lib); c; c = c->next) {
        if (c->kind == Node_AliasExpr)
            alias = c;
        else if (c->kind == Node_ArgList)
            args = c;
        else
            typeNode = c;
    }
    if (!function && HasSuffix(id)) Report(7, name, ctx);
    std::uint8_t flags = d.flags;
    if (std::uint16_t err = CheckNewName(name, hash, false, (flags & kFlPublic) != 0, ctx)) {
        Report(err, name, ctx);
        return;
    }
    if (flags & kFlStatic) {
        Report(24, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlStatic);
    }
    std::vector<std::uint16_t> words;
    std::uint16_t result = kDtNoResult;
    if (function) {
        TypeRecord t = ResultType(id, typeNode, ctx);
        const std::uint8_t dt = t.typeWord & 0xFF;
        // An external function cannot return a Variant, ANY, fixed data or a TYPE.
        if (dt == kDtVariant || dt == kDtAny || (t.typeWord & (kTwFixed | kTwType)))
            Report(84, name, ctx);
        result = t.typeWord;
        // A string result is marked by value in both the type list and the symbol's type word.
        if (dt == kDtString) result |= kTwByValue;
        words.push_back(result);
        if (HasSecondWord(t.typeWord)) words.push_back(t.second);
    } else {
        // A SUB gets a word for its absent result as well, so the list begins with a result and
        // the parameters follow in a fixed place.
        words.push_back(kDtNoResult);
    }
    std::uint16_t params = 0;
    for (ParseNode* p = args ? args->firstChild : nullptr; p; p = p->next) {
        if (p->kind != Node_VARDCL && p->kind != Node_ByValArgItem) continue;
        // Counted apart from the words, because a type that refers to a symbol takes two words. A
        // result of one word and three parameters, one of them with a second word, make 5 words
        // but 3 parameters.
        ++params;
        TypeRecord t;
        ParseTypeClause(p, t, true, ctx);
        const std::uint16_t pname = NameOfId(FirstChild(p));
        if (t.typeWord & (kTwList | kTwFixed)) Report(82, pname, ctx);
        if (p->kind == Node_ByValArgItem) {
            if (t.typeWord & (kTwArray | kTwType | kTwClass))
                Report(46, pname, ctx);
            else
                t.typeWord |= kTwByValue;
        }
        ParseNode* shape = NextSibling(FirstChild(p));
        // The library side gets no bounds from the declaration, so an array argument must be
        // written without them.
        if ((t.typeWord & kTwArray) && shape && shape->firstChild) Report(14, pname, ctx);
        words.push_back(t.typeWord);
        if (HasSecondWord(t.typeWord)) words.push_back(t.second);
    }
    if (params >= 32) {
        Report(87, name, ctx);
        params = 31;
    }
    // The record's length depends on the list, so it can be created only after all types are read.
    // Five words add 10 bytes to kTypeList.
    const std::uint16_t size = static_cast<std::uint16_t>(sym::kTypeList + 2 * words.size());
    const std::uint16_t rec =
        NewSymbol(size, kSymExternal, flags, name, hash, TableRef::Module(0), ctx);
    ModuleBlock& s = Sym(ctx);
    s.set_u16(rec + sym::kTypeWord, result);
    // The symbol holds a reference to an entry for the library's name, so procedures from one
    // library can share it.
    s.set_u16(rec + sym::kLibraryEntry,
              FindOrAddLibraryEntry(UnquoteStringLiteral(NodeText(*lib, ctx.pool)), m));
    // The alias is interned as written, without folding to capitals. Without an alias, the field
    // is not written here.
    if (alias != nullptr && FirstChild(alias) != nullptr) {
        const std::string text = UnquoteStringLiteral(NodeText(*FirstChild(alias), ctx.pool));
        std::uint16_t off = 0;
        InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off,
                   m.names);
        s.set_u16(rec + sym::kAliasName, off);
    }
    s.set_u16(rec + sym::kExternalParams, params);
    s.set_u16(rec + sym::kTypeListCount, static_cast<std::uint16_t>(words.size()));
    for (std::size_t i = 0; i < words.size(); ++i)
        s.set_u16(rec + sym::kTypeList + 2 * i, words[i]);
    d.flags = d.statementFlags;
    node->value = rec;
}

// Checks one REDIM item against an existing declaration. References other than a plain name are
// left alone, and an unknown name is passed over without an error.
void ActRedimItem(CompileContext& ctx) {  // 50
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) return;
    ScriptModule& m = *ctx.module;
    ParseNode* ref = FirstChild(node);
    ParseNode* id = ref && ref->kind == Node_REF ? FirstChild(ref) : nullptr;
    if (id == nullptr || id->kind != Node_IDEXPR) return;
    std::string text(NodeText(*id, ctx.pool));
    int suffix = 7;
    std::string upper = text.substr(0, ScanNameLength(text, suffix, ctx));
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    bool inScope = false;
    const std::uint16_t rec = FindDeclaredName(upper, false, inScope, ctx);
    if (rec == 0) return;  // an undeclared name is declared by the reference actions
    // A symbol that is not a variable gets type word 0, so it fails both array tests below and is
    // reported as an illegal REDIM.
    const std::uint16_t tw =
        SymbolKind(m, rec) == kSymVariable ? m.symbols.u16(rec + sym::kTypeWord) : 0;
    const std::uint8_t flags = SymbolFlags(m, rec);
    const bool dynamic = (tw & kTwArray) && (flags & kFlDeclared);
    // An array parameter is accepted too: its declaration cannot state bounds, so it is not known
    // here whether the argument is dynamic.
    const bool parameter = (tw & kTwArray) && (flags & kFlStorageMask) == kStoreParameter;
    if (!dynamic && !parameter) {
        ReportText(89, upper, kSeverityError, ctx);
        return;
    }
    if (ParseNode* typeNode = NextSibling(ref)) {
        // A copy of the identifier is turned into a declared one, with the symbol's name and the
        // suffix found above, because TypeOfParts expects the form that a declaration has.
        ParseNode name = *id;
        name.kind = Node_IDDCL;
        name.value = SymbolName(m, rec);
        name.suffixOrLine = static_cast<std::uint16_t>(suffix);
        const TypeRecord t = TypeOfParts(name, Node_ArrayDecl, typeNode, false, ctx);
        // An As clause may only repeat the declared type. The by-value bit is ignored, and the
        // second word counts where the type refers to a symbol or is fixed, so another class or
        // another length gives error 44.
        if ((t.typeWord & ~kTwByValue) != (tw & ~kTwByValue) ||
            ((tw & (kTwNamedMask | kTwFixed)) && t.second != m.symbols.u16(rec + sym::kSecondWord)))
            ReportText(44, upper, kSeverityError, ctx);
    }
    node->value = rec;
}

// USE must stand at module level and before any name was declared by mere use, since such a name
// might have come from the used module. Neither error keeps the statement from being run.
void ActUse(CompileContext& ctx) {  // 63
    if (ctx.module == nullptr) return;
    if (!AtModuleLevel(ctx))
        ReportPlain(139, ctx);
    else if (D(ctx).implicitDecl)
        ReportPlain(162, ctx);
    // The statement runs as soon as it is generated: it loads and links the used module, whose
    // names the rest of the compilation may need.
    ctx.immediateFlags |= 1;
}

void ActEventId(CompileContext& ctx) {  // 16
    if (ctx.module != nullptr && ctx.actionValue != nullptr)
        InternDeclaredName(ctx.actionValue, ctx);
}

}  // namespace merok::script
