/*
 * Turns the names, type clauses, bounds and constant expressions of parsed declarations into
 * symbol records, storage offsets and values, and finds declared names again. A variable passes
 * CheckNewName, ParseTypeClause, DeclareArrayBounds and ReserveVariableSpace in that order, with
 * its record created before the bounds. The scope flags and the current and declaring records in
 * the compile context choose the table and the running size, so they must be set before these
 * calls. Lookups try the module's own tables first and the USE graph last. StartDeclarations
 * resets the shared state for a new run.
 */
#include "script/compiler/declarations.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/compiler/class_members.h"
#include "script/compiler/compile_context.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/numeric_constants.h"
#include "script/compiler/parse_tree.h"
#include "script/compiler/scanner.h"
#include "script/compiler/tokens.h"
#include "script/core/host_class_layout.h"
#include "script/core/linker.h"
#include "script/core/script_error.h"
#include "script/core/use_graph.h"

namespace merok::script {

namespace {

ModuleBlock& Sym(CompileContext& ctx) {
    return ctx.module->symbols;
}

std::uint16_t Intern(std::string_view text, std::uint16_t* hash, CompileContext& ctx) {
    return InternNameUpper(text, hash, ctx.module->names);
}

}  // namespace

void ReportText(std::uint16_t id, std::string_view text, int severity, CompileContext& ctx) {
    // The view need not end in a null character, and ReportCompileError takes a C string, so the
    // text is copied first.
    std::string arg(text);
    ReportCompileError(id, arg.c_str(), severity, ctx);
}

void ReportNamed(std::uint16_t id, std::uint16_t nameOffset, int severity, CompileContext& ctx) {
    ReportText(id, ctx.module ? NameAt(ctx.module->names, nameOffset) : std::string_view(),
               severity, ctx);
}

void StartDeclarations(CompileContext& ctx) {
    DeclarationState& d = ctx.decls;
    // The evaluator is installed from outside and has to outlive the reset, so it is moved out and
    // back in.
    ConstantEvaluator keep = std::move(d.evaluate);
    d = DeclarationState{};
    d.evaluate = std::move(keep);
    // kDtNoResult marks an entry without a default type; DefaultTypeOfName passes over such
    // entries.
    d.deftype.fill(kDtNoResult);
    if (ctx.module == nullptr) return;
    // Interning these names once lets the declaration actions compare a declared name with them by
    // pool offset instead of by text. It needs the module's pool, hence the return above.
    d.nameNew = Intern("NEW", nullptr, ctx);
    d.nameDelete = Intern("DELETE", nullptr, ctx);
    d.nameInitialize = Intern("INITIALIZE", nullptr, ctx);
    d.nameTerminate = Intern("TERMINATE", nullptr, ctx);
    d.nameObject = Intern("OBJECT", nullptr, ctx);
}

// Suffix indexes 0 to 5 map to data types 1 to 6, so index 2 gives type 3. Anything else,
// including 7 for no suffix, gives kDtNoResult.
std::uint8_t SuffixDataType(int suffixIndex) {
    return suffixIndex >= 0 && suffixIndex <= 5 ? static_cast<std::uint8_t>(suffixIndex + 1)
                                                : kDtNoResult;
}

// The entry for all names wins over the one for the first letter, and a name without either is a
// Variant. COUNT, for example, looks at letter entry 2, for C.
std::uint8_t DefaultTypeOfName(std::uint16_t nameOffset, CompileContext& ctx) {
    const DeclarationState& d = ctx.decls;
    if (d.deftype[kDeftypeAll] != kDtNoResult) return d.deftype[kDeftypeAll];
    std::string_view name = NameAt(ctx.module->names, nameOffset);
    if (!name.empty()) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z' && d.deftype[static_cast<std::size_t>(c - 'A')] != kDtNoResult)
            return d.deftype[static_cast<std::size_t>(c - 'A')];
    }
    return kDtVariant;
}

// Answers the length of the name without its type suffix and sets suffix to the suffix's index, or
// to 7 if there is none. A text of 6 characters that ends in a suffix gives 5. A name that is too
// long is reported and cut to the limit.
std::uint16_t ScanNameLength(std::string_view text, int& suffix, CompileContext& ctx) {
    suffix = text.empty() ? 7 : SuffixIndex(text.back());
    std::size_t n = text.size() - (suffix != 7 ? 1 : 0);
    if (n > kMaxNameLength) {
        ReportText(kCompileNameTooLong, text.substr(0, n), kSeverityError, ctx);
        n = kMaxNameLength;
    }
    return static_cast<std::uint16_t>(n);
}

namespace {

// The children of an item stand in a fixed order: name, shape, type. The type can be reached only
// through the shape node, which is why TypeOfParts puts one in even for a name outside a
// declaration item.
ParseNode* ShapeOf(ParseNode* item) {
    return item ? NextSibling(FirstChild(item)) : nullptr;
}
ParseNode* TypeNodeOf(ParseNode* item) {
    ParseNode* shape = ShapeOf(item);
    return shape ? NextSibling(shape) : nullptr;
}

std::uint8_t KeywordDataType(int kind) {
    switch (kind) {
        case Node_VVVAny:
            return kDtAny;
        case Node_VVVCurrency:
            return kDtCurrency;
        case Node_VVVDouble:
            return kDtDouble;
        case Node_VVVInteger:
            return kDtInteger;
        case Node_VVVLong:
            return kDtLong;
        case Node_VVVSingle:
            return kDtSingle;
        case Node_VVVString:
        case Node_VVVFixedStr:
            return kDtString;
        default:
            return kDtVariant;
    }
}

}  // namespace

// Fills type from the item's clause and answers the size of one element. The type comes from a
// named type, a keyword or, without a clause, from the suffix, the DEFtype default or Variant, in
// that order. A suffix next to a clause is an error, and the clause wins.
std::uint16_t ParseTypeClause(ParseNode* item, TypeRecord& type, bool takeDefault,
                              CompileContext& ctx) {
    ParseNode* id = FirstChild(item);
    type = TypeRecord{};
    if (id != nullptr && id->kind == Node_IDDCL) {
        type.nameOffset = static_cast<std::uint16_t>(id->value);
        type.suffix = id->suffixOrLine;
    }
    const std::uint8_t suffixType = SuffixDataType(type.suffix);
    ParseNode* tn = TypeNodeOf(item);
    std::uint16_t size = 0;
    if (tn != nullptr && tn->kind == Node_CORTNAME) {
        if (suffixType != kDtNoResult)
            ReportNamed(kCompileIllegalSuffix, type.nameOffset, kSeverityError, ctx);
        const std::uint16_t cls = static_cast<std::uint16_t>(tn->value);
        std::uint16_t flags = 0;
        // A type name without a symbol keeps the named data type, but gets no kind flag and a size
        // of 0.
        if (cls != 0) {
            switch (SymbolKind(*ctx.module, cls)) {
                case kSymType:
                    flags = kTwType;
                    // A TYPE variable holds its members itself, so it takes the whole instance
                    // size, while a class variable takes 4 bytes.
                    size = Sym(ctx).u16(cls + sym::kInstanceSize);
                    break;
                case kSymClass:
                    flags = kTwClass;
                    size = 4;
                    break;
                case kSymHostClass:
                    flags = kTwHostClass;
                    size = 4;
                    break;
                default:
                    break;
            }
        }
        type.typeWord = static_cast<std::uint16_t>(flags | kDtNamed);
        type.second = cls;
    } else if (tn != nullptr && tn->kind >= Node_VVVAny && tn->kind <= Node_VVVZZZVariant) {
        if (suffixType != kDtNoResult)
            ReportNamed(kCompileSuffixAndDataType, type.nameOffset, kSeverityError, ctx);
        std::uint8_t dt = KeywordDataType(tn->kind);
        type.typeWord = dt;
        size = ScalarSize(dt);
        if (tn->kind == Node_VVVFixedStr) {
            std::int16_t len = 0;
            // A length that is not a constant from 1 to 32767 is reported and replaced by 1, so
            // that the variable still has a usable type and size.
            if (ConstantIntegerValue(FirstChild(tn), len, ctx) != 0 || len < 1) {
                ReportNamed(kCompileIllegalStringLength, type.nameOffset, kSeverityError, ctx);
                len = 1;
            }
            type.typeWord |= kTwFixed;
            type.second = static_cast<std::uint16_t>(len);
            size = type.second;
        }
    } else {
        // REDIM passes false for takeDefault: there an untyped name without a suffix counts as
        // Variant, not as the DEFtype of its first letter.
        std::uint8_t dt = suffixType != kDtNoResult ? suffixType
                          : takeDefault && type.nameOffset != kNoName
                              ? DefaultTypeOfName(type.nameOffset, ctx)
                              : kDtVariant;
        type.typeWord = dt;
        size = ScalarSize(dt);
    }
    // The shape bits are added last because each branch above assigns the type word afresh. The
    // size stays that of one element; DeclareVariable multiplies it for arrays.
    ParseNode* shape = ShapeOf(item);
    if (shape != nullptr) {
        if (shape->kind == Node_ArrayDecl) type.typeWord |= kTwArray;
        if (shape->kind == Node_ListDecl) type.typeWord |= kTwList;
    }
    return size;
}

std::uint8_t StorageClassOfScope(const CompileContext& ctx) {
    // A STATIC variable of a procedure counts as module storage, in line with
    // ReserveVariableSpace, which places it in the module's data.
    if (ctx.scopeFlags & kScopeProcedure)
        return (ctx.decls.flags & kFlStatic) ? kStoreModule : kStoreLocal;
    return (ctx.scopeFlags & (kScopeClass | kScopeType)) ? kStoreMember : kStoreModule;
}

// Answers the offset of the reserved space. A failure also answers 0, which is a valid offset for
// a first variable, so callers have to test error: 80 for module data or a frame, 191 for an
// instance.
std::uint16_t ReserveVariableSpace(std::uint32_t size, bool align, std::uint16_t& error,
                                   CompileContext& ctx) {
    error = 0;
    DeclarationState& d = ctx.decls;
    const bool inProcedure = (ctx.scopeFlags & kScopeProcedure) != 0;
    const bool member = !inProcedure && (ctx.scopeFlags & (kScopeClass | kScopeType)) != 0;
    // Sizes up to 2 are rounded to even offsets and larger ones to multiples of 4: from offset 5,
    // a 2-byte variable goes to 6 and a 4-byte one to 8.
    auto aligned = [&](std::uint32_t at) {
        if (!align) return at;
        return size <= 2 ? (at + 1) & ~1u : (at + 3) & ~3u;
    };
    if ((!inProcedure && !member) || (inProcedure && (d.flags & kFlStatic))) {
        // The limit is tested before the call because the size is cut to 16 bits there, and a
        // larger one would arrive as a small number.
        const std::uint32_t at = aligned(ctx.module->data.used);
        if (at + size > kMaxBlockSize) {
            error = 80;
            return 0;
        }
        return ReserveDataSpace(static_cast<std::uint16_t>(size), align, *ctx.module);
    }
    // Frame of the procedure, or instance of the TYPE or CLASS: a running size.
    const std::uint32_t field =
        inProcedure ? d.declaring + sym::kLocalSize : d.current + sym::kInstanceSize;
    // With 6 bytes in use, an aligned 4-byte variable goes to 8, and 12 becomes the new running
    // size.
    const std::uint32_t at = aligned(Sym(ctx).u16(field));
    const std::uint32_t end = at + size;
    // Both limits keep the end within the 16-bit field it is written to; instances are held to the
    // signed half of that range.
    if (member ? end > 32767 : end > 65535) {
        error = member ? 191 : 80;
        return 0;
    }
    Sym(ctx).set_u16(field, static_cast<std::uint16_t>(end));
    return static_cast<std::uint16_t>(at);
}

// Accepts an integer literal or the plain name of a constant, and a Long only if it fits 16 bits:
// 32767 passes, 40000 does not. On -1 the value is left as it was.
int ConstantIntegerValue(ParseNode* expr, std::int16_t& value, CompileContext& ctx) {
    if (expr == nullptr) return -1;
    ValueSlot v = MakeEmptySlot();
    if (expr->kind == Node_NCONST && expr->firstChild == nullptr &&
        expr->value == TokIntegerconst) {
        if (EvaluateConstantNode(expr, v, kDtAny, ctx) != 0) return -1;
    } else if (expr->kind == Node_IDEXPR || expr->kind == Node_REF) {
        ParseNode* id = expr->kind == Node_REF ? FirstChild(expr) : expr;
        // Anything after the name, such as arguments, makes it more than a plain constant.
        if (id == nullptr || id->kind != Node_IDEXPR || NextSibling(id) != nullptr) return -1;
        if (EvaluateConstantNode(id, v, kDtAny, ctx) != 0) return -1;
    } else {
        return -1;
    }
    if (v.type == VtInteger) {
        value = v.v.i16;
        return 0;
    }
    if (v.type == VtLong && v.v.i32 >= -32768 && v.v.i32 <= 32767) {
        value = static_cast<std::int16_t>(v.v.i32);
        return 0;
    }
    return -1;
}

namespace {

// A constant symbol's value slot back from its record.
ValueSlot ReadConstant(const ScriptModule& m, std::uint16_t rec) {
    // The offsets mirror those ActConstant writes; the 64-bit value is put together from two
    // 32-bit halves, low half first.
    ValueSlot v = MakeEmptySlot();
    const std::uint32_t at = rec + sym::kConstValue;
    v.v.bits = static_cast<std::uint64_t>(m.symbols.u32(at)) |
               static_cast<std::uint64_t>(m.symbols.u32(at + 4)) << 32;
    v.aux = m.symbols.u16(at + 8);
    v.type = m.symbols.u8(at + 10);
    v.flags = m.symbols.u8(at + 11);
    v.extra = m.symbols.u32(at + 12);
    return v;
}

// Until the code generator installs the evaluator that runs code: literals, named constants,
// parentheses and negation.
int FoldLiteral(ParseNode* e, ValueSlot& out, CompileContext& ctx) {
    if (e == nullptr) return -1;
    switch (e->kind) {
        case Node_NCONST:
            return NumericConstantValue(*e, out) ? 0 : -1;
        case Node_OP_PAREN:
            return FoldLiteral(FirstChild(e), out, ctx);
        case Node_OP_UMINUS: {
            if (FoldLiteral(FirstChild(e), out, ctx) != 0) return -1;
            switch (out.type) {
                case VtInteger:
                    // 32768 does not fit an Integer, so negating the smallest Integer widens to
                    // Long. The smallest Long widens to Double below for the same reason.
                    if (out.v.i16 == -32768)
                        out.setLong(32768);
                    else
                        out.setInteger(static_cast<std::int16_t>(-out.v.i16));
                    return 0;
                case VtLong:
                    if (out.v.i32 == INT32_MIN)
                        out.setDouble(2147483648.0);
                    else
                        out.setLong(-out.v.i32);
                    return 0;
                case VtSingle:
                    out.setSingle(-out.v.f32);
                    return 0;
                case VtDouble:
                    out.setDouble(-out.v.f64);
                    return 0;
                case VtCurrency:
                    // Currency has no wider type to go to here, so the fold gives up and
                    // EvaluateConstantNode turns to the installed evaluator.
                    if (out.v.cy == INT64_MIN) return -1;
                    out.setCurrency(-out.v.cy);
                    return 0;
                default:
                    return -1;
            }
        }
        case Node_REF:
            return NextSibling(FirstChild(e)) ? -1 : FoldLiteral(FirstChild(e), out, ctx);
        case Node_IDEXPR: {
            std::string upper(NodeText(*e, ctx.pool));
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            // Symbols refer to names by pool offset, so a name missing from the pool cannot belong
            // to a constant of this module.
            const std::uint16_t name = FindName(upper, ctx.module->names);
            if (name == kNoName) return -1;
            const std::uint16_t hash = HashName(upper);
            // The table of the current declaration comes first, so a procedure's own constant wins
            // over a module constant of the same name.
            for (TableRef t : {DeclarationTable(ctx), TableRef::Module(0)}) {
                std::uint16_t rec = FindSymbol(*ctx.module, hash, name, t);
                if (rec && SymbolKind(*ctx.module, rec) == kSymConstant) {
                    out = ReadConstant(*ctx.module, rec);
                    if (out.type == VtString)
                        return -1;  // text constants need the run time's strings
                    return 0;
                }
            }
            return -1;
        }
        default:
            return -1;
    }
}

}  // namespace

// Answers 0 with the value in out, or a nonzero code. Folding is tried first and is enough if the
// type fits; an Integer literal where a Long is wanted goes on to the evaluator, which gets the
// whole expression again. Without an evaluator the answer is then -1.
int EvaluateConstantNode(ParseNode* expr, ValueSlot& out, std::uint8_t wanted,
                         CompileContext& ctx) {
    out = MakeEmptySlot();
    if (expr != nullptr && expr->kind == Node_SCONST) return -1;  // the caller interns literal text
    const int literal = FoldLiteral(expr, out, ctx);
    if (literal == 0 && (wanted == kDtAny || DataTypeOfValueType(out.type) == wanted)) return 0;
    if (expr != nullptr && expr->kind == Node_NCONST && wanted == kDtAny)
        return literal;  // nothing to run
    // Operators, built-ins and conversions belong to the evaluator that runs code.
    out = MakeEmptySlot();
    return ctx.decls.evaluate ? ctx.decls.evaluate(expr, out, wanted, ctx) : -1;
}

// Where lookups of plain names begin: the locals of the procedure being declared, or else module
// table 0. Members of a class are left to the class chain search.
TableRef CurrentScopeTable(CompileContext& ctx) {
    if ((ctx.scopeFlags & kScopeProcedure) && ctx.decls.declaring)
        return TableRef::InBlock(
            static_cast<std::uint16_t>(ctx.decls.declaring + sym::kLocalTable));
    return TableRef::Module(0);
}

// Where a new name is entered. The procedure is tested before the class, because both scope flags
// can be set in a method, and its variables belong to the method's locals and not to the members.
TableRef DeclarationTable(CompileContext& ctx) {
    if ((ctx.scopeFlags & kScopeProcedure) && ctx.decls.declaring) return CurrentScopeTable(ctx);
    if ((ctx.scopeFlags & (kScopeClass | kScopeType)) && ctx.decls.current)
        return TableRef::InBlock(static_cast<std::uint16_t>(ctx.decls.current + sym::kMemberTable));
    return TableRef::Module(0);
}

// The search goes by the name's text, so the hash is not needed. A member found in another module
// answers 0, because a record offset has a meaning only within its own module's symbols.
std::uint16_t FindMemberInClassChain(std::uint16_t cls, std::uint16_t nameOffset, std::uint16_t,
                                     CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    const ClassSymbol hit = FindClassMember(cls, NameAt(m.names, nameOffset), true, m);
    return hit.module == &m ? hit.symbol : 0;
}

namespace {

// The symbol for a name in this module's own tables (the scope's, the class chain's, the
// module's), or 0.
// Inline in both callers: every name the code generator resolves passes here.
[[gnu::always_inline]] inline std::uint16_t FindInOwnTables(std::string_view name,
                                                            std::uint16_t hash, std::uint16_t off,
                                                            bool typeName, bool& inScope,
                                                            CompileContext& ctx) {
    // Types live in tables 2 and 3 and are searched apart from other names. For those the order is
    // the scope's table, the class chain, module table 0 and table 1, so a nearer declaration
    // hides a farther one. inScope becomes true just for a hit in the scope's table.
    inScope = false;
    ScriptModule& m = *ctx.module;
    const bool classScope = (ctx.scopeFlags & kScopeClass) && ctx.decls.current;
    // A name missing from this module's pool may still be a member that the class inherits
    // from a class of another module, or a PUBLIC name of another module.
    if (off == kNoName) {
        if (!typeName && classScope && ctx.scopeFlags != kScopeModule) {
            const ClassSymbol hit = FindClassMember(ctx.decls.current, name, true, m);
            if (hit.module == &m) return hit.symbol;
        }
    } else if (typeName) {
        if (std::uint16_t r = FindSymbol(m, hash, off, TableRef::Module(2))) return r;
        if (std::uint16_t r = FindSymbol(m, hash, off, TableRef::Module(3))) return r;
    } else {
        TableRef scope = CurrentScopeTable(ctx);
        if (std::uint16_t r = FindSymbol(m, hash, off, scope)) {
            inScope = true;
            return r;
        }
        if (ctx.scopeFlags != kScopeModule) {
            if (classScope)
                if (std::uint16_t r = FindMemberInClassChain(ctx.decls.current, off, hash, ctx))
                    return r;
            // If the scope's table was table 0 itself, it has just been searched and is not asked
            // twice.
            if (scope.module_table != 0)
                if (std::uint16_t r = FindSymbol(m, hash, off, TableRef::Module(0))) return r;
        }
        if (std::uint16_t r = FindSymbol(m, hash, off, TableRef::Module(1))) return r;
    }
    return 0;
}

// Not declared here: a PUBLIC name of the USE graph or of a visible module, made known in
// this module by the linker.
std::uint16_t FindInUseGraph(std::string_view name, bool typeName, CompileContext& ctx) {
    const std::uint16_t flags = static_cast<std::uint16_t>(
        kSearchUses | kSearchVisible | kSearchMakeKnown | (typeName ? kSearchTypes : 0));
    return FindNameInUseGraph(name, flags, *ctx.module, MakeKnownByLinker);
}

}  // namespace

// Resolves a name from this module's tables and then from the USE graph. The name has to be in
// upper case, as the pool holds it, and its hash is worked out once for the pool and the symbol
// tables. 0 means that it is not declared anywhere in reach.
std::uint16_t FindDeclaredName(std::string_view name, bool typeName, bool& inScope,
                               CompileContext& ctx) {
    const std::uint16_t hash = HashName(name);
    const std::uint16_t off = FindHashedName(name, hash, ctx.module->names);
    if (std::uint16_t r = FindInOwnTables(name, hash, off, typeName, inScope, ctx)) return r;
    return FindInUseGraph(name, typeName, ctx);
}

namespace {

// A name at a statement's start is looked up again at every statement: while the chains, the
// scope and the procedure being declared stay the same, the record found last time is the one
// the tables would answer. Outside a class only, where no class chain is asked.
bool SameName(const char* kept, std::string_view name) {
    // The caller has compared the lengths already, so the loop stays within the characters that
    // were copied into the slot.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (kept[i] != name[i]) return false;
    return true;
}

std::uint16_t CachedOwnName(std::string_view upperName, CompileContext& ctx) {
    const ScriptModule& m = *ctx.module;
    const std::size_t n = upperName.size();
    bool inScope = false;
    // An empty name has no first character to pick a slot by, and a long one does not fit the
    // slot's text, so both go straight to the tables.
    if (n == 0 || n > kMaxIdentifierLength) {
        const std::uint16_t hash = HashName(upperName);
        return FindInOwnTables(upperName, hash, FindHashedName(upperName, hash, m.names), false,
                               inScope, ctx);
    }
    const auto first = static_cast<unsigned char>(upperName[0]);
    const auto last = static_cast<unsigned char>(upperName[n - 1]);
    // Length, first and last character choose one of 16 slots. PRINT gives 5 * 7 + 80 * 3 + 84 =
    // 359, and its low four bits are 7. Names that share a slot replace each other, which costs
    // time but no correctness, as the text is compared below.
    CallableAnswer& slot = ctx.decls.callables[(n * 7u + first * 3u + last) & 15u];
    if (slot.length == n && slot.module == &m && SameName(slot.name.data(), upperName)) {
        // The text matches, so hash and pool offset still hold; the record holds only if no chain
        // was cleared, no symbol whose name falls into the same counter was added, and scope and
        // procedure are the same. A kept 0 is a valid answer too and goes stale once the name is
        // declared.
        if (slot.links == m.symbol_links && slot.named == m.name_links[slot.nameOffset % 16u] &&
            slot.scopeFlags == ctx.scopeFlags && slot.declaring == ctx.decls.declaring)
            return slot.record;
    } else {
        // A name's place in the pool never changes while the module compiles.
        slot.hash = HashName(upperName);
        slot.nameOffset = FindHashedName(upperName, slot.hash, m.names);
        if (slot.nameOffset == kNoName) {
            // The name may enter the pool later, so nothing is kept: length 0 matches no name that
            // gets this far.
            slot.length = 0;
            return FindInOwnTables(upperName, slot.hash, kNoName, false, inScope, ctx);
        }
        slot.module = &m;
        slot.length = static_cast<std::uint8_t>(n);
        std::copy(upperName.begin(), upperName.end(), slot.name.begin());
    }
    slot.record = FindInOwnTables(upperName, slot.hash, slot.nameOffset, false, inScope, ctx);
    slot.links = m.symbol_links;
    slot.named = m.name_links[slot.nameOffset % 16u];
    slot.scopeFlags = ctx.scopeFlags;
    slot.declaring = ctx.decls.declaring;
    return slot.record;
}

}  // namespace

// Tells what kind of symbol a name stands for, with the result type for external procedures and
// host methods. An empty answer means that there is no module, no class to ask or no such name.
CallableSymbol LookupCallable(std::string_view upperName, NameScope scope, CompileContext& ctx) {
    if (ctx.module == nullptr) return {};
    std::uint16_t rec = 0;
    if (scope == NameScope::DefaultClass) {
        // After '.': a member of the member context's class, or of the session's default class.
        std::uint16_t cls = ctx.memberClass;
        if (ctx.memberOfDefault)
            cls = ctx.session ? ctx.session->DefaultClassSymbol(*ctx.module) : 0;
        if (cls == 0) return {};
        const ClassSymbol hit = FindClassMember(cls, upperName, true, *ctx.module);
        // The kind is read from this module's symbols below, so a record that belongs to another
        // module cannot be used.
        if (hit.module != ctx.module) return {};
        rec = hit.symbol;
    } else if (scope == NameScope::Current && !(ctx.scopeFlags & kScopeClass)) {
        rec = CachedOwnName(upperName, ctx);
        // The cache covers this module's own tables alone, so a 0 from it still leaves the USE
        // graph to be asked.
        if (rec == 0) rec = FindInUseGraph(upperName, false, ctx);
    } else {
        bool inScope = false;
        rec = FindDeclaredName(upperName, false, inScope, ctx);
    }
    if (rec == 0) return {};
    const std::uint8_t kind = SymbolKind(*ctx.module, rec);
    CallableSymbol out;
    out.kind = kind;
    if (kind == kSymExternal || kind == kSymHostMethod)
        out.result_type = ctx.module->symbols.u16(rec + sym::kTypeWord);
    return out;
}

// Answers 0 for a usable name, 6 if it is already declared here and 136 if a PUBLIC name clashes
// with one in reach through the USE graph; reporting is left to the caller. Types and other names
// are tested against separate tables, so a TYPE and a variable may share a name.
std::uint16_t CheckNewName(std::uint16_t nameOffset, std::uint16_t hash, bool typeName,
                           bool isPublic, CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    if (typeName) {
        if (FindSymbol(m, hash, nameOffset, TableRef::Module(2))) return 6;
        if (FindSymbol(m, hash, nameOffset, TableRef::Module(3))) return 6;
    } else {
        if (FindSymbol(m, hash, nameOffset, DeclarationTable(ctx))) return 6;
        if (FindSymbol(m, hash, nameOffset, TableRef::Module(1))) return 6;
    }
    if (isPublic) {
        std::string_view name = NameAt(m.names, nameOffset);
        // Unlike FindInUseGraph, this search does not ask for the name to be made known here,
        // since a mere test must not add symbols to the module.
        if (FindNameInUseGraph(name,
                               static_cast<std::uint16_t>(kSearchUses | kSearchVisible |
                                                          (typeName ? kSearchTypes : 0)),
                               m))
            return 136;
    }
    return 0;
}

// Writes each parameter's position into its storage field and answers the next free one: three
// parameters starting at 1 get 1, 2 and 3, and the answer is 4.
int NumberParameters(std::uint16_t procedure, int first, CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    int number = first;
    ForEachParameter(m, procedure, [&](std::uint16_t rec) {
        m.symbols.set_u16(rec + sym::kStorage, static_cast<std::uint16_t>(number++));
    });
    return number;
}

// Attaches a descriptor to the variable and works out the number of elements. It answers 0, 22 for
// bad bounds, 29 for more than 8 dimensions or 96 for too many elements. A count of 0 along with
// the answer 0 means that no bounds were stored.
std::uint16_t DeclareArrayBounds(ParseNode* shape, std::uint16_t variable, bool deferred,
                                 std::uint32_t& count, CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    count = 0;
    std::vector<ParseNode*> dims;
    for (ParseNode* b = shape ? shape->firstChild : nullptr; b; b = b->next)
        if (b->kind == Node_RangeExpr) dims.push_back(b);
    if (dims.size() > 8) return 29;
    const bool bounds = !dims.empty() && !deferred;
    const std::uint16_t n = bounds ? static_cast<std::uint16_t>(dims.size()) : 0;
    // The descriptor takes 8 bytes and 4 more for each dimension, so two dimensions need 16.
    const std::uint16_t desc = ReserveSymbolSpace(static_cast<std::uint16_t>((n + 2) * 4), m);
    m.symbols.set_u8(desc, kSymArrayDescriptor);
    m.symbols.set_u8(desc + sym::kDimensions, static_cast<std::uint8_t>(n));
    m.symbols.set_u16(variable + sym::kArrayDescriptorRef, desc);
    if (!bounds) {
        const std::uint8_t storage = SymbolFlags(m, variable) & kFlStorageMask;
        // This flag is what marks an array as dynamic for ActRedimItem and DeclareVariable.
        // Parameters go without it, as they are told by their storage class.
        if (storage != kStoreParameter)
            m.symbols.set_u8(variable + 1u,
                             static_cast<std::uint8_t>(SymbolFlags(m, variable) | kFlDeclared));
        return 0;
    }
    const std::int32_t base = (ctx.decls.options & kOptBase1) ? 1 : 0;
    // Element counts and their product in 64 bits: neither may wrap.
    std::uint64_t product = 1;
    bool tooLarge = false;
    for (std::size_t i = 0; i < dims.size(); ++i) {
        ParseNode* first = FirstChild(dims[i]);
        ParseNode* second = NextSibling(first);
        ValueSlot lo = MakeEmptySlot(), hi = MakeEmptySlot();
        // A single expression is the upper bound, and the lower one comes from the base option.
        // With base 0 a bound of 9 gives 10 elements, and with base 1 it gives 9.
        std::int64_t lower = base, upper = 0;
        auto value = [&](ParseNode* e, ValueSlot& v, std::int64_t& out) {
            if (EvaluateConstantNode(e, v, kDtAny, ctx) != 0) return false;
            if (v.type == VtInteger)
                out = v.v.i16;
            else if (v.type == VtLong)
                out = v.v.i32;
            else
                return false;
            // Bounds are stored in 16 bits, so a Long constant outside that range is refused like
            // a wrong type.
            return out >= -32768 && out <= 32767;
        };
        if (second != nullptr) {
            if (!value(first, lo, lower) || !value(second, hi, upper)) return 22;
        } else if (!value(first, hi, upper)) {
            return 22;
        }
        if (upper < lower) return 22;
        // The range from -32768 to 32767 has 65536 elements, one more than the 16-bit field below
        // can hold; tooLarge remembers this while the other dimensions are still checked.
        const std::uint64_t elements = static_cast<std::uint64_t>(upper - lower + 1);
        if (elements > 65535) tooLarge = true;
        product *= elements;
        const std::uint32_t at = desc + sym::kBounds + 4u * static_cast<std::uint32_t>(i);
        m.symbols.set_u16(at, static_cast<std::uint16_t>(static_cast<std::int16_t>(lower)));
        m.symbols.set_u16(at + 2, static_cast<std::uint16_t>(elements));
    }
    if (tooLarge || product >= 65536) return 96;
    count = static_cast<std::uint32_t>(product);
    return 0;
}

// Answers a Sub without parameters under this name in the current declaration table. A matching
// record is taken over and loses its forward flag, and a missing one is created. Another kind of
// symbol, or a Sub with parameters, is reported and answers 0.
std::uint16_t DeclareForwardSub(std::uint16_t nameOffset, std::uint16_t hash, CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    TableRef table = DeclarationTable(ctx);
    if (std::uint16_t rec = FindSymbol(m, hash, nameOffset, table)) {
        if (SymbolKind(m, rec) != kSymSub) {
            ReportNamed(kCompileForwardKind, nameOffset, kSeverityError, ctx);
            return 0;
        }
        if (m.symbols.u16(rec + sym::kParamCount) != 0) {
            ReportNamed(kCompileForwardArgumentCount, nameOffset, kSeverityError, ctx);
            return 0;
        }
        m.symbols.set_u8(rec + 1u, static_cast<std::uint8_t>(SymbolFlags(m, rec) & ~kFlForward));
        return rec;
    }
    std::uint16_t rec = ReserveSymbolSpace(sym::kProcedureSize, m);
    AddSymbolRecord(m, rec, hash, kSymSub, 0x13, table);
    SetSymbolName(m, rec, nameOffset);
    m.symbols.set_u16(rec + sym::kTypeWord, kDtNoResult);
    m.symbols.set_u16(rec + sym::kOwnerClass, ctx.decls.current);
    return rec;
}

namespace {

// What has to agree between a method and the parent method it replaces: the types in order,
// without the parameter names.
struct Signature {
    std::vector<std::uint32_t> types;  // type word << 16 | second word, result first
    std::uint8_t kind = 0;
};

Signature SignatureOf(const ScriptModule& m, std::uint16_t proc) {
    Signature s;
    s.kind = SymbolKind(m, proc);
    s.types.push_back(static_cast<std::uint32_t>(m.symbols.u16(proc + sym::kTypeWord)) << 16 |
                      m.symbols.u16(proc + sym::kResultSecond));
    ForEachSymbol(m, TableRef::InBlock(proc + sym::kLocalTable), [&](std::uint16_t rec) {
        // Locals share the table with the parameters and are no part of the signature.
        if ((SymbolFlags(m, rec) & kFlStorageMask) != kStoreParameter) return;
        if (m.symbols.u16(rec + sym::kStorage) == 0xFFFF) return;
        std::uint16_t tw = m.symbols.u16(rec + sym::kTypeWord);
        // The second word is read just where DeclareVariable has stored a type symbol or a length;
        // elsewhere 0 stands in, so that it cannot make two equal types differ.
        std::uint16_t second =
            SymbolKind(m, rec) == kSymVariable && ((tw & kTwNamedMask) || (tw & kTwFixed))
                ? m.symbols.u16(rec + sym::kSecondWord)
                : 0;
        s.types.push_back(static_cast<std::uint32_t>(tw) << 16 | second);
    });
    return s;
}

}  // namespace

// Compares a method with the one of the same name in the parent chain. It answers 0 if there is
// none or both agree, 100 if one is a different kind of procedure and 99 if result or parameter
// types differ.
std::uint16_t CheckParentMethod(std::uint16_t procedure, CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    const std::uint16_t cls = ctx.decls.current;
    // The current record may also be a TYPE, which has no parent field to read.
    if (cls == 0 || SymbolKind(m, cls) != kSymClass) return 0;
    const std::uint16_t parent = m.symbols.u16(cls + sym::kParentClass);
    if (parent == 0) return 0;
    const std::uint16_t name = SymbolName(m, procedure);
    const std::uint16_t hash = HashName(NameAt(m.names, name));
    const std::uint16_t member = FindMemberInClassChain(parent, name, hash, ctx);
    if (member == 0) return 0;
    if (SymbolKind(m, member) != SymbolKind(m, procedure)) return 100;
    Signature a = SignatureOf(m, procedure), b = SignatureOf(m, member);
    return a.types == b.types ? 0 : 99;
}

// Puts the name's pool offset, hash and suffix index into the node, where NameOfId, HashOfId and
// HasSuffix read them. It therefore has to run on a name before an action declares it.
void InternIdentifier(ParseNode* node, CompileContext& ctx) {
    std::string text(NodeText(*node, ctx.pool));
    int suffix = 7;
    const std::uint16_t len = ScanNameLength(text, suffix, ctx);
    std::uint16_t hash = 0;
    node->value = InternNameUpper(std::string_view(text).substr(0, len), &hash, ctx.module->names);
    node->hashOrLine = hash;
    node->suffixOrLine = static_cast<std::uint16_t>(suffix);
}

void InternDeclaredName(ParseNode* node, CompileContext& ctx) {
    InternIdentifier(node, ctx);
    if (node->suffixOrLine != 7)
        ReportNamed(kCompileIllegalSuffix, static_cast<std::uint16_t>(node->value), kSeverityError,
                    ctx);
}

// Turns an item into a CONSTRUCTOR node. Arrays and lists keep their kind and answer false, and
// the error is reported only when NEW was actually written.
bool PrepareNewClause(ParseNode* item, bool isNew, CompileContext& ctx) {
    ParseNode* id = item->firstChild;
    ParseNode* shape = id != nullptr ? id->next : nullptr;
    if (shape != nullptr && (shape->kind == Node_ArrayDecl || shape->kind == Node_ListDecl)) {
        if (isNew)
            ReportNamed(kCompileNewOnContainer, static_cast<std::uint16_t>(id->value),
                        kSeverityError, ctx);
        return false;
    }
    item->kind = Node_CONSTRUCTOR;
    return true;
}

// Creates a variable of three value slots for a loop or alias. Its record gets no name and is not
// chained into a table, so no lookup can find it and the answered offset is the only way to it. 0
// means that there was no space.
std::uint16_t MakeIterationVariable(std::uint8_t kind, CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    std::uint16_t err = 0;
    const std::uint16_t at = ReserveVariableSpace(3 * sizeof(ValueSlot), true, err, ctx);
    if (err) {
        ReportCompileError(err, nullptr, kSeverityFatal, ctx);
        return 0;
    }
    const std::uint16_t size = kind == kSymAlias ? sym::kAliasSize : sym::kIterationSize;
    const std::uint16_t rec = ReserveSymbolSpace(size, m);
    m.symbols.set_u8(rec + sym::kKind, kind);
    m.symbols.set_u8(
        rec + sym::kFlags,
        static_cast<std::uint8_t>((ctx.decls.flags & ~kFlStorageMask) | StorageClassOfScope(ctx)));
    m.symbols.set_u16(rec + sym::kTypeWord, kDtVariant);
    m.symbols.set_u16(rec + sym::kStorage, at);
    return rec;
}

// The buckets follow the hash as the symbol chains do, so HasMemberName has to be given the same
// hash to look in the right one.
void AddMemberName(std::uint16_t nameOffset, std::uint16_t hash, CompileContext& ctx) {
    ctx.decls.memberNames[hash % kSymbolChains].push_back(nameOffset);
}

bool HasMemberName(std::uint16_t nameOffset, std::uint16_t hash, const CompileContext& ctx) {
    for (std::uint16_t n : ctx.decls.memberNames[hash % kSymbolChains])
        if (n == nameOffset) return true;
    return false;
}

void ClearMemberNames(CompileContext& ctx) {
    for (auto& bucket : ctx.decls.memberNames) bucket.clear();
}

// Unlinks the records of a table but leaves them in the symbol block. The count of symbol links
// goes up first, which makes the answers kept by CachedOwnName stale.
void ClearScopeHashChains(TableRef table, ScriptModule& module) {
    ++module.symbol_links;
    SymbolTableView t(module, table);
    for (int c = 0; c < kSymbolChains; ++c) {
        // Bounds the walk by the size of the symbol block, so that it ends even if a chain runs in
        // a circle.
        std::uint32_t steps = module.symbols.used / 8u + 1;
        for (std::uint16_t rec = t.head(c); rec && steps--;) {
            // The next record is read before the link is cleared, or the rest of the chain would
            // be lost.
            std::uint16_t next = SymbolHashNext(module, rec);
            module.symbols.set_u16(rec + 4u, 0);
            rec = next;
        }
        t.set_head(c, 0);
        t.set_tail(c, 0);
    }
}

void AddToScopeHashChain(TableRef table, std::uint16_t record, std::uint16_t hash,
                         ScriptModule& module) {
    SymbolTableView t(module, table);
    const int c = hash % kSymbolChains;
    // Makes an answer that CachedOwnName keeps for this name stale, including one that says the
    // name is not declared.
    ++module.name_links[SymbolName(module, record) % 16u];
    // The record becomes the last of its chain, so a link left from an earlier chain must not lead
    // on from it.
    module.symbols.set_u16(record + 4u, 0);
    if (t.head(c) == 0)
        t.set_head(c, record);
    else
        module.symbols.set_u16(t.tail(c) + 4u, record);
    t.set_tail(c, record);
}

// Takes off the delimiters and turns a doubled closing delimiter into one: {a}}b} gives a}b. Only
// the brace has a closing character of its own; other literals end with the character they start
// with. A text too short for two delimiters gives an empty string.
std::string UnquoteStringLiteral(std::string_view literal) {
    if (literal.size() < 2) return {};
    const char open = literal.front();
    const char close = open == '{' ? '}' : open == '|' ? '|' : open;
    std::string out;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        out += literal[i];
        // The length test keeps the final delimiter from being taken for the second half of a
        // pair.
        if (literal[i] == close && i + 2 < literal.size() && literal[i + 1] == close) ++i;
    }
    return out;
}

}  // namespace merok::script
