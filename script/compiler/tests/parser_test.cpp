#include <gtest/gtest.h>

#include "parse_harness.h"
#include "testkit/testkit.h"

namespace parser_test {
namespace {

TEST(Parser, AcceptsTheCorpusOfEveryStatementForm) {
    std::string corpus = testkit::read_file(testkit::testdata("parser/corpus.mrk"));
    ParseResult r = Parse(corpus, {{"part.mrk", "SUB FromInclude\n    BEEP\nEND SUB"}});
    EXPECT_TRUE(r.ok) << ReportsText(r.reports);
    EXPECT_TRUE(r.reports.empty()) << ReportsText(r.reports);
}

TEST(Parser, EmptyTextParses) {
    for (const char* text : {"", "\n", "\n\n' only a comment\n"}) {
        ParseResult r = Parse(text);
        EXPECT_TRUE(r.ok) << text << "\n" << ReportsText(r.reports);
        EXPECT_EQ(r.trees, "");
    }
}

}  // namespace
}  // namespace parser_test
