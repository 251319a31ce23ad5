// The declaration machinery the semantic actions call: type words, DEFtype defaults, the As
// clause, storage in module data, frames and instances, array bounds, name resolution
// through the nested scopes, duplicate checks, parameters, forward declarations and parent
// methods. Checks report compile errors through the driver and let the compilation go on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script/core/data_types.h"
#include "script/core/symbol_records.h"
#include "script/core/symbol_table.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

struct CompileContext;
struct ParseNode;
struct CallableSymbol;  // scanner.h
enum class NameScope;   // scanner.h

// Folds a constant expression into out, converted to the wanted data type (8: keep the
// value's own type). Answers 0 on success. The code generator installs the evaluator that
// runs the expression's code on the session's thread; until then a literal folder serves.
using ConstantEvaluator =
    std::function<int(ParseNode* expr, ValueSlot& out, std::uint8_t wanted, CompileContext& ctx)>;

// Options seen.
inline constexpr std::uint8_t kOptBase0 = 1, kOptBase1 = 2, kOptDeclare = 4, kOptCompareBinary = 8,
                              kOptCompareNocase = 16, kOptPublic = 32;

// Scope flags of the compile context.
inline constexpr std::uint8_t kScopeModule = 1, kScopeClass = 2, kScopeType = 4,
                              kScopeProcedure = 8;

inline constexpr int kDeftypeAll = 26;  // the 27th DEFtype entry: every name

// Declaration state of one compilation.
// A name the statement-call test looked up in the module's own tables: its hash and place in
// the pool, and the record found (or 0), which holds while the tables' chains (the module's
// symbol_links and name_links), the scope and the procedure being declared stay the same;
// the record's kind is read again at each use.
struct CallableAnswer {
    const void* module = nullptr;
    std::uint32_t links = 0, named = 0;
    std::uint16_t declaring = 0;
    std::uint16_t record = 0;  // 0: not in the tables
    std::uint16_t hash = 0, nameOffset = kNoName;
    std::uint8_t scopeFlags = 0;
    std::uint8_t length = 0;  // 0: empty
    std::array<char, 40> name{};
};

struct DeclarationState {
    std::uint8_t flags = 0;           // copied into every symbol made
    std::uint8_t statementFlags = 0;  // what the end of a declaration restores
    std::uint8_t savedFlags = 0;      // across a procedure
    std::uint8_t moduleDefault = 0;   // 0x10 after OPTION PUBLIC
    std::uint8_t savedScope = 1;
    bool publicWritten = false;
    bool privateWritten = false;
    std::uint8_t options = 0;
    bool anyExplicit = false;
    bool forbidsDeftype = false;
    bool implicitDecl = false;
    bool arrayDeclared = false;
    bool rangeBad = false;
    bool procedureOpen = false;  // a SUB or FUNCTION header opened the procedure scope
    std::uint8_t deftypeKeyword = 0;
    std::uint16_t declaring = 0;  // procedure half, TYPE or CLASS being declared
    std::uint16_t replaced = 0;   // what declaring replaced
    std::uint16_t current = 0;    // current TYPE or CLASS
    std::array<std::uint8_t, 27> deftype{};
    std::uint16_t nameNew = kNoName, nameDelete = kNoName, nameInitialize = kNoName,
                  nameTerminate = kNoName, nameObject = kNoName;
    std::array<std::vector<std::uint16_t>, kSymbolChains> memberNames;
    ConstantEvaluator evaluate;  // empty: the literal folder
    std::array<CallableAnswer, 16> callables{};
};

// Resets the state for a new compilation and interns the names the checks compare against.
void StartDeclarations(CompileContext& ctx);

// Data type of a type-suffix index (0 to 5), 10 for none.
std::uint8_t SuffixDataType(int suffixIndex);

std::uint8_t DefaultTypeOfName(std::uint16_t nameOffset, CompileContext& ctx);

// Length of the identifier's text without its suffix; the suffix index goes to suffix (7 for
// none). Longer than kMaxNameLength: cut to it and error 11.
inline constexpr std::uint16_t kMaxNameLength = 40;
std::uint16_t ScanNameLength(std::string_view text, int& suffix, CompileContext& ctx);

struct TypeRecord {
    std::uint16_t typeWord = 0;
    std::uint16_t second = 0;
    std::uint16_t nameOffset = kNoName;
    int suffix = 7;
};
// Fills the type of the declaration item (IDDCL, shape, optional type node) and answers the
// size of its scalar part.
std::uint16_t ParseTypeClause(ParseNode* item, TypeRecord& type, bool takeDefault,
                              CompileContext& ctx);

// Storage class of a variable that ReserveVariableSpace places now: module data at module
// level and in a STATIC procedure, local in other procedures, member in a TYPE or CLASS body.
std::uint8_t StorageClassOfScope(const CompileContext& ctx);

// Storage offset of n bytes in the scope being declared; error 80 or 191 goes to error and 0
// is answered (nothing reserved).
std::uint16_t ReserveVariableSpace(std::uint32_t size, bool align, std::uint16_t& error,
                                   CompileContext& ctx);

// Declares the bounds of an array variable from its ArrayDecl node; answers 0, 22, 29 or 96.
// The element count (up to 65,535) goes to count.
std::uint16_t DeclareArrayBounds(ParseNode* shape, std::uint16_t variable, bool deferred,
                                 std::uint32_t& count, CompileContext& ctx);

// 0 with the value for an Integer literal, a named Integer constant, or a Long that fits in
// 16 bits; else -1.
int ConstantIntegerValue(ParseNode* expr, std::int16_t& value, CompileContext& ctx);
int EvaluateConstantNode(ParseNode* expr, ValueSlot& out, std::uint8_t wanted, CompileContext& ctx);

// Tables.
TableRef CurrentScopeTable(CompileContext& ctx);
// Where declarations go now: the procedure's local table, a TYPE or CLASS's member table, or
// table 0.
TableRef DeclarationTable(CompileContext& ctx);

// Symbol found for a name; inScope when it is in the current scope table.
std::uint16_t FindDeclaredName(std::string_view name, bool typeName, bool& inScope,
                               CompileContext& ctx);
// What a name is for the scanner's statement-call test: the declared symbol's kind and, for
// external and host procedures, its result type word.
CallableSymbol LookupCallable(std::string_view upperName, NameScope scope, CompileContext& ctx);

// 0, 6 or 136.
std::uint16_t CheckNewName(std::uint16_t nameOffset, std::uint16_t hash, bool typeName,
                           bool isPublic, CompileContext& ctx);
// The member of the class chain with that name, or 0.
std::uint16_t FindMemberInClassChain(std::uint16_t classSymbol, std::uint16_t nameOffset,
                                     std::uint16_t hash, CompileContext& ctx);

// Calls f(record) for each parameter of a procedure half in order; a FUNCTION's result
// (parameter 0, the first record of its local table) is not among them.
template <class F>
void ForEachParameter(const ScriptModule& m, std::uint16_t proc, F&& f) {
    bool skipResult = SymbolKind(m, proc) == kSymFunction;
    ForEachSymbol(m, TableRef::InBlock(static_cast<std::uint16_t>(proc + sym::kLocalTable)),
                  [&](std::uint16_t rec) {
                      if (SymbolKind(m, rec) != kSymVariable ||
                          (SymbolFlags(m, rec) & kFlStorageMask) != kStoreParameter)
                          return;
                      if (skipResult) {
                          skipResult = false;
                          return;
                      }
                      f(rec);
                  });
}

// Numbers the parameter symbols of the procedure's local table from first on; answers the next.
int NumberParameters(std::uint16_t procedure, int first, CompileContext& ctx);

// Makes (or finds) the SUB a forward reference names; answers its offset or 0.
std::uint16_t DeclareForwardSub(std::uint16_t nameOffset, std::uint16_t hash, CompileContext& ctx);
// 0, 99 or 100.
std::uint16_t CheckParentMethod(std::uint16_t procedure, CompileContext& ctx);

// The name of the identifier node interned in the module's pool (cut to 40 characters,
// upper-cased): the node gets the name offset, its hash and the suffix code.
void InternIdentifier(ParseNode* node, CompileContext& ctx);
// The same for a name that may not carry a type suffix (error 7).
void InternDeclaredName(ParseNode* node, CompileContext& ctx);

// A declaration item that constructs its object (DIM x AS NEW c(...) when isNew, or a scalar
// of a product class constructed with its declaration) becomes a CONSTRUCTOR node for the
// code generator: its value is the declared variable's symbol, its children stay the
// declared name, the shape, the class name and the constructor's arguments. NEW on an array
// or a LIST is error 77 and leaves the node as it is. Answers whether the node was turned.
bool PrepareNewClause(ParseNode* item, bool isNew, CompileContext& ctx);

// A FORALL alias (kind 5, 14 bytes) or iteration variable (12 bytes) with type word 0, the
// current declaration flags and three value slots of storage; not in any table. A storage
// error is reported (severity 2) and answers 0.
std::uint16_t MakeIterationVariable(std::uint8_t kind, CompileContext& ctx);

// Member-name set of the TYPE or CLASS block being declared.
void AddMemberName(std::uint16_t nameOffset, std::uint16_t hash, CompileContext& ctx);
bool HasMemberName(std::uint16_t nameOffset, std::uint16_t hash, const CompileContext& ctx);
void ClearMemberNames(CompileContext& ctx);

// Empties the 13 hash chains of a local table (unlinking the records) and re-adds a record.
void ClearScopeHashChains(TableRef table, ScriptModule& module);
void AddToScopeHashChain(TableRef table, std::uint16_t record, std::uint16_t hash,
                         ScriptModule& module);

// Text of a string literal without its delimiters, doubled delimiters made single.
std::string UnquoteStringLiteral(std::string_view literal);

// Reports id with the name at a pool offset as its argument.
void ReportNamed(std::uint16_t id, std::uint16_t nameOffset, int severity, CompileContext& ctx);
void ReportText(std::uint16_t id, std::string_view text, int severity, CompileContext& ctx);

}  // namespace merok::script
