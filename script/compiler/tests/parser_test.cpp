/*
 * Checks that the parser accepts a corpus of statements with an include, that texts without
 * statements yield no trees, and what code an empty text leaves in a module.
 */
#include <gtest/gtest.h>

#include "script/compiler/tests/parse_harness.h"
#include "script/core/module_image.h"
#include "testkit/testkit.h"

namespace parser_test {
namespace {

TEST(Parser, AcceptsTheCorpusOfEveryStatementForm) {
    std::string corpus = merok::testkit::read_file(merok::testkit::testdata("parser/corpus.mrk"));
    ParseResult r = Parse(corpus, {{"part.mrk", "SUB FromInclude\n    BEEP\nEND SUB"}});
    EXPECT_TRUE(r.ok) << ReportsText(r.reports);
    // Checked apart from ok, since a report alone does not have to end the compile.
    EXPECT_TRUE(r.reports.empty()) << ReportsText(r.reports);
}

TEST(Parser, EmptyTextParses) {
    for (const char* text : {"", "\n", "\n\n' only a comment\n"}) {
        ParseResult r = Parse(text);
        EXPECT_TRUE(r.ok) << text << "\n" << ReportsText(r.reports);
        EXPECT_EQ(r.trees, "");
    }
}

TEST(Parser, EmptyTextCompilesToTheCodeLinkPlaceholder) {
    ScriptModule module;
    InitModuleImage(nullptr, nullptr, 0, 0, 0, 0, module);
    std::vector<Report> reports;
    g_reports = &reports;
    // Built by hand because Parse passes no module and the generated code is needed here.
    TextScanner scanner("", {});
    CompileContext ctx;
    InitCompileContext(ctx, RecordError, *scanner.tokens, &module, nullptr);
    CompileModule(ctx);
    g_reports = nullptr;
    // One byte, 27, and a 16-bit zero at offset 1.
    ASSERT_EQ(module.code.used, 3);
    EXPECT_EQ(module.code.u8(0), 27);
    EXPECT_EQ(module.code.u16(1), 0);
    EXPECT_EQ(ctx.lastCodeLink, 0);
}

}  // namespace
}  // namespace parser_test
