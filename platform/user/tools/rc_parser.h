// The token reader shared by the compiler's statements: keywords, punctuation, BEGIN/END
// blocks and constant expressions over #define'd and built-in names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/tools/rc_compiler.h"
#include "platform/user/tools/rc_scanner.h"

namespace merok::user::rc {

// The value of a name the compiler knows without a #define (styles, keys, dialog ids).
std::optional<std::uint32_t> BuiltinName(std::string_view name);

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    const Token& Peek(std::size_t ahead = 0) const;
    const Token& Next();
    bool AtEnd() const { return Peek().kind == TokenKind::kEnd; }

    // A name token equal to keyword (case-blind), taken when it is there.
    bool IsKeyword(std::string_view keyword, std::size_t ahead = 0) const;
    bool AcceptKeyword(std::string_view keyword);
    bool IsPunct(char c) const;
    bool AcceptPunct(char c);
    void ExpectPunct(char c);
    // An optional comma between the parts of a statement.
    void SkipComma() { AcceptPunct(','); }

    void ExpectBegin();
    bool AcceptEnd();  // END or }

    std::string ExpectString();
    // Names are defined numbers or built-in names; anything else is a fault.
    std::uint32_t Expression();
    // One operand of an expression: a number, a name, ~ or - and an operand, or ( expression ).
    std::uint32_t Operand();
    std::uint16_t Word(const char* what);
    std::int16_t ShortInt(const char* what);

    void Define(const std::string& name, std::uint32_t value) { defines_[name] = value; }
    std::optional<std::uint32_t> Lookup(const std::string& name) const;

    // Splices the tokens of an included file in at the current position (a file is read once).
    void Splice(std::vector<Token> tokens);

private:
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    std::map<std::string, std::uint32_t> defines_;
};

// Reads a file whole; the token is where the fault is reported.
std::string ReadSource(const std::filesystem::path& file, const Token& at);

// The statements that make pictures and dialogs (rc_pictures.cpp, rc_dialogs.cpp); the
// resources they make are appended to out.
void CompileBitmap(Parser& p, const Key& name, const std::filesystem::path& dir, Compilation& out);
void CompileCursor(Parser& p, const Key& name, const std::filesystem::path& dir,
                   std::uint16_t& next_image, Compilation& out);
void CompileIcon(Parser& p, const Key& name, const std::filesystem::path& dir,
                 std::uint16_t& next_image, Compilation& out);
void CompileDialog(Parser& p, const Key& name, Compilation& out);

}  // namespace merok::user::rc
