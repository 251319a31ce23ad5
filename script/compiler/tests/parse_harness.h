// Runs the parser over a text and records the reported errors and the statement trees the
// code generator would receive.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "script/compiler/compile_driver.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/scanner_token_source.h"
#include "script/compiler/tokens.h"
#include "script/core/script_error.h"

namespace parser_test {

using namespace merok::script;

// One call of the error callback, kept in the order of reporting.
struct Report {
    int id;
    int line;
    std::string text;
    std::string file;  // empty for the main text
};

// The error callback is a plain C function without a user pointer, so it reaches its list through
// this global. Parse and ParseList point it at their own result while they compile and set it back
// to null afterwards; a test that calls CompileModule itself has to do the same.
inline std::vector<Report>* g_reports = nullptr;
inline int g_stopAfter = 0;  // answer nonzero on this report (1-based), 0 never

extern "C" inline std::uint16_t RecordError(SessionLink*, ScriptModule*, std::uint16_t,
                                            std::uint16_t id, std::uint16_t line, const char* text,
                                            const char* file) {
    g_reports->push_back({id, line, text, file ? file : ""});
    // With g_stopAfter 2 the first report answers 0, the second and any later one 1.
    return g_stopAfter != 0 && static_cast<int>(g_reports->size()) >= g_stopAfter ? 1 : 0;
}

// Writes one line per node, siblings by the loop and children by recursion, indented two spaces
// per level. The golden dumps depend on this exact layout.
inline void DumpTree(const ParseNode* n, const NodePool& pool, int depth, std::string& out) {
    for (; n != nullptr; n = n->next) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += kNodeKindNames[static_cast<std::size_t>(n->kind)];
        std::string_view text = NodeText(*n, pool);
        // Only leaves show their token. The value indexes kTokenNames, so it has to be below
        // kTokenCount before it is used; the text follows in braces only where it differs from the
        // token's name.
        if (n->firstChild == nullptr && !text.empty() &&
            n->value < static_cast<std::uint32_t>(kTokenCount)) {
            out += ' ';
            out += kTokenNames[n->value];
            if (text != kTokenNames[n->value]) {
                out += " {";
                out.append(text);
                out += '}';
            }
        }
        out += '\n';
        DumpTree(n->firstChild, pool, depth + 1, out);
    }
}

class Recorder : public StatementGenerator {
public:
    std::uint16_t Generate(ParseNode* statement, CompileContext& ctx) override {
        // DumpTree follows next at the top level too, so the statement is cut from its list for
        // the dump and joined again afterwards, leaving the caller's list as it was.
        ParseNode* keep = statement->next;
        statement->next = nullptr;  // one statement, not the rest of its list
        DumpTree(statement, ctx.pool, 0, dump);
        statement->next = keep;
        ++statements;
        immediate.push_back(ctx.immediateFlags);
        return 0;
    }
    std::string dump;
    std::vector<int> immediate;  // the immediate flags each statement was generated with
    int statements = 0;
};

// ok says only that CompileModule returned without a ScriptException; errors may still stand in
// reports, so tests look at both.
struct ParseResult {
    bool ok = false;
    std::vector<Report> reports;
    std::string trees;
};

// Names the declarations would know as SUBs, so that they stand as statement calls.
inline CallableSymbol TestSubs(std::string_view upper, NameScope) {
    return upper == "REPORT" || upper == "AUDIT" ? CallableSymbol{8, 0} : CallableSymbol{};
}

// The scanner over in-memory texts.
struct TextScanner {
    // The token source keeps the address of main_ and a lambda holding this, so a scanner has to
    // stay where it was built and must not be moved. As tokens is the last member, it is destroyed
    // before the texts it reads.
    TextScanner(const std::string& text, std::map<std::string, std::string> files)
        : files_(std::move(files)), main_{text, 0} {
        tokens = std::make_unique<ScannerTokenSource>(
            ReadTextSource, nullptr, &main_,
            [this](std::string_view name) -> std::optional<std::string> {
                auto f = files_.find(std::string(name));
                // A name that is not in the map answers nullopt, the sign that there is no such
                // include text.
                if (f == files_.end()) return std::nullopt;
                return f->second;
            },
            TestSubs);
    }
    std::map<std::string, std::string> files_;
    TextSource main_;
    std::unique_ptr<ScannerTokenSource> tokens;
};

// Compiles without a module (null), so the result is the reports and the trees handed to the
// recorder rather than code. files maps include names to their texts.
inline ParseResult Parse(const std::string& text, std::map<std::string, std::string> files = {},
                         int stopAfter = 0) {
    ParseResult r;
    g_reports = &r.reports;
    g_stopAfter = stopAfter;
    TextScanner scanner(text, std::move(files));
    TokenSource& tokens = *scanner.tokens;
    Recorder recorder;
    CompileContext ctx;
    // Set before InitCompileContext, which therefore has to leave the generator in place.
    ctx.generator = &recorder;
    InitCompileContext(ctx, RecordError, tokens, nullptr, nullptr);
    try {
        CompileModule(ctx);
        r.ok = true;
    } catch (const ScriptException& e) {
        r.ok = false;
    }
    // Copied after a failure as well, so trees then holds the statements generated before the
    // exception.
    r.trees = recorder.dump;
    g_reports = nullptr;
    return r;
}

inline std::string ReportsText(const std::vector<Report>& reports) {
    std::string s;
    for (const Report& r : reports)
        s += std::to_string(r.id) + " line " + std::to_string(r.line) +
             (r.file.empty() ? "" : " in " + r.file) + ": " + r.text + "\n";
    return s;
}

}  // namespace parser_test

namespace parser_test {

// Tokens from a prepared list of (token or scanner code, text), as a scanner would answer.
class ListTokens : public TokenSource {
public:
    explicit ListTokens(std::vector<std::pair<int, std::string>> list) : list_(std::move(list)) {}
    int ScanToken(CompileContext&) override {
        if (pos_ >= list_.size()) {
            // Past the end of the list each further call answers end of file again, so the parser
            // may ask more than once.
            text_ = "\x1A";
            return TokEndOfFile;
        }
        // The text is taken before pos_ moves on, so TokenText belongs to the code just returned.
        text_ = list_[pos_].second;
        return list_[pos_++].first;
    }
    int ClassifyIdentifier(CompileContext&) override { return TokId; }
    std::string_view TokenText() const override { return text_; }
    std::uint16_t CurrentLine() const override { return 1; }
    std::uint16_t MainLine() const override { return 1; }
    bool BeginInclude(CompileContext&, std::string_view) override { return false; }
    void EndInclude(CompileContext&) override {}
    std::string_view IncludeFileName() const override { return {}; }

private:
    std::vector<std::pair<int, std::string>> list_;
    std::size_t pos_ = 0;
    std::string text_;
};

// No generator is set here and trees stays empty; only ok and the reports tell the outcome.
inline ParseResult ParseList(std::vector<std::pair<int, std::string>> list) {
    ParseResult r;
    g_reports = &r.reports;
    g_stopAfter = 0;
    ListTokens tokens(std::move(list));
    CompileContext ctx;
    InitCompileContext(ctx, RecordError, tokens, nullptr, nullptr);
    try {
        CompileModule(ctx);
        r.ok = true;
    } catch (const ScriptException&) {
    }
    g_reports = nullptr;
    return r;
}

}  // namespace parser_test
