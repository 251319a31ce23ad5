// The code generator's emitter: the state and helpers shared by the files that generate the
// code of the statement families (codegen_expressions.cpp and codegen_statements.cpp hold the
// expressions and the statements with control flow and PRINT; codegen_files.cpp the file
// statements and functions, and so on). Internal to the compiler.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiler/code_generator.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/declarations.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/tokens.h"
#include "script/core/builtin_table.h"
#include "script/core/module_image.h"
#include "script/core/opcodes.h"
#include "script/core/session_link.h"
#include "script/core/symbol_table.h"

namespace merok::script::codegen {

constexpr std::uint8_t kStVariant = 0, kStString = 6, kStObject = 9, kStNothing = 13;
constexpr std::uint8_t kAsIs = 8;

// Type mismatch, the run-time error, as the compiler reports it.
constexpr std::uint16_t kCompileRunTypeMismatch = kCompileRunErrorBase + kErrTypeMismatch;

// Operator kinds 106 to 135: typed opcode, generic opcode, binary, typing rule.
struct OperatorCode {
    std::uint8_t typed, generic;
    bool binary;
    std::uint8_t rule;
};
constexpr OperatorCode kNoOp{0, 0, false, 0};
inline constexpr OperatorCode kOperators[] = {
    {168, 168, false, 1},  // ABS
    {160, 160, true, 3},   // AND
    kNoOp,                 // BYVAL
    {132, 132, true, 1},   // CONCAT
    {136, 140, true, 5},   // DIV
    {146, 152, true, 2},   // EQ
    {157, 157, true, 3},   // EQV
    {143, 143, true, 6},   // EXP
    {170, 170, false, 1},  // FIX
    {171, 171, false, 1},  // FRACTION
    {147, 153, true, 2},   // GE
    {148, 154, true, 2},   // GT
    {141, 141, true, 4},   // IDIV
    {156, 156, true, 3},   // IMP
    {169, 169, false, 1},  // INT
    {146, 146, true, 2},   // IS
    {145, 151, true, 2},   // LE
    {161, 161, true, 7},   // LIKE
    {179, 179, false, 8},  // ZSI_INFO
    {144, 150, true, 2},   // LT
    {134, 138, true, 1},   // MINUS
    {142, 142, true, 4},   // MOD
    {135, 139, true, 1},   // MUL
    {149, 155, true, 2},   // NE
    {130, 130, false, 3},  // NOT
    {159, 159, true, 3},   // OR
    kNoOp,                 // PAREN
    {133, 137, true, 1},   // PLUS
    {129, 129, false, 0},  // UMINUS
    {158, 158, true, 3},   // XOR
};
static_assert(sizeof kOperators / sizeof kOperators[0] == Node_OP_XOR - Node_OP_ABS + 1);

inline bool IsOperator(int kind) {
    return kind >= Node_OP_ABS && kind <= Node_OP_XOR;
}
inline bool IsScalar(std::uint8_t t) {
    return t <= kStString;
}
inline bool IsNumeric(std::uint8_t t) {
    return t >= 1 && t <= 5;
}

// Conversion opcode of a static data type: 120 + its ValueType.
inline std::uint8_t ConversionOpcode(std::uint8_t dt) {
    return static_cast<std::uint8_t>(120 + ValueTypeOfDataType(dt));
}

class Emitter {
public:
    Emitter(CodeGenerator& g, CompileContext& ctx)
        : g_(g), ctx_(ctx), m_(*ctx.module), memos_(g.OpenEmitterMemos()) {}
    ~Emitter() { g_.CloseEmitterMemos(); }
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    void Statement(ParseNode* n);
    // A declaration's constant expression (CONST value, array bound, string length): typed
    // against `wanted` (a data type, or kAsIs), compiled quietly, run on the session's thread
    // and removed again. 0 with the value (a text as its name-pool offset), -1 when the
    // expression is not constant or does not evaluate.
    int EvaluateDeclarationConstant(ParseNode* n, ValueSlot& out, std::uint8_t wanted);

private:
    // ---- code and depth ----
    std::uint16_t Here() const { return m_.code.used; }
    void Op(std::uint8_t op) { EmitOpcode(op, m_); }
    void Word(std::uint16_t w) { EmitWord(w, m_); }
    void Byte(std::uint8_t b) { EmitOpcode(b, m_); }
    void Add(int n) {
        g_.depth = static_cast<std::uint16_t>(g_.depth + n);
        if (g_.depth > g_.maxDepth) g_.maxDepth = g_.depth;
    }
    void Drop(int n) {
        if (g_.depth > g_.maxDepth) g_.maxDepth = g_.depth;
        g_.depth = static_cast<std::uint16_t>(g_.depth >= n ? g_.depth - n : 0);
    }
    void EndDepth() {
        if (g_.depth > g_.maxDepth) g_.maxDepth = g_.depth;
        g_.depth = 0;
    }
    // Where the module's code, constant chain and symbol block stood, so that code emitted
    // to be run at compile time can be taken back.
    struct CodeMark {
        std::uint16_t code, chain, symbols, depth, maxDepth;
    };
    CodeMark Mark() const {
        return {Here(), m_.constant_chain, m_.symbols.used, g_.depth, g_.maxDepth};
    }
    bool RunEmitted(const CodeMark& mark);
    void Rewind(const CodeMark& mark) {
        for (std::uint32_t i = mark.symbols; i < m_.symbols.used; ++i) m_.symbols.set_u8(i, 0);
        m_.symbols.used = mark.symbols;
        m_.constant_chain = mark.chain;
        m_.code.used = mark.code;
        g_.depth = mark.depth;
        g_.maxDepth = mark.maxDepth;
    }
    // A placeholder jump operand; answers its offset.
    std::uint16_t Placeholder(std::uint16_t chain = 0) {
        const std::uint16_t at = Here();
        Word(chain);
        return at;
    }
    std::uint16_t PatchHere(std::uint16_t operand) {
        return PatchCodeWord(operand, static_cast<std::uint16_t>(Here() - (operand + 2)), m_);
    }
    void PatchChain(std::uint16_t head) {
        while (head != 0) head = PatchHere(head);
    }
    void JumpBack(std::uint8_t op, std::uint16_t target) {
        Op(op);
        Word(static_cast<std::uint16_t>(target - (Here() + 2)));
    }

    // ---- errors ----
    void Error(std::uint16_t id) { ReportCompileError(id, nullptr, kSeverityStatement, ctx_); }
    void ErrorNamed(std::uint16_t id, std::uint16_t name) {
        ReportNamed(id, name, kSeverityStatement, ctx_);
    }
    void ErrorText(std::uint16_t id, std::string_view text) {
        ReportText(id, text, kSeverityStatement, ctx_);
    }

    // ---- names and symbols ----
    std::string Upper(std::string_view s) const {
        std::string u(s);
        for (char& c : u)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return u;
    }
    std::uint16_t Resolve(ParseNode* id, bool declare);
    std::uint16_t DeclareImplicit(std::string_view base, int suffix);
    void CheckSuffix(std::uint16_t s, int suffix, std::string_view base) {
        // Without a suffix only a variable declared by a use with one is refused (6).
        if (suffix >= 7 &&
            !(SymbolKind(m_, s) == kSymVariable && (SymbolFlags(m_, s) & kFlForward)))
            return;
        ReportSuffix(s, suffix, base);
    }
    void ReportSuffix(std::uint16_t s, int suffix, std::string_view base);
    std::uint16_t suffixErrors_ = 0;  // names reported for a suffix that does not fit
    std::uint16_t TypeWordOf(std::uint16_t s) const { return m_.symbols.u16(s + sym::kTypeWord); }
    std::uint8_t StaticTypeOfWord(std::uint16_t tw) const {
        if (tw & (kTwArray | kTwList)) return tw & kTwList ? 12 : 11;
        if (tw & (kTwType | kTwClass | kTwHostClass)) return kStObject;
        const std::uint8_t dt = tw & 0xFF;
        return dt <= kStString ? dt : kStVariant;
    }
    ParseNode* RefName(ParseNode* ref) const {
        return ref && ref->kind == Node_REF ? FirstChild(ref) : nullptr;
    }
    ParseNode* RefArgs(ParseNode* ref) const {
        return ref && ref->kind == Node_REF ? NextSibling(FirstChild(ref)) : nullptr;
    }
    // The symbol a reference names; a name is resolved at its first use (ResolveReference).
    std::uint16_t RefSymbol(ParseNode* ref) {
        if (ref != nullptr && ref->kind == Node_REF && ref->value != 0)
            return static_cast<std::uint16_t>(ref->value);
        return ResolveReference(ref);
    }
    std::uint16_t ResolveReference(ParseNode* ref);
    // Whether s is the current FUNCTION's result variable (inline: every reference asks).
    bool IsCurrentResult(std::uint16_t s) const {
        if (g_.procedure == 0 || SymbolKind(m_, g_.procedure) != kSymFunction) return false;
        return SymbolKind(m_, s) == kSymVariable &&
               (SymbolFlags(m_, s) & kFlStorageMask) == kStoreParameter &&
               m_.symbols.u16(s + sym::kStorage) == 0 &&
               SymbolName(m_, s) == SymbolName(m_, g_.procedure);
    }

    // ---- expressions ----
    Typing OperatorTyping(ParseNode* n);
    Typing TypeOperator(ParseNode* q, const Typing& first);
    std::uint8_t TypeOf(ParseNode* n);
    std::uint8_t OperandType(ParseNode* n);
    std::uint8_t OperatorType(ParseNode* n, std::uint8_t* conv, bool* generic);
    std::uint8_t Expression(ParseNode* n);
    std::uint8_t OperatorExpression(ParseNode* n);
    bool IsConstant(ParseNode* n);
    bool ConstantOperator(ParseNode* q, bool first);
    // ZSI_INFO, IS and BYVAL are never constant.
    static bool ConstantKind(const ParseNode* q) {
        return q->kind != Node_OP_ZSI && q->kind != Node_OP_IS && q->kind != Node_OP_BYVAL;
    }
    bool IsConstantOperand(ParseNode* n);
    bool Fold(ParseNode* n, std::uint8_t type, std::uint8_t from = kAsIs);
    void Convert(std::uint8_t from, std::uint8_t to);
    bool ExpressionAs(ParseNode* n, std::uint8_t wanted);
    void Constant(const ValueSlot& v);
    void Reference(ParseNode* ref, bool asReference);
    void Variable(std::uint16_t s, bool asReference);

    // ---- statements ----
    void List(ParseNode* first);
    void Position(ParseNode* linenum);
    // Errors of severity 0 from here on stand at this statement position's line and file.
    void StatementAt(const ParseNode* pos);
    void Let(ParseNode* n);
    void CallStatement(ParseNode* n);
    void If(ParseNode* n);
    void Loop(ParseNode* n, bool isDo);
    void For(ParseNode* n);
    bool ForCounterFits(std::uint16_t var);
    void Select(ParseNode* n);
    void Exit(ParseNode* n);
    void Print(ParseNode* n);
    void ProcedureStart(ParseNode* n);
    std::uint16_t Label(ParseNode* n);
    void LabelReference(ParseNode* n);
    void DefineLabel(ParseNode* n);
    void Goto(ParseNode* n);
    void OnGoto(ParseNode* n);
    void OnError(ParseNode* n);
    void Resume(ParseNode* n);
    void RaiseError(ParseNode* n);

    // ---- file statements and file functions (codegen_files.cpp)
    void FileStatement(ParseNode* n);
    void FileOp(std::uint8_t subop) {
        Op(BC_FILE);
        Byte(subop);
    }
    bool IsFileFunction(const ParseNode* n) const;
    std::uint8_t FileFunctionType(ParseNode* n);
    std::uint8_t FileFunction(ParseNode* n);

    void ProcedureEnd(ParseNode* n);

    // ---- arrays, lists and FORALL (codegen_arrays.cpp) ----
    bool IsContainer(std::uint16_t s) const;
    bool IsElementReference(ParseNode* ref);
    std::uint16_t ElementTypeWord(std::uint16_t s) const;
    bool SettleDimensions(std::uint16_t s, std::size_t count);
    int Subscripts(std::uint16_t s, ParseNode* args);
    void Element(std::uint16_t s, ParseNode* args, bool asReference);
    void ContainerReference(std::uint16_t s, ParseNode* args, bool asReference);
    void AliasReference(std::uint16_t s, bool asReference);
    void Redim(ParseNode* n);
    std::uint16_t DeclareRedimArray(ParseNode* item);
    void Erase(ParseNode* n);
    void ForAll(ParseNode* n);
    std::uint16_t DeclareAlias(ParseNode* aliasNode, std::uint16_t container);
    void ListTag(ParseNode* n);
    void IsElement(ParseNode* n);

    // ---- built-in calls (codegen_builtins.cpp) ----
    // INTRCALL of a built-in function, COERCECALL, the built-in statements (BISTMT) and the
    // MID/MIDB statements. A call compiles to its argument slots in the order of the
    // descriptor's argument words, then the opcode and the index byte.
    std::uint8_t IntrinsicType(ParseNode* n);
    std::uint8_t IntrinsicCall(ParseNode* n);
    bool IntrinsicIsConstant(ParseNode* n);
    std::uint8_t CoerceType(ParseNode* n);
    std::uint8_t CoerceCall(ParseNode* n);
    void BuiltinStatement(ParseNode* n);
    void MidStatement(ParseNode* n);
    // The argument slots of built-in `index` of a descriptor table, from the given argument
    // nodes (VoidExpr for an empty one); answers false after an error.
    bool BuiltinArguments(std::uint8_t index, const BuiltinDescriptor& d,
                          std::span<const std::uint16_t> words,
                          const std::vector<ParseNode*>& given, bool dollar, std::string_view name);
    bool BuiltinArgument(ParseNode* a, std::uint16_t word, bool dollar, bool lenArgument);
    bool StringTarget(ParseNode* target);
    void EmitBuiltin(std::uint8_t index, int slots, bool result);

    // ---- objects: NEW, SET, BIND, DELETE, class bodies, ON EVENT, USE (codegen_classes.cpp) ----
    // The class symbol of an object-typed variable, FUNCTION or PROPERTY half; 0 for others.
    std::uint16_t ClassOf(std::uint16_t s) const;
    bool IsScriptClass(std::uint16_t cls) const;
    bool IsProductClass(std::uint16_t cls) const;
    bool ClassCompatible(std::uint16_t wanted, std::uint16_t given) const;
    bool ConstructorArguments(std::uint16_t ctor, ParseNode* args, std::uint16_t cls);
    bool TargetReference(ParseNode* target);
    std::uint16_t RecordTypeOf(ParseNode* ref);
    bool RecordAssignmentFits(ParseNode* target, ParseNode* value);
    std::uint16_t ProductConstructor(std::uint16_t cls);
    void New(ParseNode* target, std::uint16_t var, ParseNode* classNode, bool inDeclaration);
    void DeclarationList(ParseNode* n);
    bool PropertySetFrame(std::uint16_t prop);
    void PropertyAssignment(std::uint16_t prop, ParseNode* value, bool object);
    bool ObjectValue(ParseNode* value, std::uint16_t cls, std::uint16_t targetName);
    void Set(ParseNode* n);
    void Bind(ParseNode* n);
    void Delete(ParseNode* n);
    std::uint16_t ParentClass(std::uint16_t cls) const;
    template <typename F>
    void ParentCall(std::uint16_t proc, F&& bind);
    void ParentConstructor(std::uint16_t proc, ParseNode* clause);
    void ParentDestructor(std::uint16_t proc);
    bool ParentDestructorFollows(std::uint16_t proc);
    std::uint16_t ClassProcedure(std::uint16_t cls, bool isNew);
    void ClassEnd(ParseNode* n);
    void OnEvent(ParseNode* n);
    void Use(ParseNode* n);

    // ---- objects: references and calls (codegen_objects.cpp) ----
    // How a procedure is reached: by name (33, or 37 for a method of Me), through the object
    // on the stack (36), or as a parent's member written with '..' (38).
    enum class Via : std::uint8_t { Plain, Object, Parent };
    // A parameter as argument binding sees it: its type word and class (or fixed length) word.
    struct Parameter {
        std::uint16_t type = 0;
        std::uint16_t second = 0;
    };
    // Opens the frame, binds the arguments and calls; a PROPERTY as an assignment target
    // (asTarget) calls its SET half, whose last argument the caller pushes after this.
    void Call(std::uint16_t proc, ParseNode* args, std::uint16_t name, Via via = Via::Plain,
              bool asTarget = false);
    // Emits the arguments against proc's parameters; ctorClass names the class of a
    // constructor (error 143 instead of 42). Answers the number emitted, -1 after an error.
    int Arguments(std::uint16_t proc, ParseNode* args, std::uint16_t name,
                  std::uint16_t ctorClass = 0, int extra = 0);
    bool Argument(ParseNode* a, Parameter p, bool registered);
    std::vector<Parameter> Parameters(std::uint16_t proc, bool& furtherAsIs);
    bool IsReferenceTo(ParseNode* a, std::uint8_t type);
    std::uint16_t CurrentClass() const;
    std::uint16_t DefaultClass();
    ParseNode* DotMember(ParseNode* dotref) const;
    ParseNode* DotObject(ParseNode* dotref) const;
    std::uint16_t MemberSymbol(ParseNode* dotref);
    std::uint16_t ObjectClass(ParseNode* object);
    void ObjectPart(ParseNode* object, bool ofTarget = false);
    bool IsRecordListElement(ParseNode* ref);
    void Member(ParseNode* dotref, bool asReference, bool ofTarget = false);
    void ThroughObject(std::uint16_t s, ParseNode* ref, bool asReference);
    void PushMe();
    bool IsObjectOperand(ParseNode* n);
    bool IsValueReference(ParseNode* n);
    void ProductReference(ParseNode* n, std::uint16_t cls);
    void PushName(std::string_view text);
    std::string IdName(ParseNode* id);
    bool IsPropertySet(ParseNode* target);
    void MemberPropertyAssignment(ParseNode* target, ParseNode* value);
    void ReportMemberUse(ParseNode* object, std::uint16_t member, bool notValue);
    bool objectPart_ = false;  // the object part of a member reference is being emitted
    // $Name: the host's value (event 20), asked once per node; false after error 92.
    bool ProductConstant(ParseNode* n, ValueSlot& out);

    CodeGenerator& g_;
    CompileContext& ctx_;
    ScriptModule& m_;
    // Per statement: the typings and the compile-time constancy of its operators.
    EmitterMemos& memos_;
    bool evaluationFailed_ = false;  // a compile-time evaluation of the statement failed
};

}  // namespace merok::script::codegen
