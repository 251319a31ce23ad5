// The scanner: turns source text into the parser's tokens, handles the line continuation
// character, comments, %REM blocks and the %INCLUDE directive, and classifies identifiers
// against the keyword table with the context rules that the parser's state switches on.
#pragma once

#include "script/compiler/keyword_table.h"
#include "script/compiler/source_reader.h"
#include "script/core/compile_error_texts.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace merok::script {

// ScanToken answers the negative scanner codes of compile_context.h (kScanNoToken ...).

// The compile error that reports a keyword with a type suffix it cannot take.

// Identifiers are cut to this length where they are declared or looked up.
inline constexpr std::size_t kMaxIdentifierLength = 40;

// The next token: its number, or a negative code above. The token's text is
// reader.Slice(reader.tok_start, reader.pos).
int ScanToken(SourceReader& reader);

// 0 to 5 for a last character of % & ! # @ $ (in that order), 7 when it is no type suffix.
int SuffixIndex(char last);

// What a name visible at the current place is, for telling a statement call.
struct CallableSymbol {
    std::uint8_t kind = 0;          // symbol kind, 0 when not found
    std::uint16_t result_type = 0;  // for external or host procedures and methods
};
enum class NameScope { DefaultClass, Class, Current };
using CallableLookup = std::function<CallableSymbol(std::string_view upper_name, NameScope scope)>;

struct ScanContext {
    SourceReader* reader = nullptr;
    const KeywordTable* keywords = nullptr;

    // Set by the parser from its state before each identifier.
    bool after_option = false;  // COMPARE is a keyword only directly after OPTION
    bool member_name = false;   // after '.', or wherever a member name is expected
    bool member_decls = false;  // where member declarations start in a TYPE or CLASS body
    bool in_class = false;      // inside a CLASS body
    bool statement_start = false;
    bool rem_allowed = false;  // REM turns the rest of the line into a comment here too
    bool sub_name = false;     // a statement call may stand here; cleared when taken

    // Kept by the scanner from one word to the next.
    bool next_member_name = false;
    bool next_member_decls = false;
    int remembered_keyword = 0;  // a keyword taken as a member name, for the error message

    CallableLookup lookup;                                                 // from the declarations
    std::function<void(std::uint16_t error, std::string_view text)> warn;  // severity-1 errors
};

// The token for the identifier just scanned (<id>, a keyword, LabelName, SubName, EndStmt).
int ClassifyIdentifier(ScanContext& context);
// Whether the identifier just scanned names a procedure callable as a statement.
bool IsCallableName(ScanContext& context);

}  // namespace merok::script
