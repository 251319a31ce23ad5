/*
 * Turns the text of a resource source into a flat list of tokens in one forward pass. Run skips
 * blanks and comments, picks a branch by the next character, and lets Name, Number or String
 * consume the rest. These helpers share the cursor i_, and each leaves it just past what it read.
 * A token gets its file and line before its body is read, so a fault names the place where the
 * item began. Faults leave as RcError, so a caller gets either a complete list ending in kEnd or
 * no list.
 */
#include "platform/user/tools/rc_scanner.h"

#include <algorithm>
#include <cctype>

#include "platform/kernel/ansi.h"

namespace merok::user::rc {

void Fail(const Token& at, const std::string& message) {
    throw RcError(at.file + ":" + std::to_string(at.line) + ": " + message);
}

namespace {

// The cast matters: where char is signed, bytes above 0x7F are negative, and std::isalpha is
// undefined for those.
bool NameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Scanner {
public:
    Scanner(const std::string& text, const std::string& file) : s_(text), file_(file) {}

    std::vector<Token> Run() {
        std::vector<Token> out;
        for (;;) {
            // Blanks go before line_ is copied, so the token carries its own line and not that of
            // a newline or comment before it.
            SkipBlanks();
            Token t;
            t.file = file_;
            t.line = line_;
            // A fresh Token is already of kind kEnd, and here it carries the last line for
            // messages about a source that stops too early.
            if (i_ >= s_.size()) {
                out.push_back(t);
                return out;
            }
            char c = s_[i_];
            if (c == '"') {
                t.kind = TokenKind::kString;
                t.text = String(t);
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = TokenKind::kNumber;
                t.number = Number(t);
            } else if (NameStart(c)) {
                t.kind = TokenKind::kName;
                t.text = Name();
            } else if (c == '#') {
                // The name must follow the # directly: "# define" yields an empty name and fails
                // as an unknown directive.
                ++i_;
                std::string d = Name();
                if (d == "define")
                    t.kind = TokenKind::kDefine;
                else if (d == "include")
                    t.kind = TokenKind::kInclude;
                else
                    Fail(t, "unknown directive #" + d);
            } else if (std::string_view(",|+-~(){}").find(c) != std::string_view::npos) {
                t.kind = TokenKind::kPunct;
                t.text = std::string(1, c);
                ++i_;
            } else {
                Fail(t, std::string("unexpected character '") + c + "'");
            }
            out.push_back(std::move(t));
        }
    }

private:
    void SkipBlanks() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++i_;
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
                // Remembers where the comment opens, because line_ moves on while its end is
                // sought.
                Token at{TokenKind::kEnd, "", 0, file_, line_};
                i_ += 2;
                while (i_ + 1 < s_.size() && !(s_[i_] == '*' && s_[i_ + 1] == '/')) {
                    if (s_[i_] == '\n') ++line_;
                    ++i_;
                }
                if (i_ + 1 >= s_.size()) Fail(at, "unterminated comment");
                i_ += 2;
            } else {
                return;
            }
        }
    }

    std::string Name() {
        std::size_t start = i_;
        while (i_ < s_.size() && NameChar(s_[i_])) ++i_;
        return s_.substr(start, i_ - start);
    }

    // Takes the whole run of letters and digits first, so "12ab" is one bad number and not 12
    // followed by a name. A leading 0 does not mean octal: 010 is ten.
    std::uint32_t Number(const Token& at) {
        std::size_t start = i_;
        while (i_ < s_.size() && NameChar(s_[i_])) ++i_;
        std::string n = s_.substr(start, i_ - start);
        if (!n.empty() && (n.back() == 'L' || n.back() == 'l')) n.pop_back();
        int base = 10;
        std::string digits = n;
        if (n.size() > 2 && n[0] == '0' && (n[1] == 'x' || n[1] == 'X')) {
            base = 16;
            digits = n.substr(2);
        }
        std::uint64_t v = 0;
        for (char c : digits) {
            // 99 lies above both bases, so any other character fails the test below; 'c' gives 12,
            // good in hex and refused in decimal.
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : std::isxdigit(static_cast<unsigned char>(c))
                        ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                        : 99;
            if (d >= base) Fail(at, "bad number " + n);
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            // Testing after each digit also keeps v from overflowing: 0xFFFFFFFF times 16 plus 15
            // still fits in 64 bits.
            if (v > 0xFFFFFFFFu) Fail(at, "number " + n + " is wider than 32 bits");
        }
        if (digits.empty()) Fail(at, "bad number " + n);
        return static_cast<std::uint32_t>(v);
    }

    std::string String(const Token& at) {
        ++i_;
        std::string raw;
        for (;;) {
            if (i_ >= s_.size() || s_[i_] == '\n') Fail(at, "unterminated string");
            char c = s_[i_++];
            if (c == '"') {
                // A doubled quote stands for one, so two separate strings need something between
                // them.
                if (i_ < s_.size() && s_[i_] == '"') {
                    raw += '"';
                    ++i_;
                    continue;
                }
                break;
            }
            if (c == '\\' && i_ < s_.size()) {
                char e = s_[i_++];
                switch (e) {
                    case 't':
                        raw += '\t';
                        break;
                    case 'n':
                        raw += '\n';
                        break;
                    case 'a':
                        raw += '\a';
                        break;
                    case '\\':
                        raw += '\\';
                        break;
                    case '"':
                        raw += '"';
                        break;
                    default:
                        Fail(at, std::string("unknown escape \\") + e);
                }
                continue;
            }
            raw += c;
        }
        std::string text = kernel::Utf8ToAnsi(raw);
        // A replaced character shows up as an extra '?' after the conversion; question marks
        // written in the source count on both sides and cancel out.
        if (std::count(text.begin(), text.end(), '?') != std::count(raw.begin(), raw.end(), '?'))
            Fail(at, "a character of the string has no Windows ANSI byte");
        return text;
    }

    // A reference, not a copy: the text must outlive the scanner.
    const std::string& s_;
    std::string file_;
    std::size_t i_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<Token> Scan(const std::string& text, const std::string& file) {
    return Scanner(text, file).Run();
}

}  // namespace merok::user::rc
