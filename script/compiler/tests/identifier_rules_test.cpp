/*
 * Checks how an identifier is turned into a keyword, a plain name or a procedure name according to
 * the parser flags in force. Classify scans a short text, sets the flags for each identifier just
 * before classifying it, and joins the resulting token names with spaces. The two tests compare
 * that string with a table of expected streams. The first works without a callable lookup; the
 * second passes Subs, which stands for the procedures known in each scope.
 */
#include "script/compiler/scanner.h"
#include "script/compiler/tests/scan_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace merok::script;

namespace {

// The order of the fields matters, because Classify fills the structure by position when it clears
// the flags.
struct Flags {
    bool after_option = false, member_name = false, member_decls = false, in_class = false,
         statement_start = false, sub_name = false;
};

// Scans the text, the first word with the given parser flags and the others with none but the
// CLASS body flag, as a parser would after the first word; answers the stream.
std::string Classify(const std::string& text, Flags fl, CallableLookup lookup = {}) {
    ScanFixture f(text);
    // Without a lookup argument this stays empty, as in the first test, whose cases never set
    // sub_name.
    f.context.lookup = std::move(lookup);
    std::string out;
    bool first = true;
    // A negative scan result ends the loop like an end of line does, which also keeps it from
    // being used as an index into kTokenNames.
    for (int t; (t = ScanToken(f.reader)) != TokEol && t >= 0;) {
        if (t == TokId) {
            // Keeps only the fourth field, in_class. In "Dim Print" within a type body, the first
            // word is therefore taken as a member name while the second is classified without
            // flags and stays PRINT.
            if (!first) fl = Flags{false, false, false, fl.in_class, false, false};
            first = false;
            f.context.after_option = fl.after_option;
            f.context.member_name = fl.member_name;
            f.context.member_decls = fl.member_decls;
            f.context.in_class = fl.in_class;
            f.context.statement_start = fl.statement_start;
            f.context.sub_name = fl.sub_name;
            t = ClassifyIdentifier(f.context);
        }
        if (!out.empty()) out += ' ';
        out += kTokenNames[t];
    }
    return out;
}

// Names are compared in upper case and without a type suffix, so "RunMe$" must arrive here as
// RUNME. HOSTPROC and HOSTFUNC are answered in any scope and differ only in the second value.
CallableSymbol Subs(std::string_view name, NameScope scope) {
    if (name == "RUNME" && scope == NameScope::Current) return {8, 0};
    if (name == "HOSTPROC") return {15, 10};
    if (name == "HOSTFUNC") return {15, 3};
    if (name == "MEMBERSUB" && scope == NameScope::Class) return {8, 0};
    if (name == "DEFSUB" && scope == NameScope::DefaultClass) return {18, 10};
    if (name == std::string(40, 'L')) return {8, 0};
    // Answers longer names as callable as well, so the 41-letter case can yield a plain name only
    // if the classifier applies the length limit itself.
    if (name.size() > 40) return {8, 0};
    return {};
}

}  // namespace

TEST(IdentifierRules, ContextDecidesKeywordOrName) {
    Flags none;
    Flags option;
    option.after_option = true;
    Flags member;
    member.member_name = true;
    Flags type_body;
    type_body.member_decls = true;
    Flags class_body;
    class_body.member_decls = true;
    class_body.in_class = true;
    // A following AS turns even a reserved word into a member name: "End" alone closes the body,
    // but "End As" declares a member. DECLARE and SUB are kept as keywords only when in_class is
    // set too.
    struct {
        const char* text;
        Flags flags;
        const char* tokens;
    } cases[] = {
        {"compare", none, "<id>"},
        {"compare", option, "COMPARE"},
        {"Left$", member, "<id>"},
        {"Print", member, "<id>"},
        {"Dim Print", type_body, "<id> PRINT"},
        {"End", type_body, "END"},
        {"End As", type_body, "<id> AS"},
        {"Declare", type_body, "<id>"},
        {"Declare Sub", class_body, "DECLARE SUB"},
        {"Declare As", class_body, "<id> AS"},
        {"Sub Print", class_body, "SUB <id>"},  // SUB makes the next word a member name
        {"Public Static Dim", class_body, "PUBLIC STATIC <id>"},
        {"Dim hidden", class_body, "DIM <id>"},  // a later member declared with DIM
        {"Dim As", class_body, "<id> AS"},
        {"Function", type_body, "<id>"},  // only a CLASS keeps FUNCTION
    };
    for (auto& c : cases) EXPECT_EQ(Classify(c.text, c.flags), c.tokens) << c.text;
}

TEST(IdentifierRules, SubNameNeedsACallableProcedure) {
    Flags stmt;
    stmt.sub_name = true;
    Flags in_class;
    in_class.sub_name = true;
    in_class.in_class = true;
    // Two dots after the name keep it from being a procedure call, even when a line continuation
    // stands between them. The leading dot of ".defsub" selects the default class scope, the only
    // one in which Subs knows that name.
    struct {
        std::string text;
        Flags flags;
        const char* tokens;
    } cases[] = {
        {"runme 1", stmt, "SubName <integerconst>"},
        {"RunMe$ 1", stmt, "SubName <integerconst>"},
        {"hostproc", stmt, "SubName"},
        {"hostfunc", stmt, "<id>"},  // has a result: not a statement
        {"other", stmt, "<id>"},
        {"runme runme", stmt, "SubName <id>"},  // the flag is used up
        {"runme", Flags{}, "<id>"},
        {"membersub", in_class, "SubName"},
        {"membersub ..x", in_class, "<id> .. <id>"},
        {"membersub _\n ..x", in_class, "<id> .. <id>"},
        {".defsub", stmt, ". SubName"},
        {std::string(40, 'l'), stmt, "SubName"},
        {std::string(41, 'l'), stmt, "<id>"},  // longer than 40: never callable
    };
    for (auto& c : cases) EXPECT_EQ(Classify(c.text, c.flags, Subs), c.tokens) << c.text;
}
