// The code generator's expressions: names and implicit declarations, static types (0 Variant,
// 1 Integer .. 6 String, 9 object, 13 NOTHING, 14 in error), which decide between the typed and
// the generic opcodes and where conversions go, constants and their folding, variables and
// references, and the operators.
#include "script/compiler/code_generator.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "script/compiler/emitter.h"
#include "script/compiler/numeric_constants.h"

namespace merok::script::codegen {

// ---------------------------------------------------------------- names

std::uint16_t Emitter::DeclareImplicit(std::string_view base, int suffix) {
    std::uint16_t hash = 0;
    const std::uint16_t name = InternNameUpper(base, &hash, m_.names);
    std::uint8_t dt = suffix < 6 ? SuffixDataType(suffix) : DefaultTypeOfName(name, ctx_);
    if (dt == kDtNoResult) dt = kDtVariant;
    const std::uint8_t flags = StorageClassOfScope(ctx_);
    std::uint16_t err = 0;
    const std::uint16_t at = ReserveVariableSpace(ScalarSize(dt), true, err, ctx_);
    if (err) {
        ErrorNamed(err, name);
        return 0;
    }
    // USE, OPTION DECLARE and DEFtype may no longer follow.
    ctx_.decls.implicitDecl = ctx_.decls.forbidsDeftype = true;
    const std::uint16_t rec = ReserveSymbolSpace(sym::kPlainVariableSize, m_);
    AddSymbolRecord(
        m_, rec, hash, kSymVariable,
        static_cast<std::uint8_t>(flags | (suffix < 7 ? kFlForward : 0)),  // 0x04: by its suffix
        DeclarationTable(ctx_));
    SetSymbolName(m_, rec, name);
    m_.symbols.set_u16(rec + sym::kTypeWord, dt);
    m_.symbols.set_u16(rec + sym::kStorage, at);
    return rec;
}

// The symbol an identifier names; an undeclared name becomes a variable of its suffix's or
// its DEFtype's type unless OPTION DECLARE asks for declarations.
std::uint16_t Emitter::Resolve(ParseNode* id, bool declare) {
    if (id == nullptr) return 0;
    const std::string_view text = NodeText(*id, ctx_.pool);
    int suffix = 7;
    const std::uint16_t len = ScanNameLength(text, suffix, ctx_);
    char upper[kMaxNameLength];  // the name's length is cut to this
    for (std::uint16_t i = 0; i < len; ++i) {
        const char c = text[i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view base(upper, len);
    bool inScope = false;
    if (std::uint16_t s = FindDeclaredName(base, false, inScope, ctx_)) {
        CheckSuffix(s, suffix, base);
        return s;
    }
    if (!declare) return 0;
    // Under OPTION DECLARE the name is reported once and still declared, so that its later
    // uses are not reported again.
    if (ctx_.decls.options & kOptDeclare) ErrorText(kCompileNotDeclared, base);
    return DeclareImplicit(base, suffix);
}

// A name written with a type suffix must name something of that data type: a SUB (or another
// procedure without a result) is 7, anything else of another type 9, a FORALL alias 113. A
// variable declared by a use with a suffix is named with it ever after (6).
void Emitter::ReportSuffix(std::uint16_t s, int suffix, std::string_view base) {
    const std::uint8_t k = SymbolKind(m_, s);
    std::uint16_t error = 0;
    if (suffix >= 7) {
        if (k == kSymVariable && (SymbolFlags(m_, s) & kFlForward)) error = kCompileNameDeclared;
    } else if (k == kSymAlias) {
        error = kCompileAliasSuffix;
    } else if (k == kSymSub ||
               ((k == kSymExternal || k == kSymHostMethod) && TypeWordOf(s) == kDtNoResult)) {
        error = kCompileIllegalSuffix;
    } else if (k == kSymVariable || k == kSymConstant || k == kSymFunction || k == kSymProperty ||
               k == kSymExternal || k == kSymHostMethod) {
        if ((TypeWordOf(s) & 0xFF) != SuffixDataType(suffix)) error = kCompileSuffixMismatch;
    }
    if (error == 0) return;
    ErrorText(error, base);
    ++suffixErrors_;
}

std::uint16_t Emitter::ResolveReference(ParseNode* ref) {
    if (ref == nullptr) return 0;
    if (ref->kind == Node_DOTREF) return MemberSymbol(ref);
    if (ref->kind == Node_REF) {
        if (ref->value == 0) ref->value = Resolve(RefName(ref), true);
        return static_cast<std::uint16_t>(ref->value);
    }
    return 0;
}

// ---------------------------------------------------------------- typing

std::uint8_t Emitter::OperatorType(ParseNode* n, std::uint8_t* conv, bool* generic) {
    const OperatorCode& oc = kOperators[n->kind - Node_OP_ABS];
    *conv = 0;
    *generic = false;
    ParseNode* a = FirstChild(n);
    if (n->kind == Node_OP_IS)
        return IsObjectOperand(a) && IsObjectOperand(NextSibling(a)) ? 1 : kStError;
    const std::uint8_t ta = TypeOf(a);
    if (n->kind == Node_OP_PAREN || n->kind == Node_OP_BYVAL) return ta;
    if (ta == kStError) return kStError;
    if (!IsScalar(ta)) return kStError;
    std::uint8_t r = ta;
    if (oc.binary) {
        const std::uint8_t tb = TypeOf(NextSibling(a));
        if (tb == kStError || !IsScalar(tb)) return kStError;
        if (n->kind == Node_OP_LIKE) return 1;
        if (ta == kStVariant || tb == kStVariant || n->kind == Node_OP_CONCAT) {
            *generic = true;
            return kStVariant;
        }
        if ((ta == kStString) != (tb == kStString)) return kStError;
        r = ta > tb ? ta : tb;
    } else if (ta == kStVariant) {
        *generic = true;
        return kStVariant;
    }
    const bool str = r == kStString;
    switch (oc.rule) {
        case 1:
            if (str && n->kind != Node_OP_PLUS) return kStError;
            *conv = r;
            return r;
        case 2: {
            const std::uint8_t tb = oc.binary ? TypeOf(NextSibling(a)) : ta;
            if (ta >= 3 && ta <= 5 && tb >= 3 && tb <= 5) {
                *generic = true;
            } else {
                *conv = r;
            }
            return 1;
        }
        case 3:
            if (str) return kStError;
            return r == 1 ? 1 : 2;
        case 4:
            if (str) return kStError;
            *conv = r;
            return r == 1 ? 1 : 2;
        case 5:
            if (str) return kStError;
            *conv = r;
            return 4;
        case 6:
            if (str) return kStError;
            return 4;
        case 8:
            return kStVariant;
        default:
            *conv = r;
            return r;
    }
}

// The typing of an operator, computed once per statement. The operators along a chain of first
// operands (a left-associative chain of any length) are typed from the innermost up, each on
// its first operand's typing, so neither time nor stack grows with the length of the chain.
Typing Emitter::OperatorTyping(ParseNode* n) {
    if (const Typing* found = memos_.typings.Find(n)) return *found;
    // An operator over an operand or over an operator typed already needs no chain.
    ParseNode* a = FirstChild(n);
    if (a == nullptr || !IsOperator(a->kind)) return TypeOperator(n, Typing{});
    if (const Typing* typed = memos_.typings.Find(a)) {
        const Typing first = *typed;
        return TypeOperator(n, first);
    }
    std::vector<ParseNode*>& chain = memos_.chains;  // shared with the nested walks: keep to base
    const std::size_t base = chain.size();
    ParseNode* below = n;  // the first node below the chain: a typed operator or an operand
    for (; below && IsOperator(below->kind) && !memos_.typings.Contains(below);
         below = FirstChild(below))
        chain.push_back(below);
    // Each operator's first operand is the one typed just before it, or the node below.
    Typing first;
    if (below && IsOperator(below->kind)) first = *memos_.typings.Find(below);
    for (std::size_t i = chain.size(); i-- > base;) first = TypeOperator(chain[i], first);
    chain.resize(base);
    return first;
}

// Types one operator and keeps its typing; `first` is its first operand's typing when that
// is an operator.
Typing Emitter::TypeOperator(ParseNode* q, const Typing& first) {
    // Whether typing reported an error of its own (a reference) is kept with the typing.
    const std::uint16_t reported = ctx_.reportFlags & kReportAny;
    ctx_.reportFlags &= static_cast<std::uint16_t>(~kReportAny);
    Typing t;
    t.type = OperatorType(q, &t.conv, &t.generic);
    t.reported = (ctx_.reportFlags & kReportAny) != 0;
    ctx_.reportFlags |= reported;
    ParseNode* a = FirstChild(q);
    if (a && IsOperator(a->kind)) t.reported = t.reported || first.reported;
    memos_.typings.Emplace(q, t);
    return t;
}

std::uint8_t Emitter::TypeOf(ParseNode* n) {
    if (n == nullptr) return kStError;
    if (IsOperator(n->kind)) return OperatorTyping(n).type;
    if (const std::uint8_t* found = memos_.operandTypes.Find(n)) return *found;
    const std::uint16_t reported = ctx_.reportFlags & kReportAny;
    ctx_.reportFlags &= static_cast<std::uint16_t>(~kReportAny);
    const std::uint8_t t = OperandType(n);
    if (!(ctx_.reportFlags & kReportAny)) memos_.operandTypes.Emplace(n, t);
    ctx_.reportFlags |= reported;
    return t;
}

// The static type of an expression node other than an operator.
std::uint8_t Emitter::OperandType(ParseNode* n) {
    switch (n->kind) {
        case Node_NCONST: {
            if (n->value == TokNothing) return kStNothing;
            if (n->value == TokNull) return kStVariant;
            ValueSlot v = MakeEmptySlot();
            if (!NumericConstantValue(*n, v)) return kStError;
            return DataTypeOfValueType(v.type);
        }
        case Node_SCONST:
            return kStString;
        case Node_PCONST: {
            ValueSlot v;
            return ProductConstant(n, v) ? DataTypeOfValueType(v.type) : kStError;
        }
        case Node_LISTTAGCALL:
            return kStString;
        case Node_ISELEMENTCALL:
            return 1;
        case Node_ERRCALL: {
            const std::uint32_t token = n->firstChild ? n->firstChild->value : n->value;
            return token == TokErrorKw || token == TokError_s ? kStString : 1;
        }
        case Node_ArgItem:
            return TypeOf(FirstChild(n));
        case Node_INTRCALL:
            return IsFileFunction(n) ? FileFunctionType(n) : IntrinsicType(n);
        case Node_COERCECALL:
            return CoerceType(n);
        case Node_MEREF:
        case Node_PRODUCTREF:
            return kStObject;
        case Node_DOTREF:
            if (MemberSymbol(n) == 0) return kStError;
            return TypeOf(DotMember(n));
        case Node_REF: {
            const std::uint16_t s = RefSymbol(n);
            if (s == 0) return kStError;
            const std::uint8_t k = SymbolKind(m_, s);
            if (k == kSymConstant) {
                return DataTypeOfValueType(m_.symbols.u8(s + sym::kConstValue + 10));
            }
            if (IsCurrentResult(s) && RefArgs(n)) return StaticTypeOfWord(TypeWordOf(g_.procedure));
            if (IsElementReference(n)) return StaticTypeOfWord(ElementTypeWord(s));
            if (k == kSymSub || k == kSymHostClass)
                return k == kSymHostClass ? kStObject : kStVariant;
            if ((k == kSymExternal || k == kSymHostMethod) && TypeWordOf(s) == kDtNoResult)
                return kStVariant;
            return StaticTypeOfWord(TypeWordOf(s));
        }
        default:
            return kStVariant;
    }
}

// ---------------------------------------------------------------- emitting

void Emitter::Constant(const ValueSlot& v) {
    Add(1);
    if (v.type == VtInteger) {
        const std::int16_t x = v.v.i16;
        if (x == -1) return Op(BC_PUSH_TRUE);
        if (x == 0) return Op(BC_PUSH_FALSE);
        if (x == 1) return Op(BC_PUSH_ONE);
        if (x >= -128 && x <= 127) {
            Op(BC_PUSH_INT8);
            return Byte(static_cast<std::uint8_t>(x));
        }
        Op(BC_PUSH_INT16);
        return Word(static_cast<std::uint16_t>(x));
    }
    if (v.type == VtLong && v.v.i32 >= -32768 && v.v.i32 <= 32767) {
        const std::int32_t x = v.v.i32;
        if (x == -1) return Op(BC_PUSH_LONG_M1);
        if (x == 0) return Op(BC_PUSH_LONG_0);
        if (x == 1) return Op(BC_PUSH_LONG_1);
        if (x >= -128 && x <= 127) {
            Op(BC_PUSH_INT8_CVT);
            Byte(static_cast<std::uint8_t>(x));
            return Byte(VtLong);
        }
        Op(BC_PUSH_INT16_CVT);
        Word(static_cast<std::uint16_t>(x));
        return Byte(VtLong);
    }
    // A constant record in the symbol block: link, then the 16-byte value.
    const std::uint16_t rec = ReserveSymbolSpace(18, m_);
    m_.symbols.set_u16(rec, m_.constant_chain);
    m_.constant_chain = rec;
    std::uint8_t bytes[sizeof(ValueSlot)];
    std::memcpy(bytes, &v, sizeof bytes);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        m_.symbols.set_u8(static_cast<std::uint32_t>(rec + 2 + i), bytes[i]);
    Op(BC_PUSH_CONST);
    Word(rec);
}

void Emitter::Convert(std::uint8_t from, std::uint8_t to) {
    if (to == kAsIs || to == kStError || from == to || !IsScalar(to) || !IsScalar(from)) return;
    Op(ConversionOpcode(to));
}

// Emits n converted to the wanted type (8: as it is); false after a type error.
bool Emitter::ExpressionAs(ParseNode* n, std::uint8_t wanted) {
    // Typing may report an error of its own (a member reference); no type error follows it.
    const std::uint16_t reported = ctx_.reportFlags & kReportAny;
    ctx_.reportFlags &= static_cast<std::uint16_t>(~kReportAny);
    const std::uint8_t t = TypeOf(n);
    const bool typingReported =
        (ctx_.reportFlags & kReportAny) != 0 || (IsOperator(n->kind) && OperatorTyping(n).reported);
    ctx_.reportFlags |= reported;
    if (t == kStError) {
        if (!typingReported) Error(kCompileRunTypeMismatch);
        return false;
    }
    if (IsScalar(wanted) && (t == kStNothing || n->kind == Node_MEREF)) {
        // NOTHING and ME stand only where an object may.
        if (n->kind == Node_MEREF)
            ErrorText(kCompileTypeMismatchOn, "ME");
        else
            Error(kCompileRunTypeMismatch);
        return false;
    }
    if (IsScalar(wanted) && IsScalar(t) && t != kStVariant && wanted != kStVariant &&
        ((t == kStString) != (wanted == kStString))) {
        Error(kCompileRunTypeMismatch);
        return false;
    }
    if (IsNumeric(wanted) && t != wanted && IsConstant(n) && Fold(n, wanted, t)) return true;
    Expression(n);
    Convert(t, wanted);
    return true;
}

void Emitter::Variable(std::uint16_t s, bool asReference) {
    const std::uint8_t flags = SymbolFlags(m_, s);
    std::uint8_t op;
    switch (flags & kFlStorageMask) {
        case kStoreModule:
            op = asReference ? BC_REF_MODVAR : BC_LOAD_MODVAR;
            break;
        case kStoreParameter:
            op = asReference ? BC_REF_PARAM : BC_LOAD_PARAM;
            break;
        case kStoreLocal:
            op = asReference ? BC_REF_LOCAL : BC_LOAD_LOCAL;
            break;
        default:
            op = asReference ? BC_REF_MEMBER : BC_LOAD_MEMBER;
            break;
    }
    if ((flags & kSymFlagReference) && (op == BC_REF_MODVAR || op == BC_LOAD_MODVAR ||
                                        op == BC_REF_MEMBER || op == BC_LOAD_MEMBER))
        ++op;
    Op(op);
    Word(s);
    Add(1);
}

void Emitter::Reference(ParseNode* ref, bool asReference) {
    if (ref == nullptr) return;
    switch (ref->kind) {
        case Node_DOTREF:
            return Member(ref, asReference);
        case Node_MEREF:
            if (asReference) return ErrorText(kCompileVariableRequired, "ME");
            return PushMe();
        case Node_PRODUCTREF:
            if (asReference) return Error(kCompileNamedProductObjectHere);
            return ProductReference(ref, DefaultClass());
        default:
            break;
    }
    const std::uint16_t s = RefSymbol(ref);
    if (s == 0) return;
    ParseNode* args = RefArgs(ref);
    const std::uint16_t name = SymbolName(m_, s);
    switch (SymbolKind(m_, s)) {
        case kSymVariable:
        case kSymIteration:
            if (IsCurrentResult(s) && args) return Call(g_.procedure, args, name);
            if (IsContainer(s)) return ContainerReference(s, args, asReference);
            if (args) return ErrorNamed(kCompileIllegalParenthesized, name);
            if (!objectPart_) ReportMemberUse(ref, 0, asReference);
            return Variable(s, asReference);
        case kSymAlias:
            return AliasReference(s, asReference);
        case kSymConstant:
            if (asReference) return ErrorNamed(kCompileNamedConstantTarget, name);
            if (m_.symbols.u8(s + sym::kConstValue + 10) ==
                VtString) {  // its text lies in the name pool
                Op(BC_PUSH_STR);
                Word(m_.symbols.u16(s + sym::kConstValue));
                return Add(1);
            }
            Op(BC_PUSH_CONST);
            Word(static_cast<std::uint16_t>(s + 8));
            return Add(1);
        case kSymFunction:
        case kSymSub:
        case kSymExternal:
        case kSymHostMethod:
            if (asReference)
                return ErrorNamed(kCompileVariableRequired, name);  // not an assignment target
            return Call(s, args, name);
        case kSymProperty:
            return Call(s, args, name, Via::Plain, asReference);
        case kSymHostClass:
            // A product object by name: Class("name").
            if (args == nullptr || args->kind == Node_EmptyParens)
                return ErrorNamed(kCompileTypeMismatchOn, name);
            {
                ParseNode* a = args->kind == Node_ArgList ? args->firstChild : args;
                if (a && a->kind == Node_ArgItem) a = FirstChild(a);
                if (a == nullptr || !ExpressionAs(a, kStString)) return;
            }
            Op(BC_BIND);
            return Word(s);
        case kSymHostProperty:
            // A member of the default class named without its object.
            ProductReference(nullptr, DefaultClass());
            Op(asReference ? BC_REF_PRODUCT_PROP : BC_LOAD_PRODUCT_PROP);
            return Word(s);
        default:
            return ErrorNamed(kCompileTypeMismatchOn, name);
    }
}

// Whether the value is known at compile time: literals, named constants and operators over them.
// Operators are answered once per statement, along a chain of first operands from the innermost
// up (as their typing is).
bool Emitter::IsConstant(ParseNode* n) {
    if (n == nullptr) return false;
    if (!IsOperator(n->kind)) return IsConstantOperand(n);
    if (const bool* found = memos_.constants.Find(n)) return *found;
    // An operator over an operand or over an operator answered already needs no chain.
    ParseNode* a = FirstChild(n);
    if (!ConstantKind(n) || a == nullptr || !IsOperator(a->kind)) return ConstantOperator(n, false);
    if (const bool* answered = memos_.constants.Find(a)) {
        const bool first = *answered;
        return ConstantOperator(n, first);
    }
    std::vector<ParseNode*>& chain = memos_.chains;
    const std::size_t base = chain.size();
    for (ParseNode* p = n; p && IsOperator(p->kind) && !memos_.constants.Contains(p);
         p = FirstChild(p)) {
        chain.push_back(p);
        if (!ConstantKind(p)) break;
    }
    // An operator's first operand, when an operator, is the one answered just before it, or
    // (for the innermost of the chain) one answered earlier.
    bool constant = false;
    for (std::size_t i = chain.size(); i-- > base;) {
        ParseNode* q = chain[i];
        bool first = constant;
        if (i + 1 == chain.size()) {
            ParseNode* c = FirstChild(q);
            first = ConstantKind(q) && c && IsOperator(c->kind) && *memos_.constants.Find(c);
        }
        constant = ConstantOperator(q, first);
    }
    chain.resize(base);
    return constant;
}

// Whether one operator is constant, and keeps the answer; `first` answers its first operand
// when that is an operator.
bool Emitter::ConstantOperator(ParseNode* q, bool first) {
    bool constant = ConstantKind(q);
    for (ParseNode* c = FirstChild(q); constant && c; c = c->next)
        constant = c == FirstChild(q) && IsOperator(c->kind) ? first : IsConstant(c);
    memos_.constants.Emplace(q, constant);
    return constant;
}

bool Emitter::IsConstantOperand(ParseNode* n) {
    if (n->kind == Node_NCONST) return n->value != TokNothing && n->value != TokNull;
    if (n->kind == Node_SCONST) return true;
    if (n->kind == Node_PCONST) {
        ValueSlot v;
        return ProductConstant(n, v);
    }
    if (n->kind == Node_INTRCALL) return IntrinsicIsConstant(n);
    if (n->kind == Node_COERCECALL)
        return IsNumeric(CoerceType(n)) && IsConstant(NextSibling(FirstChild(n)));
    if (n->kind == Node_REF && !RefArgs(n)) {
        const std::uint16_t s = RefSymbol(n);
        return s != 0 && SymbolKind(m_, s) == kSymConstant;
    }
    return false;
}

// Runs the expression's code on the session's thread and pushes its value instead; answers
// false when the expression is not folded (no thread, or a String or Variant operator
// result). With `from` given, the value of n (of that type) is converted to `type` first;
// `type` kAsIs (a built-in call) keeps the result's own type, a text going into the name pool.
bool Emitter::Fold(ParseNode* n, std::uint8_t type, std::uint8_t from) {
    if ((from == kAsIs && n->kind == Node_OP_PAREN) ||
        !(IsNumeric(type) || (type == kAsIs && from == kAsIs)) || !IsConstant(n))
        return false;
    SessionLink* session = ctx_.session;
    if (session == nullptr || !session->CanRunCode()) return false;
    const CodeMark mark = Mark();
    const std::uint16_t keep = n->flags;
    if (from == kAsIs) n->flags |= 0x8000;  // emitting the call itself now
    Expression(n);
    n->flags = keep;
    if (evaluationFailed_) {  // reported where it failed; the statement's code goes anyway
        Rewind(mark);
        return true;
    }
    if (from != kAsIs) Convert(from, type);
    RunEmitted(mark);
    return true;
}

// Runs the code emitted since mark on the session's thread and puts the push of its value in
// its place; false after a run-time error, which is reported (the code is gone either way).
// After one failed evaluation the statement is in error: nothing more of it is run, since
// what it would run lacks the failed part's value.
bool Emitter::RunEmitted(const CodeMark& mark) {
    if (evaluationFailed_) {
        Rewind(mark);
        return false;
    }
    Op(BC_END_PROC);
    ValueSlot out = MakeEmptySlot();
    std::string text;
    SessionLink* session = ctx_.session;
    const std::uint16_t status = session->RunConstant(m_, mark.code, out, text);
    Rewind(mark);
    if (status != 0) {
        evaluationFailed_ = true;
        ErrorText(kCompileText, session->RunErrorText(status));
        return false;
    }
    if (out.type == VtString) {  // a text result goes into the name pool, never into a record
        std::uint16_t off = kNoName;
        InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off,
                   m_.names);
        Op(BC_PUSH_STR);
        Word(off);
        Add(1);
        if (out.flags & kSlotVariant) Op(BC_MARK_VARIANT);
        return true;
    }
    Constant(out);
    return true;
}

int Emitter::EvaluateDeclarationConstant(ParseNode* n, ValueSlot& out, std::uint8_t wanted) {
    out = MakeEmptySlot();
    SessionLink* session = ctx_.session;
    if (n == nullptr || session == nullptr || !session->CanRunCode()) return -1;
    const CodeMark mark = Mark();
    const std::uint16_t reportFlags = ctx_.reportFlags, errorCount = ctx_.errorCount;
    const bool inError = ctx_.statementInError;
    // Quiet: a construct that is not constant answers -1 and the caller reports it.
    ctx_.reportFlags =
        static_cast<std::uint16_t>((reportFlags | kReportSuppressNonFatal) & ~kReportAny);
    int status = -1;
    std::string text;
    const std::uint8_t type = TypeOf(n);
    const bool numeric = IsNumeric(type), wantNumber = IsNumeric(wanted);
    const bool fits = wanted == kAsIs || type == wanted || (numeric && wantNumber) ||
                      (type == kStVariant && (wantNumber || wanted == kStString));
    if (fits && (numeric || type == kStString || type == kStVariant) && IsConstant(n)) {
        Expression(n);
        if (wanted != kAsIs && wanted != type) Convert(type, wanted);
        Op(BC_END_PROC);
        if (!(ctx_.reportFlags & kReportAny))
            status = session->RunConstant(m_, mark.code, out, text) == 0 ? 0 : -1;
    }
    Rewind(mark);
    ctx_.reportFlags = reportFlags;
    ctx_.errorCount = errorCount;
    ctx_.statementInError = inError;
    if (status != 0) {
        out = MakeEmptySlot();
        return -1;
    }
    if (out.type == VtString) {  // declarations keep texts in the name pool
        std::uint16_t off = kNoName;
        InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off,
                   m_.names);
        out = MakeEmptySlot();
        out.setTypeWord(VtString);
        out.v.bits = off;
    }
    out.flags &= static_cast<std::uint8_t>(~kSlotVariant);
    return 0;
}

// An operator with the chain of first operands below it, emitted without recursion along the
// chain: the innermost operand first, then on the way up each operator's conversion, second
// operand and opcode. An operator whose value is known at compile time is run as soon as its
// code is complete and replaced by its value, so the code run for each is one value, one
// operand and the opcode; after a failed run nothing above it is run.
std::uint8_t Emitter::OperatorExpression(ParseNode* n) {
    std::vector<ParseNode*>& chain = memos_.chains;
    const std::size_t base = chain.size();
    ParseNode* innermost = n;
    for (; innermost && IsOperator(innermost->kind); innermost = FirstChild(innermost))
        chain.push_back(innermost);
    const std::size_t end = chain.size();
    const CodeMark start = Mark();  // where the code of every operator of the chain begins
    if (innermost) Expression(innermost);
    SessionLink* session = ctx_.session;
    bool runnable = session != nullptr && session->CanRunCode();
    for (std::size_t i = end; i-- > base;) {
        ParseNode* q = chain[i];
        const Typing t = OperatorTyping(q);
        if (q->kind == Node_OP_PAREN || q->kind == Node_OP_BYVAL) continue;
        const OperatorCode& oc = kOperators[q->kind - Node_OP_ABS];
        ParseNode* a = FirstChild(q);
        if (t.conv != 0) Convert(TypeOf(a), t.conv);
        if (oc.binary) {
            ParseNode* b = NextSibling(a);
            Expression(b);
            if (t.conv != 0) Convert(TypeOf(b), t.conv);
            Drop(1);
        }
        Op(t.generic ? oc.generic : oc.typed);
        if (runnable && IsNumeric(t.type) && IsConstant(q)) runnable = RunEmitted(start);
    }
    chain.resize(base);
    return OperatorTyping(n).type;
}

std::uint8_t Emitter::Expression(ParseNode* n) {
    if (IsOperator(n->kind)) return OperatorExpression(n);
    switch (n->kind) {
        case Node_NCONST: {
            if (n->value == TokNothing || n->value == TokNull) {
                Op(n->value == TokNull ? BC_PUSH_NULL : BC_PUSH_EMPTY);
                Add(1);
                return TypeOf(n);
            }
            ValueSlot v = MakeEmptySlot();  // stays empty when the literal has no value
            NumericConstantValue(*n, v);
            Constant(v);
            return TypeOf(n);
        }
        case Node_PCONST: {
            ValueSlot v;
            if (!ProductConstant(n, v)) return kStError;
            if (v.type != VtString) {
                Constant(v);
                return DataTypeOfValueType(v.type);
            }
            Op(BC_PUSH_STR);
            Word(v.aux);
            Add(1);
            return kStString;
        }
        case Node_SCONST: {
            const std::string text = UnquoteStringLiteral(NodeText(*n, ctx_.pool));
            std::uint16_t off = kNoName;
            InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off,
                       m_.names);
            Op(BC_PUSH_STR);
            Word(off);
            Add(1);
            return kStString;
        }
        case Node_ERRCALL: {
            // With parentheses the first child names the keyword and the arguments follow.
            const ParseNode* keyword = FirstChild(n);
            const std::uint32_t token = keyword ? keyword->value : n->value;
            if (ParseNode* arg = keyword ? NextSibling(FirstChild(n)) : nullptr) {
                if (token == TokErl || token == TokErr || NextSibling(arg) ||
                    arg->kind == Node_VoidExpr) {
                    ErrorText(kCompileWrongArgCount, kTokenNames[token]);
                    return kStError;
                }
                Add(1);
                if (!ExpressionAs(arg, 1)) return kStError;
                Drop(1);
                Op(BC_ERROR_STR_N);
                return kStString;
            }
            Add(1);
            Op(token == TokErl ? BC_ERL : token == TokErr ? BC_ERR : BC_ERROR_STR);
            return TypeOf(n);
        }
        case Node_ArgItem:
            return Expression(FirstChild(n));
        case Node_REF:
        case Node_DOTREF:
            if (!IsValueReference(n)) return kStError;
            Reference(n, false);
            return TypeOf(n);
        case Node_MEREF:
        case Node_PRODUCTREF:
            Reference(n, false);
            return TypeOf(n);
        case Node_LISTTAGCALL:
            ListTag(n);
            return kStString;
        case Node_ISELEMENTCALL:
            IsElement(n);
            return 1;
        case Node_INTRCALL:
            return IsFileFunction(n) ? FileFunction(n) : IntrinsicCall(n);
        case Node_COERCECALL:
            return CoerceCall(n);
        default:
            ErrorText(kCompileRunTypeMismatch, "");
            return kStError;
    }
}

}  // namespace merok::script::codegen
