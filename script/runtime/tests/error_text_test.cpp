// Error texts: the library's templates filled from typed inserts.
#include <gtest/gtest.h>

#include "script/runtime/interpreter/error_text.h"
#include "script/runtime/interpreter/string_table.h"

namespace merok::script {
namespace {

// An insert of the wrong kind is not converted: %s given the Integer 7 comes out empty, and %ld
// given a text comes out as 0. Inserts that fit are taken from left to right, so %s+%ld: %s uses
// MAIN, 12 and Overflow in turn. %% gives one percent sign, and a letter that names no insert
// kind, as in %q, stays in the text as written.
TEST(ErrorText, PlaceholdersTakeOnlyInsertsOfTheirKind) {
    using I = ErrorInsert;
    struct Case {
        const char* tmpl;
        std::vector<I> inserts;
        const char* text;
    } cases[] = {
        {"Cannot find module %s", {I{std::string("LIB")}}, "Cannot find module LIB"},
        // A script's ERROR 150 gives no text insert: the placeholder stays empty.
        {"Cannot find module %s", {}, "Cannot find module "},
        {"Cannot find module %s", {I{std::int32_t{7}}}, "Cannot find module "},
        {"Internal error[%ld-%ld]",
         {I{std::int32_t{1}}, I{std::int32_t{-4}}},
         "Internal error[1--4]"},
        {"Internal error[%ld-%ld]", {I{std::string("x")}}, "Internal error[0-0]"},
        {"%s+%ld: %s",
         {I{std::string("MAIN")}, I{std::int32_t{12}}, I{std::string("Overflow")}},
         "MAIN+12: Overflow"},
        {"100%% %q", {}, "100% %q"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatErrorTemplate(c.tmpl, c.inserts), c.text) << c.tmpl;
}

TEST(ErrorText, TemplateAndResultAreBounded) {
    std::string big(300, 'a');
    EXPECT_EQ(FormatErrorTemplate(big, {}).size(), 255u);
    // The template here is two characters long, so the 255 limit on templates plays no part and
    // the 511 measured is the limit on the filled result.
    ErrorInsert long_text[] = {std::string(600, 'b')};
    EXPECT_EQ(FormatErrorTemplate("%s", long_text).size(), 511u);
}

TEST(ErrorText, LibraryTextsOfStatusesAndErrors) {
    struct Case {
        std::uint16_t id;
        const char* text;
    } cases[] = {
        {kApiStatusTextBase + 17, "invalid argument passed to function"},
        {kApiStatusTextBase + 40, "Parameter has wrong datatype"},
        {kRunErrorTextBase + 28, "Out of stack space"},
        {kRunErrorTextBase + 177, "Invalid ^ operator operands"},
        {kNullText, "#NULL#"},
        {kErrorLocationFormat, "%s+%ld: %s"},
    };
    for (const Case& c : cases) EXPECT_EQ(LibraryString(c.id), c.text) << c.id;
    // The second argument names the text to fall back on for an id without one of its own. The
    // template comes back with its placeholders unfilled, because filling is left to
    // FormatErrorTemplate.
    EXPECT_EQ(LibraryString(kRunErrorTextBase + 2, kInternalErrorText), "Internal error[%ld-%ld]");
}

}  // namespace
}  // namespace merok::script
