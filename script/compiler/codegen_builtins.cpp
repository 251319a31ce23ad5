// The code of built-in calls: a built-in function (INTRCALL), a conversion function
// (COERCECALL), the built-in statements and the MID/MIDB statements. The argument slots
// follow the descriptor's argument words (builtin_table.h): each present argument is
// converted to its word's type, an omitted optional one is an EMPTY slot (or the module's
// compare mode), then opcode 4 and the table index.
#include <cstring>

#include "script/compiler/builtin_calls.h"
#include "script/compiler/emitter.h"
#include "script/core/builtin_table.h"

namespace merok::script {
namespace codegen {

namespace {

// Emits calls of built-in functions, conversions and built-in statements, folding constant calls
// where it can. IntrinsicCall and BuiltinStatement collect the argument nodes, BuiltinArguments
// walks the descriptor's words to fill one slot for each, and EmitBuiltin appends the call and
// corrects the depth. LSET, RSET and the MID statements do not use that walk: StringTarget pushes
// a reference to their target and the other slots are pushed by hand. A check that fails reports
// an error and returns before the call opcode is emitted.
constexpr std::uint8_t kIndexDate = 2, kIndexTime = 12, kIndexLset = 4, kIndexMid = 5,
                       kIndexMidB = 6, kIndexRset = 9, kIndexRun = 10,
                       kIndexYieldFunction = 22, kIndexInstr = 26, kIndexInstrB = 27,
                       kIndexLen = 33, kIndexLenB = 34, kIndexInputBox = 65;

// Bits of an argument word beside its type nibble and high byte.
constexpr std::uint16_t kArgDate = 0x40;  // converted to a DATE
constexpr std::uint16_t kArgByValue = 0x0800;

// A built-in function's name node: its table index and whether it is a "$" name; false for
// a node that names no built-in of opcode 4 (the file functions).
bool BuiltinIndexOf(const ParseNode* name, std::uint8_t& index, bool& dollar) {
    if (name == nullptr || (name->kind != Node_IntrId && name->kind != Node_IntrDId)) return false;
    return BuiltinOfToken(static_cast<int>(name->value), index, dollar);
}

// The argument nodes after the call's name; a LEN argument loses its wrapper.
std::vector<ParseNode*> ArgumentNodes(ParseNode* name) {
    // Nodes are collected as they stand, wrappers and empty positions included, so an index in
    // this vector matches an index in the descriptor. Unwrapped strips the wrappers when an
    // argument is used.
    std::vector<ParseNode*> given;
    for (ParseNode* a = NextSibling(name); a; a = a->next) given.push_back(a);
    return given;
}

// Null is an argument past the end of those written, VoidExpr a position written but left empty.
bool IsVoid(const ParseNode* a) {
    return a == nullptr || a->kind == Node_VoidExpr;
}

// Loops because one wrapper may contain another; the result is null when a wrapper is empty.
ParseNode* Unwrapped(ParseNode* a) {
    while (a && (a->kind == Node_ArgItem || a->kind == Node_LenExpr)) a = FirstChild(a);
    return a;
}

// The result's word comes first in the pattern and the arguments follow. For a descriptor without
// a result, the same place holds the first argument's word.
std::uint16_t ResultWord(const BuiltinDescriptor& d) {
    return BuiltinArgPatterns()[d.pattern];
}

}  // namespace

std::uint8_t Emitter::IntrinsicType(ParseNode* n) {
    const ParseNode* name = FirstChild(n);
    return name ? BuiltinResultType(static_cast<int>(name->value)) : kStError;
}

// Folding needs a descriptor flagged for it and constants in the positions that are filled;
// omitted arguments do not prevent it, nor does an empty list.
bool Emitter::IntrinsicIsConstant(ParseNode* n) {
    std::uint8_t index;
    bool dollar;
    ParseNode* name = FirstChild(n);
    if (!BuiltinIndexOf(name, index, dollar)) return false;
    if (!(BuiltinDescriptors()[index].flags & kBuiltinCarried)) return false;
    for (ParseNode* a : ArgumentNodes(name))
        if (!IsVoid(a) && !IsConstant(Unwrapped(a))) return false;
    return true;
}

void Emitter::EmitBuiltin(std::uint8_t index, int slots, bool result) {
    Op(BC_BUILTIN);
    Byte(index);
    // The call takes its slots and may leave a result: three slots with a result lower the depth
    // by 2, one slot with a result leaves it unchanged, and no slots with a result raise it by 1.
    if (slots == 0) {
        if (result) Add(1);
    } else {
        Drop(slots - (result ? 1 : 0));
    }
}

// One present argument against its word. A by-value word converts the value to the word's
// type (a Variant word takes it as it is, marked Variant); a word of a variable (LEN, the
// targets written in place, arrays) passes a variable by reference.
bool Emitter::BuiltinArgument(ParseNode* a, std::uint16_t word, bool dollar, bool lenArgument) {
    a = Unwrapped(a);
    if (a == nullptr) return false;
    const std::uint8_t type = word & 0x0F;
    // Without the by-value bit, a variable, iteration variable or alias goes by reference. Other
    // expressions, and the symbol for which IsCurrentResult holds, are pushed as values further
    // down.
    if (!(word & kArgByValue)) {
        if (a->kind == Node_REF) {
            const std::uint16_t s = RefSymbol(a);
            if (s == 0) return false;
            const std::uint8_t k = SymbolKind(m_, s);
            if ((k == kSymVariable || k == kSymIteration || k == kSymAlias) &&
                !IsCurrentResult(s)) {
                Reference(a, true);
                return true;
            }
        }
        // In LEN((x)) the parentheses turn the variable into a value. That is accepted for a
        // String or Variant and reported for other plain variables, for instance an Integer.
        if (lenArgument && a->kind == Node_OP_PAREN) {
            ParseNode* inner = FirstChild(a);
            if (inner && inner->kind == Node_REF && !RefArgs(inner)) {
                const std::uint16_t s = RefSymbol(inner);
                const std::uint8_t t = s ? StaticTypeOfWord(TypeWordOf(s)) : kStError;
                if (s && SymbolKind(m_, s) == kSymVariable && t != kStString && t != kStVariant) {
                    Error(kCompileIllegalPassByValue);
                    return false;
                }
            }
        }
        return ExpressionAs(a, kAsIs);
    }
    // A "$" name gives up the Variant choice, so its argument is converted to the type in the
    // word's low four bits.
    const bool variant = (word & kArgVariantOrString) && !dollar;
    const std::uint8_t wanted = variant || type == 0 ? kAsIs : type;
    if (!ExpressionAs(a, wanted)) return false;
    if (word & kArgDate) {
        // The opcode is computed from the variant tag, so the opcodes after BC_MARK_VARIANT must
        // follow the order of those tags. A value that is a Variant already needs no mark in the
        // other branch.
        Op(static_cast<std::uint8_t>(BC_MARK_VARIANT + int{VtDate}));  // the date conversion
    } else if (variant && TypeOf(a) != kStVariant) {
        Op(BC_MARK_VARIANT);
    }
    return true;
}

bool Emitter::BuiltinArguments(std::uint8_t index, const BuiltinDescriptor& d,
                               std::span<const std::uint16_t> words,
                               const std::vector<ParseNode*>& given, bool dollar,
                               std::string_view name) {
    const int count = d.count;
    // With a pattern start of 40, the argument words begin at 41 for a function with a result and
    // at 40 for one without.
    const int first = d.pattern + ((d.flags & kBuiltinHasResult) ? 1 : 0);
    if (count == 0 && !given.empty()) {
        ErrorText(kCompileWrongArgCount, name);
        return false;
    }
    if (static_cast<int>(given.size()) > count) {
        ErrorText(kCompileWrongArgCount, name);
        return false;
    }
    if (index == kIndexInputBox) {  // the x and y positions go together
        // Positions 3 and 4 hold x and y. Four arguments with an empty fourth lack an expression;
        // four with x filled in lack y.
        const bool hasX = given.size() > 3 && !IsVoid(given[3]),
                   hasY = given.size() > 4 && !IsVoid(given[4]);
        if (given.size() == 4 && !hasX) {
            ErrorText(kCompileExpectedExpression, name);
            return false;
        }
        if (hasX != hasY && given.size() > 3) {
            ErrorText(kCompileMissingArgument, name);
            return false;
        }
    }
    const bool lenArgument = index == kIndexLen || index == kIndexLenB;
    // The loop runs over the descriptor's count, not over the arguments given, because the call
    // expects each slot to be filled.
    for (int i = 0; i < count; ++i) {
        const std::uint16_t word = words[static_cast<std::size_t>(first + i)];
        ParseNode* a =
            i < static_cast<int>(given.size()) ? given[static_cast<std::size_t>(i)] : nullptr;
        if (!IsVoid(a)) {
            if (!BuiltinArgument(a, word, dollar, lenArgument)) return false;
            continue;
        }
        if (!(word & kArgOptional)) {
            ErrorText(kCompileMissingArgument, name);
            return false;
        }
        // A trailing empty position is an error even if that argument is optional. One that was
        // not written at all is null here and gets its default below.
        if (a != nullptr && i == static_cast<int>(given.size()) - 1 && count > 1) {
            ErrorText(kCompileExpectedExpression, name);
            return false;
        }
        // An omitted compare mode is passed as a number, 1 when the module compares without case
        // and 0 otherwise, so the call follows the module's option.
        if (word & kArgCompareMode) {
            Op(BC_PUSH_INT16);
            Word((ctx_.decls.options & kOptCompareNocase) ? 1 : 0);
            Add(1);
        } else {
            Op(BC_PUSH_EMPTY);
            Add(1);
        }
    }
    return true;
}

std::uint8_t Emitter::IntrinsicCall(ParseNode* n) {
    ParseNode* nameNode = FirstChild(n);
    std::uint8_t index;
    bool dollar;
    if (!BuiltinIndexOf(nameNode, index, dollar)) {
        ErrorText(kCompileRunTypeMismatch, "");
        return kStError;
    }
    const std::uint8_t type = IntrinsicType(n);
    // A successful fold replaces the whole call. When the flag bit is set, the call is not
    // constant or Fold declines, the ordinary call is emitted.
    if (!(n->flags & 0x8000) && IntrinsicIsConstant(n) && Fold(n, kAsIs)) return type;
    const std::string name(NodeText(*nameNode, ctx_.pool));
    if (index == kIndexYieldFunction && g_.procedure == 0) {
        Error(kCompileOutsideSubprogram);
        return kStError;
    }
    const BuiltinDescriptor& d = BuiltinDescriptors()[index];
    std::vector<ParseNode*> given = ArgumentNodes(nameNode);
    if (index == kIndexInstr || index == kIndexInstrB) {
        // INSTR(text, search) leaves out the start: an EMPTY stands in its place.
        if (given.size() < 2 || given.size() > 4) {
            ErrorText(kCompileWrongArgCount, name);
            return kStError;
        }
        // Empty positions are refused before the start is filled in, so an EMPTY start can come
        // from the two-argument form alone.
        for (ParseNode* a : given)
            if (IsVoid(a)) {
                ErrorText(kCompileMissingArgument, name);
                return kStError;
            }
        // INSTR(a, b) becomes null, a, b. The null counts as omitted, and the text and the search
        // string move to their proper slots.
        if (given.size() == 2) given.insert(given.begin(), nullptr);
    }
    if (!BuiltinArguments(index, d, BuiltinArgPatterns(), given, dollar, name)) return kStError;
    EmitBuiltin(index, d.count, true);
    // The result is adjusted in place, with no change of depth: a "$" name yields a String, while
    // the plain name of the same function has its result marked Variant.
    if (dollar) {
        Op(BC_CVT_STRING);
    } else if (ResultWord(d) & kArgVariantOrString) {
        Op(BC_MARK_VARIANT);
    }
    return type;
}

std::uint8_t Emitter::CoerceType(ParseNode* n) {
    const ParseNode* name = FirstChild(n);
    std::uint8_t type, opcode;
    // The type is read only after CoercionOfToken succeeds; for other tokens it may never have
    // been set.
    return name && CoercionOfToken(static_cast<int>(name->value), type, opcode) ? type : kStError;
}

std::uint8_t Emitter::CoerceCall(ParseNode* n) {
    ParseNode* name = FirstChild(n);
    ParseNode* operand = NextSibling(name);
    std::uint8_t type, opcode;
    if (name == nullptr || operand == nullptr ||
        !CoercionOfToken(static_cast<int>(name->value), type, opcode)) {
        ErrorText(kCompileRunTypeMismatch, "");
        return kStError;
    }
    // Folding is limited to numeric target types; for others the operand is emitted and converted
    // at run time even if it is constant.
    if (!(n->flags & 0x8000) && IsNumeric(type) && IsConstant(operand) && Fold(n, type))
        return type;
    // The operand's type is checked before code is emitted for it, so a refused conversion adds no
    // code.
    const std::uint8_t from = TypeOf(operand);
    if (from == kStError || !IsScalar(from)) {
        Error(kCompileRunTypeMismatch);
        return kStError;
    }
    Expression(operand);
    Op(opcode);
    return type;
}

// A target written in place by LSET, RSET and MID: a String or Variant variable.
bool Emitter::StringTarget(ParseNode* target) {
    // On success the reference is already on the stack, so a caller must emit its remaining
    // arguments right after this call and in slot order.
    target = Unwrapped(target);
    if (target == nullptr || target->kind != Node_REF) {
        Error(kCompileRunTypeMismatch);
        return false;
    }
    const std::uint16_t s = RefSymbol(target);
    if (s == 0) return false;
    const std::uint8_t k = SymbolKind(m_, s);
    // Properties are picked out before the general type test so that they get an error naming
    // them.
    if (k == kSymProperty || k == kSymHostProperty) {
        ErrorNamed(kCompileIllegalProperty, SymbolName(m_, s));
        return false;
    }
    const std::uint8_t t = TypeOf(target);
    if ((k != kSymVariable && k != kSymAlias) || (t != kStString && t != kStVariant)) {
        Error(kCompileRunTypeMismatch);
        return false;
    }
    Reference(target, true);
    return true;
}

void Emitter::BuiltinStatement(ParseNode* n) {
    const auto index = static_cast<std::uint8_t>(n->value);
    // Two slots, the target's reference and then the String value, with no result.
    if (index == kIndexLset || index == kIndexRset) {
        ParseNode* target = FirstChild(n);
        if (!StringTarget(target) || !ExpressionAs(NextSibling(target), kStString)) return;
        return EmitBuiltin(index, 2, false);
    }
    if (index == kIndexDate || index == kIndexTime) {  // the value as it is: a DATE stays a DATE
        if (!ExpressionAs(FirstChild(n), kAsIs)) return;
        return EmitBuiltin(index, 1, false);
    }
    // The index comes from the parse node and must be checked before it is used to read the
    // descriptor table.
    if (index >= kBuiltinEntries) return;
    const BuiltinDescriptor& d = BuiltinDescriptors()[index];
    const bool function = (d.flags & kBuiltinHasResult) != 0;
    std::vector<ParseNode*> given;
    for (ParseNode* a = FirstChild(n); a; a = a->next) given.push_back(a);
    const std::string name(BuiltinName(index));
    // RUN must be written with both its arguments, so the defaults that BuiltinArguments would
    // supply do not apply.
    if (index == kIndexRun && given.size() != 2) return ErrorText(kCompileWrongArgCount, name);
    if (!BuiltinArguments(index, d, BuiltinArgPatterns(), given, false, name)) return;
    EmitBuiltin(index, d.count, function);
    if (function) {  // a function used as a statement (SHELL): its answer is dropped
        Op(BC_POP);
        Drop(1);
    }
}

void Emitter::MidStatement(ParseNode* n) {
    const std::uint8_t index = n->kind == Node_MIDBSTMT ? kIndexMidB : kIndexMid;
    std::vector<ParseNode*> args;
    ParseNode* value = nullptr;
    // The assigned value is the last child and those before it are the arguments. MID(s, 3) = v
    // has the children s, 3 and v, which gives two arguments and the value v.
    for (ParseNode* a = FirstChild(n); a; a = a->next) {
        if (a->next == nullptr)
            value = a;
        else
            args.push_back(a);
    }
    const std::string_view name = BuiltinName(index);
    if (args.size() < 2 || args.size() > 3 || value == nullptr)
        return ErrorText(kCompileWrongArgCount, name);
    if (IsVoid(args[0]) || IsVoid(args[1])) return ErrorText(kCompileMissingArgument, name);
    // The slots are pushed in the order target, start, length, value, whatever number of arguments
    // was written.
    if (!StringTarget(args[0]) || !ExpressionAs(Unwrapped(args[1]), 2)) return;
    if (args.size() == 3 && !IsVoid(args[2])) {
        if (!ExpressionAs(Unwrapped(args[2]), 2)) return;
    } else {
        // A third position written but left empty is an error; when there is no third argument, an
        // EMPTY fills the slot.
        if (args.size() == 3) return ErrorText(kCompileExpectedExpression, name);
        Op(BC_PUSH_EMPTY);
        Add(1);
    }
    if (!ExpressionAs(value, kStString)) return;
    // The count is 4 in both forms because the length slot is filled either way. MID(s, 3) = v
    // pushes the reference, 3, EMPTY and v, and the depth then falls by 4.
    EmitBuiltin(index, 4, false);
}

}  // namespace codegen
}  // namespace merok::script
