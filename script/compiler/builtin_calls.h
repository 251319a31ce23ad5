// Which built-in a call or statement names: the tables the semantic actions and the code
// generator share for built-in functions, conversion functions and built-in statements.
#pragma once

#include <cstdint>

namespace merok::script {

// A built-in function's name token: its BuiltinTable index and whether it is a "$" name
// (the same index, its result a String). False for tokens of no opcode-4 built-in.
bool BuiltinOfToken(int token, std::uint8_t& index, bool& dollar);
// Static type of a built-in function's result (0 Variant, 1 Integer .. 6 String).
std::uint8_t BuiltinResultType(int token);

// A conversion function CCUR .. CDAT: its static type and its conversion opcode; false for
// another token.
bool CoercionOfToken(int token, std::uint8_t& type, std::uint8_t& opcode);

// The BuiltinTable index of a built-in statement's keyword token (LSET, RSET, ACTIVATEAPP,
// DATE, TIME, MESSAGEBOX, RUN, and SHELL whose function form is called and its answer
// dropped); 0xFF for another token.
std::uint8_t BuiltinStatementOfToken(int token);

}  // namespace merok::script
