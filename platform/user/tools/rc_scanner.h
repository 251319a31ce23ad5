// The resource compiler's scanner: a resource source as tokens (names, numbers, strings,
// punctuation and the two directives #define and #include), with their lines for messages.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace merok::user::rc {

// A fault in a source, its text already naming the file and line.
struct RcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class TokenKind { kEnd, kName, kNumber, kString, kPunct, kDefine, kInclude };

struct Token {
    TokenKind kind = TokenKind::kEnd;
    std::string text;          // a name, a string's bytes, a punctuation character
    std::uint32_t number = 0;  // kNumber
    std::string file;
    int line = 0;
};

// Splits a source into tokens; the last token is kEnd. Strings are CP1252 bytes: UTF-8 in the
// source is converted, "" stands for one quote, and \t, \n, \\, \" and \a are escapes.
std::vector<Token> Scan(const std::string& text, const std::string& file);

// "file:line: message".
[[noreturn]] void Fail(const Token& at, const std::string& message);

}  // namespace merok::user::rc
