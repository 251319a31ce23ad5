// A small token source for parser tests: it cuts MerokScript text into the parser's tokens
// with the context rules the tests need (keywords after ".", COMPARE after OPTION, END as
// a statement, labels, REM). "@name" stands for a name the scanner classifies as a SUB
// (SubName). %INCLUDE reads from an in-memory set of files.
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/tokens.h"

namespace parser_test {

using namespace merok::script;

// Texts form a stack: the main text at the bottom, the innermost open include on top, where Scan
// reads. Each scan leaves its token in text_ and tokenLine_. ClassifyIdentifier judges that same
// text_, so it has to run after a TokId and before the next ScanToken.
class TextTokens : public TokenSource {
public:
    explicit TextTokens(std::string main, std::map<std::string, std::string> files = {}) : files_(std::move(files)) {
        texts_.push_back({std::move(main) + "\x1A", 0, 1, ""});
    }

    int ScanToken(CompileContext& ctx) override { return Scan(ctx); }

    // Looks up the upper-cased text_ in kTokenNames and answers TokId when no name fits. A type
    // suffix is part of text_, so Left$ is compared as LEFT$.
    int ClassifyIdentifier(CompileContext& ctx) override {
        std::string upper;
        for (char c : text_) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // After a dot even a keyword is a plain name, as in x.End.
        if (ctx.scanner.afterDot) return TokId;
        for (int t = 2; t < kTokenCount; ++t) {
            // These are not matched by name: Scan decides labels and @ names, and the END test
            // below decides TokEndStmt.
            if (t == TokEndStmt || t == TokLabelName || t == TokSubName) continue;
            if (upper == kTokenNames[t]) {
                if (t == TokCompare && !ctx.scanner.compareAllowed) return TokId;
                // pos already stands behind END, so looking ahead tells a lone END from END SUB.
                if (t == TokEnd && ctx.scanner.statementStart && EndsStatement()) return TokEndStmt;
                // Drops the remark but not its newline, so TokEol still follows.
                if (t == TokRem && ctx.scanner.statementStart) SkipLine();
                return t;
            }
        }
        return TokId;
    }

    // The view points into text_ and holds only until the next scan.
    std::string_view TokenText() const override { return text_; }
    std::uint16_t CurrentLine() const override { return tokenLine_; }
    std::uint16_t MainLine() const override { return texts_.front().line; }

    bool BeginInclude(CompileContext&, std::string_view fileName) override {
        auto f = files_.find(std::string(fileName));
        if (f == files_.end()) return false;
        // The newline in front puts %INCEND at a line start even when the file's last line has no
        // newline.
        texts_.push_back({f->second + "\n%INCEND\n\x1A", 0, 1, std::string(fileName)});
        lineStart_ = true;
        return true;
    }
    void EndInclude(CompileContext&) override {
        // The main text is never popped, so T() and MainLine() have an element to read.
        if (texts_.size() > 1) texts_.pop_back();
    }
    std::string_view IncludeFileName() const override { return texts_.back().name; }

private:
    struct Text {
        std::string s;
        std::size_t pos;
        std::uint16_t line;
        std::string name;
    };

    Text& T() { return texts_.back(); }
    // Reading past the end gives the end mark, so the scanning loops need no length checks.
    char At(std::size_t i) { return i < T().s.size() ? T().s[i] : '\x1A'; }

    bool EndsStatement() {
        std::size_t i = T().pos;
        while (At(i) == ' ' || At(i) == '\t') ++i;
        return At(i) == '\n' || At(i) == ':' || At(i) == '\'' || At(i) == '\x1A';
    }
    void SkipLine() {
        while (At(T().pos) != '\n' && At(T().pos) != '\x1A') ++T().pos;
    }

    int Scan(CompileContext& ctx) {
        Text& t = T();
        if (afterNewline_) {
            ++t.line;
            afterNewline_ = false;
            lineStart_ = true;
        }
        for (;;) {
            char c = At(t.pos);
            if (c == ' ' || c == '\t') { ++t.pos; continue; }
            if (c == '\'') { SkipLine(); continue; }
            break;
        }
        tokenLine_ = t.line;
        // Saved before the flag is cleared. Blanks are already skipped, so an indented label or
        // directive still counts as first on its line.
        const bool atLineStart = lineStart_;
        lineStart_ = false;
        std::size_t b = t.pos;
        char c = At(b);
        auto take = [&](std::size_t n, int tok) {
            text_ = t.s.substr(b, n);
            t.pos = b + n;
            return tok;
        };
        // pos does not move, so further scans of this text answer TokEndOfFile again.
        if (c == '\x1A') { text_ = "\x1A"; return TokEndOfFile; }
        if (c == '\n') { afterNewline_ = true; return take(1, TokEol); }
        if (c == ':') return take(1, TokEos);
        // Any other word after the % falls through to the end, which gives kScanNoToken for the %
        // alone.
        if (c == '%' && atLineStart) {
            std::size_t e = b + 1;
            while (std::isalpha(static_cast<unsigned char>(At(e)))) ++e;
            std::string word = t.s.substr(b + 1, e - b - 1);
            for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (word == "INCLUDE") { take(e - b, 0); return kScanInclude; }
            if (word == "INCEND") { take(e - b, 0); return kScanIncludeEnd; }
        }
        if (c == '"') {
            std::size_t e = b + 1;
            while (At(e) != '"' && At(e) != '\n' && At(e) != '\x1A') ++e;
            // The newline is left in place, to come next as TokEol.
            if (At(e) != '"') return take(e - b, kScanUnterminatedString);
            return take(e - b + 1, TokStrconst);
        }
        if (c == '[') {
            std::size_t e = b + 1;
            while (At(e) != ']' && At(e) != '\n' && At(e) != '\x1A') ++e;
            if (At(e) != ']') return take(e - b, kScanUnterminatedBracket);
            return take(e - b + 1, TokProductstr);
        }
        if (c == '$' && std::isalpha(static_cast<unsigned char>(At(b + 1)))) {
            std::size_t e = b + 1;
            while (std::isalnum(static_cast<unsigned char>(At(e)))) ++e;
            return take(e - b, TokProdconst);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t e = b;
            while (std::isdigit(static_cast<unsigned char>(At(e)))) ++e;
            // The dot alone makes a float: 4. is TokFloatconst even without digits after it.
            if (At(e) == '.') {
                ++e;
                while (std::isdigit(static_cast<unsigned char>(At(e)))) ++e;
                return take(e - b, TokFloatconst);
            }
            return take(e - b, TokIntegerconst);
        }
        if (c == '@' || std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t e = b + 1;
            while (std::isalnum(static_cast<unsigned char>(At(e))) || At(e) == '_') ++e;
            // A suffix character right behind the name joins it: a&b gives a& and then b, while a
            // & b gives TokAmp in the middle.
            if (std::string("%&!#@$").find(At(e)) != std::string::npos && At(e) != '\x1A') ++e;
            if (c == '@') {
                // take moves past the @ as well; only the text loses it.
                take(e - b, TokSubName);
                text_ = text_.substr(1);
                return TokSubName;
            }
            std::size_t after = e;
            while (At(after) == ' ') ++after;
            // The colon is not taken and comes next as TokEos.
            if (atLineStart && At(after) == ':') return take(e - b, TokLabelName);
            return take(e - b, TokId);
        }
        // The first match wins, so two-character operators stand before the single ones; otherwise
        // <= would scan as < and then =.
        static const std::vector<std::pair<std::string, int>> ops = {
            {"..", TokDotDot}, {"<>", TokNe}, {"<=", TokLe}, {">=", TokGe}, {"=<", TokEqLt}, {"=>", TokEqGt},
            {"><", TokGtLt}, {"(", TokLParen}, {")", TokRParen}, {",", TokComma}, {";", TokSemicolon},
            {".", TokDot}, {"=", TokEq}, {"<", TokLt}, {">", TokGt}, {"&", TokAmp}, {"-", TokMinus},
            {"+", TokPlus}, {"*", TokStar}, {"/", TokSlash}, {"\\", TokIntdiv}, {"^", TokCaret}, {"#", TokHash},
        };
        for (auto& [text, tok] : ops)
            if (t.s.compare(b, text.size(), text) == 0) return take(text.size(), tok);
        (void)ctx;
        return take(1, kScanNoToken);
    }

    std::map<std::string, std::string> files_;
    std::vector<Text> texts_;
    std::string text_;
    std::uint16_t tokenLine_ = 1;
    bool afterNewline_ = false;
    bool lineStart_ = true;
};

}  // namespace parser_test
