// The semantic action table, indexed by action number. The parser's own part of the
// actions lives here: statement positions, block nesting and the hand-over of finished
// statements to the code generator. Slots without an action here are filled by the
// declaration and reference actions as they are built.
#include "script/compiler/compile_driver.h"
#include "script/compiler/decl_actions.h"
#include "script/compiler/event_actions.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/numeric_constants.h"
#include "script/compiler/reference_actions.h"
#include "script/compiler/statement_actions.h"

namespace merok::script {

namespace {

// Stamps a statement node with its place: hashOrLine takes the line in the text being read,
// suffixOrLine the main text's line, and valueArea the included file. Inside an include
// suffixOrLine is left as it was. Without a node nothing happens, and the nesting is not raised
// either.
void StatementPosition(CompileContext& ctx) {  // 36
    ParseNode* node = ctx.actionValue;
    if (node == nullptr) return;
    node->hashOrLine = ctx.tokens != nullptr ? ctx.tokens->CurrentLine() : 0;
    if (ctx.tokens != nullptr && ctx.includeDepth == 0) node->suffixOrLine = ctx.tokens->MainLine();
    node->valueArea = 0;
    if (ctx.tokens != nullptr && ctx.includeDepth > 0) {
        const std::string_view file = ctx.tokens->IncludeFileName();
        // Only the last name is compared, so a run of statements from one file shares an entry,
        // while coming back to a file adds it again: statements from A, B and A give valueArea 1,
        // 2 and 3. The number is one-based because 0 stands for the main text.
        if (ctx.includeNames.empty() || ctx.includeNames.back() != file)
            ctx.includeNames.emplace_back(file);
        node->valueArea = static_cast<std::uint32_t>(ctx.includeNames.size());
    }
    // A production whose parameter is 1 also opens a block level, which makes StatementOfList hold
    // statements back until the level is closed.
    if (ProductionParameter(ctx) == 1) ++ctx.blockNesting;
}

void RaiseNesting(CompileContext& ctx) {
    ++ctx.blockNesting;
}  // 71

// The test keeps the count at 0 when a block end arrives without a counted start.
void LowerNesting(CompileContext& ctx) {  // ends of DO, FOR, IF, FORALL, SELECT, WHILE
    if (ctx.blockNesting > 0) --ctx.blockNesting;
}

// The statement a list production just added: the last node of its value.
ParseNode* LastStatement(CompileContext& ctx) {
    // A list value points to its newest statement through last; a value without one is itself the
    // single statement.
    ParseNode* v = ctx.actionValue;
    if (v == nullptr) return nullptr;
    return v->last != nullptr ? v->last : v;
}

// The statement is part of the tree under actionValue, so code is generated before the tree is
// freed, and the pointer must not be used after this call.
void HandOver(ParseNode* statement, CompileContext& ctx) {
    GenerateStatement(statement, ctx);
    FreeNodeTree(ctx.actionValue, ctx);
}

void StatementOfList(CompileContext& ctx) {  // 80
    // Inside a block the tree is kept, because the finished block is generated as a whole. With
    // two levels open the count is 2; the inner end leaves 1 and statements are still held, the
    // outer end leaves 0 and the next call here generates.
    if (ctx.blockNesting > 0) return;
    ParseNode* statement = LastStatement(ctx);
    if (statement == nullptr) return;
    // The kind is tested behind the line number wrapper. A variable declaration generates no code
    // here, but its tree is freed like the others; a wrapper without a child still goes to the
    // generator.
    ParseNode* inner = statement->kind == Node_LINENUM ? statement->firstChild : statement;
    if (inner == nullptr || inner->kind != Node_VARDCL) GenerateStatement(statement, ctx);
    FreeNodeTree(ctx.actionValue, ctx);
}

void HeaderEnd(CompileContext& ctx) {  // 21: a parent-constructor clause's arguments end here too
    ActEndConstructorArguments(ctx);
    ActHeaderEnd(ctx);
}

// Unlike StatementOfList, this looks neither at the nesting nor at the statement's kind.
void StatementOfBody(CompileContext& ctx) {  // 72
    ParseNode* statement = LastStatement(ctx);
    if (statement != nullptr) HandOver(statement, ctx);
}

// Node kinds and plain numbers index the same table, so a new entry must not reuse a taken number:
// the later assignment would silently replace the earlier one. The braces value-initialise the
// array, which leaves slots without an assignment empty.
constexpr std::array<SemanticAction, kSemanticActionCount> MakeTable() {
    std::array<SemanticAction, kSemanticActionCount> t{};
    t[Node_CASEISEXPR] = ActCaseIs;
    t[Node_BISTMT] = ActBuiltinStatement;
    t[Node_DOEVENTSSTMT] = ActSubprogramStatement;
    t[Node_ENDSTMT] = ActSubprogramStatement;
    t[Node_EXECUTESTMT] = ActExecuteStatement;
    t[Node_RETURNSTMT] = ActSubprogramStatement;
    t[Node_SENDKEYSSTMT] = ActSubprogramStatement;
    t[Node_STOPSTMT] = ActSubprogramStatement;
    t[Node_LABELDEF] = ActLabelDefinition;
    t[Node_COERCECALL] = ActCoerceCall;
    t[Node_INTRCALL] = ActBuiltinCall;
    t[Node_GOTOSTMT] = ActSubprogramStatementForm;
    t[Node_ONERRORSTMT] = ActOnError;
    t[Node_ONEVENTSTMT] = ActOnEvent;
    t[Node_ONGOTOSTMT] = ActSubprogramStatementForm;
    t[Node_RESUMESTMT] = ActSubprogramStatementForm;
    t[Node_FILEFLAG] = ActStatementForm;
    t[Node_FSTRSTMT] = ActStatementForm;
    t[Node_INPUTSTMT] = ActStatementForm;
    t[Node_LOCKSTMT] = ActStatementForm;
    t[Node_PUTSTMT] = ActStatementForm;
    t[Node_REDIMSTMT] = ActStatementForm;
    t[Node_CLASSDCL] = ActClassHeader;
    t[Node_CONSTDCL] = ActConstant;
    t[Node_CORTNAME] = ActTypeName;
    t[Node_CSUBPDECL] = ActExternalProcedure;
    t[Node_DEFTYPE] = ActDeftype;
    // The block kinds that use LowerNesting close one level, opened by slot 71 or by a
    // StatementPosition with parameter 1.
    t[Node_DOBLOCK] = LowerNesting;
    t[Node_ENDCLASS] = ActEndClass;
    t[Node_EVENTID] = ActEventId;
    t[Node_FWDDCL] = ActForward;
    t[Node_IDDCL] = ActDeclaredId;
    t[Node_LRANGE] = ActRangeLetter;
    t[Node_SUBPDCL] = ActProcedureHeader;
    t[Node_TYPEDCL] = ActTypeHeader;
    t[Node_USESTMT] = ActUse;
    t[Node_FORBLOCK] = LowerNesting;
    t[Node_FULLSUBPDCL] = HeaderEnd;
    t[Node_BINDSTMT] = ActEndConstructorArguments;
    t[Node_CONSTRUCTOR] = ActEndConstructorArguments;
    t[67] = ActConstructorArguments;
    t[88] = ActSingleIfLine;
    t[Node_IFBLOCK] = ActIf;
    t[Node_ITERBLOCK] = LowerNesting;
    t[Node_LINENUM] = StatementPosition;
    t[Node_NCONST] = ActNumericConstant;
    t[Node_PROPDCL] = ActPropertyHeader;
    t[Node_REDIMITEM] = ActRedimItem;
    t[Node_SELECTBLOCK] = LowerNesting;
    t[Node_SUBPBLK] = ActProcedureEnd;
    t[Node_WHILEBLOCK] = LowerNesting;
    t[71] = RaiseNesting;
    t[68] = ActEndSection;
    t[69] = ActEndDeclaration;
    t[72] = StatementOfBody;
    t[73] = ActEndType;
    t[79] = ActOption;
    t[80] = StatementOfList;
    t[85] = ActModuleLevel;
    t[86] = ActDeclKeyword;
    t[87] = ActDeftypeKeyword;
    t[70] = ActParentMember;
    t[74] = ActEndOfReference;
    t[76] = ActMeBeforeDot;
    t[82] = ActLeadingDot;
    t[84] = ActObjectBeforeDot;
    return t;
}

}  // namespace

const std::array<SemanticAction, kSemanticActionCount> kSemanticActions = MakeTable();

}  // namespace merok::script
