// The state of one compilation: parser stacks, node pool, error reporting, the scanner's
// context flags and the hooks to the token source and the code generator.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiler/declarations.h"
#include "script/compiler/parse_tree.h"
#include "script/core/session_link.h"

namespace merok::script {

struct CompileContext;

extern "C" {
// The host's error procedure: (session, module, 0, error id, line, text, included file or
// null). A nonzero answer ends the compilation.
typedef std::uint16_t (*CompileErrorProc)(SessionLink* session, ScriptModule* module,
                                          std::uint16_t zero, std::uint16_t id, std::uint16_t line,
                                          const char* text, const char* includeFile);
}

// Negative scanner codes.
inline constexpr int kScanNoToken = -1;
inline constexpr int kScanUnterminatedRem = -2;
inline constexpr int kScanUnterminatedMultiline = -3;
inline constexpr int kScanMultilineString = -4;
inline constexpr int kScanInclude = -5;
inline constexpr int kScanIncludeEnd = -6;
inline constexpr int kScanBadContinuation = -7;
inline constexpr int kScanTokenTooLong = -8;
inline constexpr int kScanTooManyLines = -9;
inline constexpr int kScanUnterminatedString = -10;
inline constexpr int kScanBadAfterInclude = -11;
inline constexpr int kScanUnterminatedBracket = -12;

// Where the tokens come from: the scanner over the source reader, or a prepared list.
class TokenSource {
public:
    virtual ~TokenSource() = default;
    // The next token number, or a negative scanner code.
    virtual int ScanToken(CompileContext& ctx) = 0;
    // The scanner action of <id>: the identifier's token after classification.
    virtual int ClassifyIdentifier(CompileContext& ctx) = 0;
    // Text of the token just scanned (the first character of the offending run for -1).
    virtual std::string_view TokenText() const = 0;
    // Line in the current text.
    virtual std::uint16_t CurrentLine() const = 0;
    // Line in the main text.
    virtual std::uint16_t MainLine() const = 0;
    // Switches to the included file; false when it cannot be opened.
    virtual bool BeginInclude(CompileContext& ctx, std::string_view fileName) = 0;
    // Back to the including text.
    virtual void EndInclude(CompileContext& ctx) = 0;
    // Name of the included file being read, empty in the main text.
    virtual std::string_view IncludeFileName() const = 0;
};

// Receives every finished statement (the code generator; a recorder in tests).
class StatementGenerator {
public:
    virtual ~StatementGenerator() = default;
    // Generates the statement's code; answers the code offset where it began.
    virtual std::uint16_t Generate(ParseNode* statement, CompileContext& ctx) = 0;
};

// Context flags of the scanner, set by the parser from its state before each token.
struct ScannerFlags {
    bool statementStart = false;  // END and REM statements, SubName allowed
    bool afterDot = false;        // the next word is a member name
    bool dotStatement = false;    // ... of a statement call
    bool memberDecl = false;      // member declarations of a TYPE or CLASS start here
    bool compareAllowed = false;  // COMPARE is a keyword (after OPTION)
    bool remAllowed = false;
};

inline constexpr int kStateStackLimit = 380;
inline constexpr int kPendingLimit = 200;
inline constexpr int kErrorLimit = 20;
inline constexpr int kMaxIncludeDepth = 16;

// A stack of at most N entries kept in place. It checks nothing: the parser checks its
// limits before a push (the state stack and the pending list raise their errors, the value
// stack never holds more entries than the state stack plus one).
template <typename T, std::size_t N>
class FixedStack {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& back() { return items_[size_ - 1]; }
    const T& back() const { return items_[size_ - 1]; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }
    void push_back(T value) { items_[size_++] = value; }
    void pop(std::size_t n) { size_ -= n; }
    void clear() { size_ = 0; }
    // Empties the stack and pushes one entry.
    void assign(T value) {
        items_[0] = value;
        size_ = 1;
    }

private:
    std::size_t size_ = 0;
    std::array<T, N> items_{};
};

// Report flag bits.
inline constexpr std::uint16_t kReportSuppressNonFatal = 1;
inline constexpr std::uint16_t kReportAny = 2;

struct CompileContext {
    // Set up by the caller.
    SessionLink* session = nullptr;
    ScriptModule* module = nullptr;
    CompileErrorProc errorProc = nullptr;
    TokenSource* tokens = nullptr;
    StatementGenerator* generator = nullptr;

    // Errors.
    std::array<std::uint8_t, 292> expected{};  // filled while a syntax error text is built
    std::uint16_t reportFlags = 0;
    std::uint16_t errorLimit = kErrorLimit;
    std::uint16_t errorCount = 0;
    bool statementInError = false;
    std::uint16_t statementLine = 0;  // position of the statement being generated
    std::string statementFile;        // its included file, empty in the main text
    // The included files statements were read from; a statement's position keeps the index
    // plus one (0: the main text).
    std::vector<std::string> includeNames;

    // Parser.
    int lastScanned = 0;
    int lastShifted = -1;
    int shiftedBefore = -1;  // the token shifted before the last one
    std::string_view lastShiftedText;  // in one of tokenTexts
    std::uint16_t lastShiftedLine = 0;
    ParseNode* actionValue = nullptr;      // value handed to the running semantic action
    int reducing = 0;                      // the production being reduced
    FixedStack<std::int16_t, kPendingLimit> pending;       // productions whose actions wait
    int pendingCount = 0;  // reductions since the last shift, also those that change no value
    FixedStack<std::int16_t, kPendingLimit> visited;       // states visited since the last shift
    FixedStack<std::int16_t, kStateStackLimit> stateStack;  // the states below the current one
    FixedStack<ParseNode*, kStateStackLimit + 1> valueStack;  // one per state entry plus one
    int lookahead = 0;
    int currentState = 0;
    int savedScannerCode = 0;
    std::string_view tokenText;  // text of the look-ahead token, in the other of tokenTexts
    // The token texts, taken over from the scanner: the look-ahead's goes to the one that
    // does not hold the last shifted token's, which the pending actions may still read.
    std::array<std::string, 2> tokenTexts;
    int injectedNext = 0;        // NEXT tokens queued by "NEXT i, j"
    bool tokenInjected = false;  // the look-ahead was injected
    int nextCount = 0;           // counters a NEXT with several names still closes
    NodePool pool;

    ScannerFlags scanner;
    int rememberedKeyword = -1;  // keyword taken as a member name (for messages)
    int includeDepth = 0;

    // Module-level code.
    const char* const* useList = nullptr;  // names of modules to USE, ended by null
    std::uint16_t lastCodeLink = 0;        // offset of the last module-level code link
    std::uint8_t immediateFlags = 0;       // 1 run at once, 2 keep chained, 4 set by actions

    // Semantic state the parser's own actions keep.
    int blockNesting = 0;
    std::uint16_t singleIfLine = 0;  // line of a single-line IF's THEN or GOTO
    bool constructorArgs = false;    // inside the arguments of NEW, BIND or a parent constructor
    std::uint8_t scopeFlags = 1;     // 1 module, 2 CLASS, 4 TYPE, 8 procedure
    DeclarationState decls;          // declaration state (declarations.h)

    // Member context of the name after '.', ME. or '..' (reference_actions.cpp): the class
    // whose members it names (0 none), and the mark of a leading '.' (the session's default
    // class). The scanner reads it to tell a member SUB call.
    std::uint16_t memberClass = 0;
    bool memberOfDefault = false;
};

}  // namespace merok::script
