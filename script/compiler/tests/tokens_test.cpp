/*
 * Checks by samples that kTokenNames lines up with the Token numbers, and that its names are all
 * different.
 */
#include "script/compiler/tokens.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace merok::script;

TEST(Tokens, NamesAreIndexedByNumber) {
    struct {
        Token tok;
        const char* name;
    } cases[] = {
        {TokError, "<error>"}, {TokId, "<id>"}, {TokEol, "<eol>"},       {TokLParen, "("},
        {TokSemicolon, ";"},   {TokEqLt, "=<"}, {TokIntdiv, "<intdiv>"}, {TokEndOfFile, "<eof>"},
        {TokEof, "EOF"},       {TokHash, "#"},
    };
    for (auto& c : cases) EXPECT_STREQ(kTokenNames[c.tok], c.name) << c.tok;
    // Equal names would merge in the set and leave it short of kTokenCount.
    std::set<std::string> unique(kTokenNames.begin(), kTokenNames.end());
    EXPECT_EQ(unique.size(), static_cast<size_t>(kTokenCount));
}
