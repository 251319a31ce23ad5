// Declarations of variables and constants: DIM and its items, REDIM, CONST, the declaration
// keywords, and the names and type names that declaration items carry.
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
#include "script/core/script_module.h"
#include "script/core/use_graph.h"

namespace merok::script {

using namespace decl;

namespace decl {

// Declares one variable item (VARDCL, ByValArgItem or CONSTRUCTOR node); answers the
// symbol, or 0 when the declaration ended.
std::uint16_t DeclareVariable(ParseNode* item, VarRole role, CompileContext& ctx) {
    // The record is created before its space is reserved, because DeclareArrayBounds writes the
    // descriptor reference into it and its element count decides how many bytes are needed. If no
    // space is left, the record is taken out again.
    DeclarationState& d = D(ctx);
    ScriptModule& m = *ctx.module;
    ParseNode* id = FirstChild(item);
    const std::uint16_t name = NameOfId(id), hash = HashOfId(id);
    if (name == kNoName) return 0;
    d.anyExplicit = true;
    d.forbidsDeftype = true;
    // A parameter starts with its storage class alone; the visibility and STATIC flags of the
    // running declaration do not apply to it.
    std::uint8_t flags = role == VarRole::Plain ? d.flags : std::uint8_t{kStoreParameter};
    const bool classScope = InClass(ctx) && role == VarRole::Plain;
    if (classScope && (name == d.nameNew || name == d.nameDelete)) {
        ReportPlain(kCompileIllegalNewOrDelete, ctx);
        return 0;
    }
    // A plain variable must be new in its own table and in module table 1 and, when PUBLIC at
    // module level, in the USE graph as well. A parameter only has to be new in the table it is
    // declared in.
    if (role == VarRole::Plain) {
        if (std::uint16_t err =
                CheckNewName(name, hash, false, AtModuleLevel(ctx) && (flags & kFlPublic), ctx)) {
            Report(err, name, ctx);
            return 0;
        }
    } else if (FindSymbol(m, hash, name, DeclarationTable(ctx))) {
        Report(kCompileNameDeclared, name, ctx);
        return 0;
    }
    // After the report the declaration goes on without the PUBLIC flag, so that later uses of the
    // name still find a symbol.
    if (InProcedure(ctx) && role == VarRole::Plain && (d.publicWritten || d.privateWritten)) {
        Report(kCompileIllegalVisibilityScope, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlPublic);
    }
    // STATIC is accepted just in a procedure at module level, where the scope flags are exactly
    // module and procedure; in any other scope it is reported and dropped.
    if (role == VarRole::Plain && (flags & kFlStatic) &&
        ctx.scopeFlags != (kScopeModule | kScopeProcedure)) {
        Report(kCompileIllegalStatic, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlStatic);
    }
    TypeRecord t;
    std::uint16_t scalar = ParseTypeClause(item, t, true, ctx);
    const bool named = (t.typeWord & (kTwType | kTwClass)) != 0;
    if (named && AtModuleLevel(ctx) && (flags & kFlPublic) && !PublicOrReference(t.second, ctx))
        Report(kCompilePublicInstanceOfPrivate, name, ctx);
    if (classScope) {
        // The flags of a class member are rebuilt here, and the mask lets the PUBLIC bit through
        // only if PUBLIC was written for this declaration. A member without a keyword is therefore
        // not public, whatever d.flags holds.
        flags = static_cast<std::uint8_t>(0x13 & (d.publicWritten ? 0xFF : ~kFlPublic));
        const std::uint16_t cls = d.current;
        if ((flags & kFlPublic) && (SymbolFlags(m, cls) & kFlPublic) && named &&
            !PublicOrReference(t.second, ctx))
            Report(kCompilePublicMemberOfPrivateClass, name, ctx);
        // CheckNewName has compared the name with the class's own members; this extends the test
        // to the inherited ones, whose data leads the instance.
        if (const std::uint16_t parent = Sym(ctx).u16(cls + sym::kParentClass))
            if (FindMemberInClassChain(parent, name, hash, ctx)) {
                Report(kCompileDeclaredInParent, name, ctx);
                return 0;
            }
    }
    if (flags & kFlStatic) flags &= static_cast<std::uint8_t>(~kFlStorageMask);
    const bool array = (t.typeWord & kTwArray) != 0;
    const bool typed = named || (t.typeWord & (kTwHostClass | kTwFixed)) != 0;
    // Array is tested first, because an array of a named type needs room for both the descriptor
    // reference and the second word.
    const std::uint16_t size = array   ? sym::kArrayVariableSize
                               : typed ? sym::kTypedVariableSize
                                       : sym::kPlainVariableSize;
    const TableRef table = DeclarationTable(ctx);
    const std::uint16_t rec = NewSymbol(size, kSymVariable, flags, name, hash, table, ctx);
    Sym(ctx).set_u16(rec + sym::kTypeWord, t.typeWord);
    // The second word is the type's symbol for a named type and the length for a fixed string. A
    // plain scalar record is not written to here, as it is reserved with the smaller size.
    if (typed || array) Sym(ctx).set_u16(rec + sym::kSecondWord, t.second);
    if (array) d.arrayDeclared = true;
    if ((t.typeWord & 0xFF) == kDtAny) Report(kCompileIllegalAny, name, ctx);
    if (classScope || InType(ctx)) AddMemberName(name, hash, ctx);

    std::uint32_t bytes = ElementSize(t, scalar);
    bool align = !(t.typeWord & kTwFixed);
    if (array) {
        ParseNode* shape = NextSibling(id);
        const bool hasBounds = shape != nullptr && shape->firstChild != nullptr;
        std::uint32_t count = 0;
        // Bounds on a parameter are an error, but the call still runs in its deferred form, so
        // that the record gets a descriptor without dimensions.
        if (role != VarRole::Plain && hasBounds) {
            Report(kCompileIllegalArrayBounds, name, ctx);
            DeclareArrayBounds(shape, rec, true, count, ctx);
        } else {
            const std::uint16_t err = DeclareArrayBounds(shape, rec, false, count, ctx);
            // With unusable bounds or too many dimensions the variable stays declared, but no
            // space is reserved for it.
            if (err == 22 || err == 29) {
                Report(err, name, ctx);
                return rec;
            }
            if (err == 96) Report(kCompileArrayTooLarge, name, ctx);
            // An array without bounds takes 4 bytes, whatever its element type is.
            if (!hasBounds) {
                bytes = 4;
            } else if (err == 96) {
                bytes = 0;
            } else {
                // DeclareArrayBounds limits the number of elements, not their bytes. 10 elements
                // of 4 bytes give 40 and pass; 20000 of them pass there as well but give 80000
                // here, which is reported and reserves nothing.
                const std::uint64_t total = static_cast<std::uint64_t>(count) * bytes;
                if (total >= 65536) {
                    Report(kCompileArrayTooLarge, name, ctx);
                    bytes = 0;
                } else {
                    bytes = static_cast<std::uint32_t>(total);
                }
            }
        }
    }
    if (InType(ctx) && !InProcedure(ctx) && role == VarRole::Plain) {
        // The flag is read from the record and not from the local flags, since DeclareArrayBounds
        // sets it in the record when an array has no bounds.
        const bool dynamic = array && (SymbolFlags(m, rec) & kFlDeclared);
        if ((t.typeWord & (kTwClass | kTwHostClass | kTwList)) || dynamic)
            Report(kCompileIllegalInTypeScope, name, ctx);
        // The size of the type is still growing while its members are declared, so a member of the
        // same type could have no fixed size.
        if ((t.typeWord & kTwType) && t.second == d.current)
            ReportNamed(kCompileTypeContainsItself, name, kSeverityFatal, ctx);
        // Members are packed: a 2-byte member followed by a 4-byte one gives offsets 0 and 2 and a
        // size of 6. Class members below follow the same rule.
        align = false;
    }
    if (classScope) align = false;
    // Parameters reserve nothing here; NumberParameters later writes their position into the
    // storage field.
    if (role == VarRole::Plain) {
        std::uint16_t err = 0;
        const std::uint16_t at = ReserveVariableSpace(bytes, align, err, ctx);
        if (err) {
            // The record must leave the same table it was chained into, or the name would be found
            // although it has no storage.
            RemoveSymbolRecord(m, rec, hash, table);
            Report(err, name, ctx);
            return 0;
        }
        Sym(ctx).set_u16(rec + sym::kStorage, at);
    }
    item->value = rec;
    return rec;
}

}  // namespace decl

namespace {

// A scalar object of a product class that its registration marks to be constructed with its
// declaration (flag 0x04 on the class symbol).
bool ConstructedWithDeclaration(std::uint16_t rec, CompileContext& ctx) {
    const ScriptModule& m = *ctx.module;
    const std::uint16_t tw = m.symbols.u16(rec + sym::kTypeWord);
    if (!(tw & kTwHostClass) || (tw & (kTwArray | kTwList))) return false;
    const std::uint16_t cls = m.symbols.u16(rec + sym::kSecondWord);
    // On a host class symbol the kFlForward bit carries this mark and says nothing of a forward
    // declaration, so the kind has to be tested first.
    return cls != 0 && SymbolKind(m, cls) == kSymHostClass && (SymbolFlags(m, cls) & kFlForward);
}

// Declares every item of a DIM list.
void DeclareList(ParseNode* list, CompileContext& ctx) {
    for (ParseNode* n = list; n != nullptr; n = n->next) {
        if (n->kind == Node_DIMIDLIST) {
            DeclareList(n->firstChild, ctx);
        } else if (n->kind == Node_VARDCL) {
            const std::uint16_t rec = DeclareVariable(n, VarRole::Plain, ctx);
            if (rec != 0 && ConstructedWithDeclaration(rec, ctx)) {
                // Its construction runs at once; at module level it is kept for the module's
                // initialisation as well.
                ctx.immediateFlags |= AtModuleLevel(ctx) ? 5 : 1;
                // Makes the item a CONSTRUCTOR node, as if NEW had been written, so that later
                // steps treat both forms alike.
                PrepareNewClause(n, false, ctx);
            }
        } else if (n->kind == Node_CONSTRUCTOR) {
            ParseNode* cls = NextNext(FirstChild(n));
            // A TYPE has no construction, so NEW on it is reported and the variable is not
            // declared at all.
            if (cls && cls->kind == Node_CORTNAME && cls->value &&
                SymbolKind(*ctx.module, static_cast<std::uint16_t>(cls->value)) == kSymType) {
                Report(kCompileTypeConstruction, NameOfId(FirstChild(n)), ctx);
                continue;
            }
            if (DeclareVariable(n, VarRole::Plain, ctx) == 0) continue;
            PrepareNewClause(n, true, ctx);
        }
    }
}

}  // namespace

void ActDeclaredId(CompileContext& ctx) {  // 24
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) return;
    InternIdentifier(node, ctx);
}

// Replaces the text of a type name with the symbol it stands for. Surrounding brackets are taken
// off, so [Order] is looked up as ORDER, and a type suffix is reported but does not stop the
// lookup.
void ActTypeName(CompileContext& ctx) {  // 7
    ParseNode* node = ctx.actionValue;
    if (ctx.module == nullptr || node == nullptr) return;
    std::string text(NodeText(*node, ctx.pool));
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    int suffix = 7;
    const std::uint16_t len = ScanNameLength(text, suffix, ctx);
    std::string upper = text.substr(0, len);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (suffix != 7) ReportText(kCompileIllegalSuffix, upper, kSeverityError, ctx);
    bool inScope = false;
    const std::uint16_t rec = FindDeclaredName(upper, true, inScope, ctx);
    // When nothing is found, the node's value is the name's offset in the pool and not a symbol
    // record, and the error is reported as fatal.
    if (rec == 0) {
        std::uint16_t hash = 0;
        node->value = InternNameUpper(upper, &hash, ctx.module->names);
        node->hashOrLine = hash;
        ReportText(kCompileTypeNameNotFound, upper, kSeverityFatal, ctx);
        return;
    }
    node->value = rec;
}

// Collects the keywords that precede a declaration. They hold until ActEndDeclaration resets them.
// That a keyword was written is kept apart from the flag, because the PUBLIC bit may already be
// set by the statement's defaults.
void ActDeclKeyword(CompileContext& ctx) {  // 86
    DeclarationState& d = D(ctx);
    switch (ProductionParameter(ctx)) {
        case TokStatic:
            d.flags |= kFlStatic;
            break;
        case TokPublic:
            if (AtModuleLevel(ctx) && ctx.module && (ctx.module->state_flags & kModNoPublic)) {
                ReportPlain(kCompilePublicNotAllowed, ctx);
                break;
            }
            d.flags |= kFlPublic;
            d.publicWritten = true;
            break;
        case TokPrivate:
            d.flags &= static_cast<std::uint8_t>(~kFlPublic);
            d.privateWritten = true;
            break;
        default:
            break;
    }
}

// The list is declared only now, at the end of the statement, and before the reset, since
// DeclareVariable reads the keyword flags that the reset takes away.
void ActEndDeclaration(CompileContext& ctx) {  // 69
    if (ctx.module != nullptr && ctx.actionValue != nullptr) DeclareList(ctx.actionValue, ctx);
    DeclarationState& d = D(ctx);
    d.flags = d.statementFlags;
    d.publicWritten = d.privateWritten = false;
}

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
        Report(kCompileIllegalVisibilityScope, name, ctx);
        flags &= static_cast<std::uint8_t>(~kFlPublic);
    }
    const std::uint16_t rec =
        NewSymbol(sym::kConstantSize, kSymConstant, flags, name, hash, DeclarationTable(ctx), ctx);
    const std::uint8_t wanted = HasSuffix(id) ? SuffixDataType(id->suffixOrLine) : kDtAny;
    ValueSlot v = MakeEmptySlot();
    ModuleBlock& s = Sym(ctx);
    // EvaluateConstantNode refuses string literals, so they are handled here: the slot of a text
    // constant holds the offset of its text in the name pool.
    if (expr != nullptr && expr->kind == Node_SCONST) {
        // Literal text goes straight into the pool.
        std::string text = UnquoteStringLiteral(NodeText(*expr, ctx.pool));
        std::uint16_t off = 0;
        InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off,
                   ctx.module->names);
        v.setTypeWord(VtString);
        v.v.bits = off;
        if (wanted != kDtAny && wanted != kDtString) {
            Report(kCompileIllegalConstantExpression, name, ctx);
            return;
        }
    } else if (EvaluateConstantNode(expr, v, wanted, ctx) != 0) {
        Report(kCompileIllegalConstantExpression, name, ctx);
        return;
    }
    // The slot is stored field by field in 16 bytes: the value in the first 8, aux at 8, type at
    // 10, flags at 11 and extra at 12. ReadConstant takes them back from the same offsets, so the
    // two must change together.
    const std::uint32_t at = rec + sym::kConstValue;
    s.set_u32(at, static_cast<std::uint32_t>(v.v.bits));
    s.set_u32(at + 4, static_cast<std::uint32_t>(v.v.bits >> 32));
    s.set_u16(at + 8, v.aux);
    s.set_u8(at + 10, v.type);
    s.set_u8(at + 11, v.flags);
    s.set_u32(at + 12, v.extra);
    s.set_u16(rec + sym::kTypeWord, DataTypeOfValueType(v.type));
}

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
    // A symbol that is no variable gets type word 0, fails both tests below and is reported like
    // an array of fixed size.
    const std::uint16_t tw =
        SymbolKind(m, rec) == kSymVariable ? m.symbols.u16(rec + sym::kTypeWord) : 0;
    const std::uint8_t flags = SymbolFlags(m, rec);
    // DeclareArrayBounds sets kFlDeclared on arrays without bounds but not on parameters, which is
    // why an array parameter is accepted by its storage class instead.
    const bool dynamic = (tw & kTwArray) && (flags & kFlDeclared);
    const bool parameter = (tw & kTwArray) && (flags & kFlStorageMask) == kStoreParameter;
    if (!dynamic && !parameter) {
        ReportText(kCompileIllegalRedim, upper, kSeverityError, ctx);
        return;
    }
    if (ParseNode* typeNode = NextSibling(ref)) {
        // ParseTypeClause takes name and suffix from an IDDCL node only, so a copy of the
        // reference is dressed up as one. The array shape passed with it sets the array bit,
        // without which the comparison with the declared type would fail.
        ParseNode name = *id;
        name.kind = Node_IDDCL;
        name.value = SymbolName(m, rec);
        name.suffixOrLine = static_cast<std::uint16_t>(suffix);
        const TypeRecord t = TypeOfParts(name, Node_ArrayDecl, typeNode, false, ctx);
        // The by-value bit tells how a parameter is passed and is masked out. The second word
        // counts just for named types and fixed strings, so a fixed length of 10 does not match
        // one of 20.
        if ((t.typeWord & ~kTwByValue) != (tw & ~kTwByValue) ||
            ((tw & (kTwNamedMask | kTwFixed)) && t.second != m.symbols.u16(rec + sym::kSecondWord)))
            ReportText(kCompileTypeMismatchOn, upper, kSeverityError, ctx);
    }
    node->value = rec;
}

void ActEventId(CompileContext& ctx) {  // 16
    if (ctx.module != nullptr && ctx.actionValue != nullptr)
        InternDeclaredName(ctx.actionValue, ctx);
}

}  // namespace merok::script
