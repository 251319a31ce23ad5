// The code generator's file family: the file statements (operands pushed as each form needs,
// then 3 BC_FILE and the sub-operation) and calls of the file functions, whose argument words
// come from the run time's file sub-operation table.
#include "script/compiler/emitter.h"
#include "script/core/file_op_table.h"

namespace merok::script {
namespace codegen {

namespace {

constexpr std::uint8_t kNoBuiltin = 0xFF;  // no built-in's own argument rules apply
// The fixed distance of 4 lets one sub-operation serve both spellings: token 80 gives 80 - 73 = 7,
// and its "$" twin 84 gives 84 - 4 - 73 = 7.
constexpr int kFileTokenBase = 73;  // token - 73 = sub-operation; the "$" names 4 tokens further

// Does no range check, and the cast to a byte would wrap a token below 73, so the result is a
// valid table index only for a name that IsFileFunction accepts.
std::uint8_t FileFunctionIndex(const ParseNode* name) {
    const int token = static_cast<int>(name->value) - (name->kind == Node_FileDId ? 4 : 0);
    return static_cast<std::uint8_t>(token - kFileTokenBase);
}

}  // namespace

// Computes the index as an int, so a token below 73 turns negative and fails the lower bound
// instead of wrapping into range. Sub-operations below kSubFirstFunction are refused too, as they
// are not callable in an expression.
bool Emitter::IsFileFunction(const ParseNode* n) const {
    const ParseNode* name = n ? n->firstChild : nullptr;
    if (!name || (name->kind != Node_FileId && name->kind != Node_FileDId)) return false;
    const int index =
        static_cast<int>(name->value) - (name->kind == Node_FileDId ? 4 : 0) - kFileTokenBase;
    return index >= kSubFirstFunction && index < kFileOpEntries;
}

// Reads the result type from the first word of the function's argument pattern and emits no code.
// A word marked variant-or-string is settled by the spelling of the name; otherwise the low four
// bits are the type.
std::uint8_t Emitter::FileFunctionType(ParseNode* n) {
    const ParseNode* name = FirstChild(n);
    const BuiltinDescriptor& d = FileOpDescriptors()[FileFunctionIndex(name)];
    const std::uint16_t word = FileOpArgPatterns()[d.pattern];
    if (word & kArgVariantOrString) return name->kind == Node_FileDId ? kStString : kStVariant;
    return static_cast<std::uint8_t>(word & 0x0F);
}

// A file function: its arguments against the descriptor's words as for a built-in, then
// 3 BC_FILE and the index.
std::uint8_t Emitter::FileFunction(ParseNode* n) {
    ParseNode* name = FirstChild(n);
    const std::uint8_t index = FileFunctionIndex(name);
    const BuiltinDescriptor& d = FileOpDescriptors()[index];
    std::vector<ParseNode*> given;
    for (ParseNode* a = NextSibling(name); a; a = a->next) {
        // An empty pair of parentheses is a node of its own and must not count as an argument.
        if (a->kind == Node_EmptyParens) continue;
        given.push_back(a->kind == Node_FileNumber ? FirstChild(a) : a);  // INPUT$(n, #f)
    }
    const std::string word(FileOpName(index));
    // Failing here leaves before BC_FILE is written, so no file operation follows an incomplete
    // set of operands.
    if (!BuiltinArguments(kNoBuiltin, d, FileOpArgPatterns(), given, name->kind == Node_FileDId,
                          word))
        return kStError;
    Op(BC_FILE);
    Byte(index);
    // The operation replaces its operands with one result, so the depth changes by 1 - d.count: no
    // operands add 1, one leaves it alone, three drop 2. The descriptor's count is used, not the
    // number of arguments written.
    if (d.count == 0)
        Add(1);
    else
        Drop(d.count - 1);
    const std::uint8_t type = FileFunctionType(n);
    // The run time shares one sub-operation between both spellings, so the result is brought to
    // the promised type afterwards. This works in place and leaves the depth as it is.
    if (FileOpArgPatterns()[d.pattern] & kArgVariantOrString)
        Op(type == kStString ? BC_CVT_STRING : BC_MARK_VARIANT);
    return type;
}

// Each case pushes its operands in the order the run time expects and ends with the file
// operation. An operand that fails returns at once, so the operation is not emitted for it.
void Emitter::FileStatement(ParseNode* n) {
    ParseNode* c = FirstChild(n);
    // Answers false for a missing node or one that is not a file number, which makes the calling
    // case stop.
    auto number = [&](ParseNode* f) {
        return f && f->kind == Node_FileNumber ? ExpressionAs(FirstChild(f), 1) : false;
    };
    auto target = [&](ParseNode* t) {
        if (RefSymbol(t) == 0) return false;
        Reference(t, true);
        return true;
    };
    switch (n->kind) {
        case Node_OPENSTMT: {
            if (!ExpressionAs(c, kStString)) return;
            std::uint16_t mode = 0;
            ParseNode* file = nullptr;
            ParseNode* len = nullptr;
            // The clauses are told apart by kind, so their order does not matter; mode flags are
            // combined with OR.
            for (ParseNode* x = c->next; x; x = x->next) {
                if (x->kind == Node_FILEFLAG)
                    mode |= x->flags;
                else if (x->kind == Node_FileNumber)
                    file = x;
                else if (x->kind == Node_LenExpr)
                    len = x;
            }
            Op(BC_PUSH_INT16);
            Word(mode);
            Add(1);
            if (!number(file)) return;
            if (len) {
                if (!ExpressionAs(FirstChild(len), 1)) return;
            } else {
                // EMPTY stands for a length left out, so OPEN always has four operands: name,
                // mode, file number, length.
                Op(BC_PUSH_EMPTY);
                Add(1);
            }
            return FileOp(kSubOpen);
        }
        case Node_CLOSESTMT:
            if (c == nullptr) {
                Op(BC_PUSH_EMPTY);
                Add(1);
                return FileOp(kSubClose);
            }
            // Each file gets its own operation: CLOSE #1, #2 emits number and close twice, with
            // EndDepth run after each pair.
            for (; c; c = c->next) {
                if (!number(c)) return;
                FileOp(kSubClose);
                EndDepth();
            }
            return;
        case Node_RESETSTMT:
            return FileOp(kSubReset);
        case Node_WRITESTMT: {
            if (!number(c)) return;
            int count = 0;
            for (ParseNode* x = c->next; x; x = x->next, ++count)
                if (!ExpressionAs(x, kAsIs)) return;
            // The count is written as one byte after the operation, so 256 items would read back
            // as 0.
            if (count > 255) return Error(kCompileTooManyItems);
            FileOp(kSubWrite);
            return Byte(static_cast<std::uint8_t>(count));
        }
        case Node_INPUTSTMT: {
            if (!number(c)) return;
            int count = 0;
            for (ParseNode* x = c->next; x; x = x->next, ++count)
                if (!target(x)) return;
            if (count > 255) return Error(kCompileTooManyItems);
            FileOp(n->flags == kSubLineInput ? kSubLineInput : kSubInput);
            // Only the plain input form carries a count byte; writing one after LINE INPUT would
            // put a stray byte in the code stream.
            if (n->flags != kSubLineInput) Byte(static_cast<std::uint8_t>(count));
            return;
        }
        case Node_PUTSTMT: {
            if (!number(c)) return;
            ParseNode* x = c->next;
            if (x && x->kind == Node_RecordNum) {
                if (!ExpressionAs(FirstChild(x), 2)) return;
                x = x->next;
            } else {
                // Without a record number, EMPTY fills its place and x still points at the
                // variable, which is pushed next as a reference for both PUT and GET.
                Op(BC_PUSH_EMPTY);
                Add(1);
            }
            if (!target(x)) return;
            return FileOp(n->flags == TokPut ? kSubPut : kSubGet);
        }
        // The operation always takes two bounds: no range gives 0 and 0, a range with only an end
        // such as TO 9 gives 1 and 9, and a single record 5 gives 5 and 5, its expression being
        // generated twice.
        case Node_LOCKSTMT: {
            if (!number(c)) return;
            ParseNode* r = c->next;
            if (r == nullptr) {
                Op(BC_PUSH_LONG_0);
                Op(BC_PUSH_LONG_0);
                Add(2);
            } else if (r->kind == Node_RecordToSpec) {
                Op(BC_PUSH_LONG_1);
                Add(1);
                if (!ExpressionAs(FirstChild(r), 2)) return;
            } else {
                ParseNode* first = FirstChild(r);
                ParseNode* second = NextSibling(first);
                if (!ExpressionAs(first, 2) || !ExpressionAs(second ? second : first, 2)) return;
            }
            return FileOp(n->flags == TokLock ? kSubLock : kSubUnlock);
        }
        case Node_FSTRSTMT:
            for (ParseNode* x = c; x; x = x->next)
                if (!ExpressionAs(x, kStString)) return;
            // The node's flags hold the sub-operation itself, so one case serves every statement
            // whose operands are all strings.
            return FileOp(static_cast<std::uint8_t>(n->flags));
        case Node_SEEKSTMT:
        case Node_WIDTHSTMT:
            if (!number(c) || !ExpressionAs(NextSibling(c), n->kind == Node_SEEKSTMT ? 2 : 1))
                return;
            return FileOp(n->kind == Node_SEEKSTMT ? kSubSeek : kSubWidth);
        case Node_SETATTRSTMT:
            if (!ExpressionAs(c, kStString) || !ExpressionAs(NextSibling(c), 1)) return;
            return FileOp(kSubSetAttr);
        default:
            return;
    }
}

}  // namespace codegen
}  // namespace merok::script
