// The code of arrays, lists and FORALL: element references with their subscripts, whole
// containers as references, REDIM [PRESERVE], ERASE, FORALL with its alias, LISTTAG and
// ISELEMENT.
#include <vector>

#include "script/compiler/emitter.h"
#include "script/core/symbol_records.h"

namespace merok::script::codegen {
namespace {

// Emits the code for array and LIST elements, whole containers and the statements that work on
// them. Element has Subscripts push the subscript values first and then appends one opcode that
// consumes them, while ContainerReference chooses between an element and the whole container. Two
// facts live in the symbol table between statements: the number of dimensions, settled by the
// first subscripted reference or REDIM, and the alias bit, which is set while a FORALL body is
// compiled and cleared when the loop closes.
constexpr std::uint8_t kAliasInUse = 0x08;

// The items of an argument list (ArgList of ArgItems, or a chain of items).
std::vector<ParseNode*> Items(ParseNode* args) {
    std::vector<ParseNode*> out;
    if (args == nullptr || args->kind == Node_EmptyParens) return out;
    // An ArgList holds its items as children; otherwise args is itself the head of the chain. An
    // ArgItem is replaced by its first child, so an entry may be null and callers test for that
    // before using it.
    for (ParseNode* a = args->kind == Node_ArgList ? args->firstChild : args; a; a = a->next)
        out.push_back(a->kind == Node_ArgItem ? FirstChild(a) : a);
    return out;
}

}  // namespace

// Symbol 0 means no symbol and is refused before the symbol table is read, so ForAll can pass the
// result of a failed lookup straight in. A FORALL alias is not a container, as its kind differs
// from kSymVariable.
bool Emitter::IsContainer(std::uint16_t s) const {
    return s != 0 && SymbolKind(m_, s) == kSymVariable &&
           (TypeWordOf(s) & (kTwArray | kTwList)) != 0;
}

// Empty parentheses do not make an element: A() names the whole container just as A does.
bool Emitter::IsElementReference(ParseNode* ref) {
    ParseNode* args = RefArgs(ref);
    return args != nullptr && args->kind != Node_EmptyParens && IsContainer(RefSymbol(ref));
}

// Clears the container and by-value bits so that what remains can be compared with, or stored as,
// the type word of a FORALL alias.
std::uint16_t Emitter::ElementTypeWord(std::uint16_t s) const {
    return static_cast<std::uint16_t>(TypeWordOf(s) & ~(kTwArray | kTwList | kTwByValue));
}

// The dimension count an array's descriptor holds; a dynamic array or an array parameter
// takes the count of its first subscripted reference.
bool Emitter::SettleDimensions(std::uint16_t s, std::size_t count) {
    const std::uint16_t name = SymbolName(m_, s);
    // The limit comes first because the count is narrowed to a byte when it is stored below.
    if (count > kMaxArrayDimensions) {
        ErrorNamed(kCompileMaxDimensions, name);
        return false;
    }
    // For such a record the field holds the count itself, not the offset of a descriptor, so this
    // case must be handled before the descriptor is looked up. A stored zero accepts a reference
    // with whatever count and nothing is recorded.
    if (SymbolFlags(m_, s) & kSymFlagReference) {
        // An array of another module: its reference record keeps the dimension count.
        const std::uint16_t dims = m_.symbols.u16(s + sym::kArrayDescriptorRef);
        if (dims != 0 && dims != count) {
            ErrorNamed(kCompileSubscriptCount, name);
            return false;
        }
        return true;
    }
    const std::uint16_t desc = m_.symbols.u16(s + sym::kArrayDescriptorRef);
    if (desc == 0) return true;
    const std::uint8_t known = m_.symbols.u8(desc + sym::kDimensions);
    // Zero means not settled yet. If A(1, 2) comes first, 2 is stored; a later A(5) has count 1,
    // which differs from 2 and is reported.
    if (known == 0) {
        m_.symbols.set_u8(desc + sym::kDimensions, static_cast<std::uint8_t>(count));
        return true;
    }
    if (known != count) {
        ErrorNamed(kCompileSubscriptCount, name);
        return false;
    }
    return true;
}

// The subscripts of an element reference: a list's tag as String, array subscripts as
// Integer. Answers their number, or -1 after an error.
int Emitter::Subscripts(std::uint16_t s, ParseNode* args) {
    const std::vector<ParseNode*> items = Items(args);
    const std::uint16_t name = SymbolName(m_, s);
    const bool list = (TypeWordOf(s) & kTwList) != 0;
    // A list element is found by a single tag, so the dimension bookkeeping below is skipped for
    // lists.
    if (list && items.size() != 1) {
        ErrorNamed(kCompileListSubscripts, name);
        return -1;
    }
    if (!list && !SettleDimensions(s, items.size())) return -1;
    // The values are pushed in source order, one slot per subscript, and Element relies on the
    // returned number to correct the depth.
    for (ParseNode* x : items) {
        if (x == nullptr) return -1;
        if (x->kind == Node_OP_BYVAL) {
            Error(kCompileIllegalByVal);
            return -1;
        }
        if (x->kind == Node_RangeExpr) {
            ErrorNamed(kCompileIllegalTo, name);
            return -1;
        }
        if (list) {
            // The tag is emitted in its own type and converted afterwards, so a tag that is a
            // String already costs no extra opcode.
            const std::uint8_t t = TypeOf(x);
            if (!ExpressionAs(x, kAsIs)) return -1;
            if (t != kStString) Op(BC_CVT_STRING);
        } else if (!ExpressionAs(x, 1)) {
            return -1;
        }
    }
    return static_cast<int>(items.size());
}

void Emitter::Element(std::uint16_t s, ParseNode* args, bool asReference) {
    const int n = Subscripts(s, args);
    if (n < 0) return;
    const std::uint8_t flags = SymbolFlags(m_, s);
    std::uint8_t op;
    // The low storage bits of the symbol's flags choose the opcode; whatever is not module,
    // parameter or local storage is addressed as a member.
    switch (flags & kFlStorageMask) {
        case kStoreModule:
            op = BC_LOAD_ELEM_MODVAR;
            break;
        case kStoreParameter:
            op = BC_LOAD_ELEM_PARAM;
            break;
        case kStoreLocal:
            op = BC_LOAD_ELEM_LOCAL;
            break;
        default:
            op = BC_LOAD_ELEM_MEMBER;
            break;
    }
    // The opcode for a symbol held through a reference record directly follows the direct one, for
    // module variables and members alone. This step must come before the shift below, which
    // changes the value of op that is tested here.
    if ((flags & kSymFlagReference) && (op == BC_LOAD_ELEM_MODVAR || op == BC_LOAD_ELEM_MEMBER))
        ++op;
    // The REF opcodes must stay in the same order as the LOAD opcodes, because one constant
    // distance maps each load to its reference form.
    if (asReference)
        op = static_cast<std::uint8_t>(op + (BC_REF_ELEM_MODVAR - BC_LOAD_ELEM_MODVAR));
    Op(op);
    Word(s);
    // The opcode takes n subscripts and leaves one result: three subscripts lower the depth by 2,
    // a single one leaves it as it was.
    Drop(n - 1);
}

// A reference to an array or LIST variable: an element with subscripts, else the whole
// container, which only stands as a reference (an argument, REDIM, ERASE, FORALL).
void Emitter::ContainerReference(std::uint16_t s, ParseNode* args, bool asReference) {
    if (args != nullptr && args->kind != Node_EmptyParens) return Element(s, args, asReference);
    // Used as a value, a whole container is an error, and the message depends on whether empty
    // parentheses were written.
    if (!asReference)
        return ErrorNamed(args != nullptr ? kCompileIllegalEmptyParentheses : kCompileWholeContainer,
                          SymbolName(m_, s));
    Variable(s, true);
}

void Emitter::AliasReference(std::uint16_t s, bool asReference) {
    // The bit is set while the FORALL that owns the alias is being compiled, so a use of the name
    // after that loop is reported here although the symbol still exists.
    if (!(SymbolFlags(m_, s) & kAliasInUse))
        return ErrorNamed(kCompileAliasOutside, SymbolName(m_, s));
    Op(asReference ? BC_REF_ALIAS : BC_LOAD_ALIAS);
    Word(s);
    Add(1);
}

void Emitter::Redim(ParseNode* n) {
    const bool preserve = n->flags != 0;
    for (ParseNode* item = FirstChild(n); item; item = item->next) {
        if (item->kind != Node_REDIMITEM) continue;
        ParseNode* ref = FirstChild(item);
        ParseNode* id = RefName(ref);
        if (id == nullptr) continue;
        std::uint16_t s = static_cast<std::uint16_t>(item->value);
        // Zero means that no symbol has been attached to the item. A name that is still unknown is
        // declared here as a dynamic array; for an error the loop goes on with the next item.
        if (s == 0) {
            if (Resolve(id, false) != 0) continue;  // its declaration answered the error
            s = DeclareRedimArray(item);
            if (s == 0) continue;
        }
        ref->value = s;
        const std::uint16_t name = SymbolName(m_, s);
        const std::vector<ParseNode*> bounds = Items(RefArgs(ref));
        if (bounds.empty()) {
            ErrorNamed(kCompileNoBounds, name);
            continue;
        }
        if (!(TypeWordOf(s) & kTwArray)) {
            ErrorNamed(kCompileIllegalRedim, name);
            continue;
        }
        // The number of bounds is settled like a number of subscripts, so a REDIM with two bounds
        // fails on an array already known to have one dimension.
        if (!SettleDimensions(s, bounds.size())) continue;
        bool ok = true;
        for (ParseNode* b : bounds) {
            if (b == nullptr || b->kind == Node_OP_BYVAL) {
                Error(kCompileIllegalByVal);
                ok = false;
                break;
            }
            // Each dimension leaves a lower and an upper bound. A range supplies both; a single
            // bound gets its lower one from the module's base option. Without base 1, REDIM A(5, 2
            // TO 8) pushes 0, 5, 2, 8.
            if (b->kind == Node_RangeExpr) {
                ok = ExpressionAs(FirstChild(b), 1) && ExpressionAs(NextSibling(FirstChild(b)), 1);
            } else {
                Op((ctx_.decls.options & kOptBase1) ? BC_PUSH_ONE : BC_PUSH_FALSE);
                Add(1);
                ok = ExpressionAs(b, 1);
            }
            if (!ok) break;
        }
        if (!ok) continue;
        // The array reference goes on top of the bounds, so it has to be emitted after the loop
        // over them.
        Variable(s, true);
        Op(preserve ? BC_REDIM_PRESERVE : BC_REDIM);
        Word(s);
        EndDepth();
    }
}

// A name that a REDIM names first becomes a dynamic array of the scope, of its As clause's,
// its suffix's or its DEFtype's type.
std::uint16_t Emitter::DeclareRedimArray(ParseNode* item) {
    ParseNode* ref = FirstChild(item);
    // The suffix starts as 7, which stands for none; ScanNameLength lowers it when the name ends
    // in a type suffix. The name is interned in upper case and without that suffix.
    ParseNode* id = RefName(ref);
    std::string text(NodeText(*id, ctx_.pool));
    int suffix = 7;
    const std::string base =
        Upper(std::string_view(text).substr(0, ScanNameLength(text, suffix, ctx_)));
    std::uint16_t hash = 0;
    const std::uint16_t nameOffset = InternNameUpper(base, &hash, m_.names);
    // The declaration's own parts: the name, an array shape without bounds, the As clause.
    ParseNode shape{};
    shape.kind = Node_ArrayDecl;
    shape.next = NextSibling(ref);
    ParseNode name = *id;
    name.kind = Node_IDDCL;
    name.value = nameOffset;
    name.suffixOrLine = static_cast<std::uint16_t>(suffix);
    name.firstChild = nullptr;
    name.next = &shape;
    ParseNode decl{};
    decl.kind = Node_VARDCL;
    decl.firstChild = &name;
    TypeRecord type;
    ParseTypeClause(&decl, type, true, ctx_);
    const bool inProcedure = (ctx_.scopeFlags & kScopeProcedure) != 0;
    std::uint16_t err = 0;
    // Storage is reserved before the symbol record is made, so a failure here returns 0 without
    // leaving a half-built symbol behind.
    const std::uint16_t at = ReserveVariableSpace(4, true, err, ctx_);
    if (err) {
        ErrorNamed(err, nameOffset);
        return 0;
    }
    const std::uint16_t rec = ReserveSymbolSpace(sym::kArrayVariableSize, m_);
    AddSymbolRecord(m_, rec, hash, kSymVariable,
                    static_cast<std::uint8_t>((inProcedure ? kStoreLocal : kStoreModule) |
                                              kFlDeclared | (suffix < 7 ? kFlForward : 0)),
                    DeclarationTable(ctx_));
    SetSymbolName(m_, rec, nameOffset);
    m_.symbols.set_u16(rec + sym::kTypeWord, static_cast<std::uint16_t>(type.typeWord | kTwArray));
    m_.symbols.set_u16(rec + sym::kStorage, at);
    m_.symbols.set_u16(rec + sym::kSecondWord, type.second);
    // The descriptor is linked into the record so that SettleDimensions, which Redim calls once
    // its bounds checks pass, has a place for the dimension count.
    const std::uint16_t desc = ReserveSymbolSpace(8, m_);
    m_.symbols.set_u8(desc, kSymArrayDescriptor);
    m_.symbols.set_u16(rec + sym::kArrayDescriptorRef, desc);
    return rec;
}

void Emitter::Erase(ParseNode* n) {
    for (ParseNode* ref = FirstChild(n); ref; ref = ref->next) {
        const std::uint16_t s = RefSymbol(ref);
        if (s == 0) continue;
        ParseNode* args = RefArgs(ref);
        const bool whole = args == nullptr || args->kind == Node_EmptyParens;
        // An alias is tested first because IsContainer refuses it; erasing it works on the current
        // element through a reference.
        if (SymbolKind(m_, s) == kSymAlias) {
            // A list may be erased whole or by one tagged element, an array only whole. A
            // subscripted array element ends in the error below, and the remaining names are still
            // processed.
            AliasReference(s, true);
        } else if (IsContainer(s) && (whole || (TypeWordOf(s) & kTwList))) {
            ContainerReference(s, args, true);
        } else {
            Error(kCompileIllegalErase);
            continue;
        }
        Op(BC_ERASE);
        EndDepth();
    }
}

void Emitter::ForAll(ParseNode* n) {
    ParseNode* pos = nullptr;
    ParseNode* aliasNode = nullptr;
    ParseNode* target = nullptr;
    ParseNode* body = nullptr;
    ParseNode* endPos = nullptr;
    for (ParseNode* c = FirstChild(n); c; c = c->next) {
        switch (c->kind) {
            // Two line nodes may occur, told apart by position alone: one before the alias belongs
            // to the FORALL line, one after it to the end of the loop.
            case Node_LINENUM:
                (aliasNode ? endPos : pos) = c;
                break;
            case Node_ITERATOR2:
                aliasNode = c;
                break;
            case Node_ITEREXPR:
                target = FirstChild(c);
                break;
            case Node_BlockBody:
                body = c;
                break;
            default:
                break;
        }
    }
    if (aliasNode == nullptr || target == nullptr) return;
    if (pos != nullptr) StatementAt(pos);  // errors name the FORALL line
    // A target that is not a plain reference yields symbol 0 and so gets the not-a-container
    // error, with empty text when it has no name node.
    const std::uint16_t s = target->kind == Node_REF ? Resolve(RefName(target), false) : 0;
    if (!IsContainer(s)) {
        ParseNode* id = RefName(target);
        return ErrorText(kCompileNotContainer,
                         id ? Upper(NodeText(*id, ctx_.pool)) : std::string());
    }
    target->value = s;
    if (IsElementReference(target)) return Error(kCompileElementAsTarget);
    // The alias must exist and be marked in use before the body is compiled, since references in
    // the body are checked against that mark.
    const std::uint16_t alias = DeclareAlias(aliasNode, s);
    if (alias == 0) return;

    g_.blocks.push_back({0, 0});
    Position(pos);
    Variable(s, true);
    Op(BC_FORALL_INIT);
    Word(alias);
    // This jump lets FORALL_INIT pass over the body. Its target is not known yet and is filled in
    // after FORALL_NEXT.
    const std::uint16_t exitJump = Placeholder();
    EndDepth();
    const std::uint16_t loopTop = Here();
    if (body) List(body->firstChild);
    Position(endPos);
    Op(BC_FORALL_NEXT);
    Word(alias);
    // The distance is counted from the end of this operand word, hence the + 2. With loopTop at
    // 100 and the operand at 150, it is 100 - 152 = -52, stored as 0xFFCC.
    Word(static_cast<std::uint16_t>(loopTop - (Here() + 2)));
    EndDepth();
    PatchHere(exitJump);
    // EXIT jumps collected in the body land where the loop's own exit does. The record is fetched
    // again through back() because loops nested in the body can move the vector's storage.
    PatchChain(g_.blocks.back().exitChain);
    g_.blocks.pop_back();
    // Clearing the bit in the flags byte frees the alias for a later FORALL in the same scope.
    m_.symbols.set_u8(alias + 1u, static_cast<std::uint8_t>(SymbolFlags(m_, alias) & ~kAliasInUse));
}

// The alias of a FORALL over container s: one already declared in this scope is reused
// when it is free and of the container's element type, else a new one takes that type.
std::uint16_t Emitter::DeclareAlias(ParseNode* aliasNode, std::uint16_t container) {
    std::string text(NodeText(*aliasNode, ctx_.pool));
    int suffix = 7;
    const std::string base =
        Upper(std::string_view(text).substr(0, ScanNameLength(text, suffix, ctx_)));
    // The element type of the container decides the alias's type, so a suffix that would name a
    // type is refused.
    if (suffix < 7) {
        ErrorText(kCompileAliasSuffix, base);
        return 0;
    }
    const std::uint16_t tw = ElementTypeWord(container);
    // The second word matters for fixed-length and named types alone; otherwise it is taken as 0
    // and left out of the comparison below.
    const bool second = (tw & (kTwFixed | kTwNamedMask)) != 0;
    const std::uint16_t secondWord = second ? m_.symbols.u16(container + sym::kSecondWord) : 0;
    bool inScope = false;
    const std::uint16_t found = FindDeclaredName(base, false, inScope, ctx_);
    // A name found outside this scope does not count; a new alias is made in its place.
    if (found != 0 && inScope) {
        if (SymbolKind(m_, found) != kSymAlias) {
            ErrorText(kCompileAliasDeclared, base);
            return 0;
        }
        // This catches a FORALL nested in another that uses the same alias.
        if (SymbolFlags(m_, found) & kAliasInUse) {
            ErrorText(kCompileAliasInUse, base);
            return 0;
        }
        // An alias keeps one type per scope: after a loop over an Integer array, it cannot run
        // over a String list.
        if (TypeWordOf(found) != tw ||
            (second && m_.symbols.u16(found + sym::kSecondWord) != secondWord)) {
            ErrorText(kCompileAliasType, base);
            return 0;
        }
        m_.symbols.set_u8(found + 1u,
                          static_cast<std::uint8_t>(SymbolFlags(m_, found) | kAliasInUse));
        return found;
    }
    const std::uint16_t rec = MakeIterationVariable(kSymAlias, ctx_);
    if (rec == 0) return 0;
    std::uint16_t hash = 0;
    const std::uint16_t nameOffset = InternNameUpper(base, &hash, m_.names);
    // The flags that MakeIterationVariable gave the record are kept and the in-use bit is added to
    // them.
    AddSymbolRecord(m_, rec, hash, kSymAlias,
                    static_cast<std::uint8_t>(SymbolFlags(m_, rec) | kAliasInUse),
                    DeclarationTable(ctx_));
    SetSymbolName(m_, rec, nameOffset);
    m_.symbols.set_u16(rec + sym::kTypeWord, tw);
    m_.symbols.set_u16(rec + sym::kSecondWord, secondWord);
    return rec;
}

void Emitter::ListTag(ParseNode* n) {
    ParseNode* ref = FirstChild(n);
    // The argument has to be a bare name; even empty parentheses turn it into an error.
    const std::uint16_t s = ref && ref->kind == Node_REF && !RefArgs(ref) ? RefSymbol(ref) : 0;
    if (s == 0 || SymbolKind(m_, s) != kSymAlias) return Error(kCompileListTagArgument);
    if (!(SymbolFlags(m_, s) & kAliasInUse))
        return ErrorNamed(kCompileAliasOutside, SymbolName(m_, s));
    Op(BC_LISTTAG);
    Word(s);
    Add(1);
}

void Emitter::IsElement(ParseNode* n) {
    ParseNode* ref = FirstChild(n);
    // A LIST variable's element, or the element of a LIST member of an object or record.
    const bool member = ref != nullptr && ref->kind == Node_DOTREF && MemberSymbol(ref) != 0;
    ParseNode* named = member ? DotMember(ref) : ref;
    // IsElementReference must be tested before the type word is read, as it guarantees that the
    // symbol is a container. An array element passes that test and is then refused for lacking the
    // LIST bit.
    if (named == nullptr || named->kind != Node_REF || !IsElementReference(named) ||
        !(TypeWordOf(RefSymbol(named)) & kTwList))
        return Error(kCompileIsElementArgument);
    if (member)
        Member(ref, false);
    else
        Element(RefSymbol(ref), RefArgs(ref), true);
    // No depth change is recorded: the answer takes the slot of the entry already on the stack.
    Op(BC_ISELEMENT);
}

}  // namespace merok::script::codegen
