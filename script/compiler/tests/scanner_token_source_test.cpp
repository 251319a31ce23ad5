/*
 * Feeds whole program texts from memory through ScannerTokenSource into CompileModule and checks
 * what comes out. CompileText joins a text reader, an include lookup and a Recorder in one
 * CompileContext, then hands back success, reports and the recorded dump. The tests compare these
 * with parser_test::Parse, try the include depth limit, and match the first report of faulty
 * texts. Reports arrive through a global pointer, so compilations must run one after another.
 */
#include "script/compiler/scanner_token_source.h"
#include "script/compiler/tests/parse_harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace merok::script;
using parser_test::Recorder;
using parser_test::Report;
using parser_test::ReportsText;

namespace {

// ok is set only when CompileModule returns without a ScriptException; reports and trees are
// filled in either case.
struct Compiled {
    bool ok = false;
    std::vector<Report> reports;
    std::string trees;
};

// Compiles a text through the real scanner; included files come from the map.
Compiled CompileText(const std::string& text, std::map<std::string, std::string> files = {}) {
    Compiled r;
    // The global points into this local result, so it is reset before the return; otherwise it
    // would outlive r.
    parser_test::g_reports = &r.reports;
    parser_test::g_stopAfter = 0;
    TextSource source{text};
    ScannerTokenSource tokens(ReadTextSource, nullptr, &source,
                              [&files](std::string_view name) -> std::optional<std::string> {
                                  // nullopt stands for a file that does not exist, which the
                                  // "missing" case below expects to become error 70.
                                  auto f = files.find(std::string(name));
                                  if (f == files.end()) return std::nullopt;
                                  return f->second;
                              });
    Recorder recorder;
    CompileContext ctx;
    ctx.generator = &recorder;
    InitCompileContext(ctx, parser_test::RecordError, tokens, nullptr, nullptr);
    try {
        CompileModule(ctx);
        r.ok = true;
    } catch (const ScriptException&) {
    }
    // Read after the catch, so a failed compilation still shows what was recorded up to the throw.
    r.trees = recorder.dump;
    parser_test::g_reports = nullptr;
    return r;
}

}  // namespace

TEST(ScannerTokenSource, ParsesLikeThePreparedTokens) {
    const char* programs[] = {
        "x = 1 + 2 * y\n",
        "Sub Main\n  Dim s As String\n  s = Left$(\"abc\", 2) & \"d\"\n  If s = \"ab\" Then Print "
        "s Else Print 1\nEnd Sub\n",
        "Option Compare NoCase\nFunction F(a As Integer) As Long\n  F = a + 1 ' sum\nEnd "
        "Function\n",
        "Type T\n  x As Integer\n  y As String\nEnd Type\n",
        "Class Shape\n  Public Title As String\n  Sub Draw\n    Print Title\n  End Sub\n  Function "
        "Area As Double\n    Area = 0\n  End Function\nEnd Class\n",
        "Sub Main\n  Dim i As Integer\n  For i = 1 To 10\n    If i Mod 2 = 0 Then GoTo skip\n    "
        "Print i;\nskip:\n  Next i\n  REM all done\n  End\nEnd Sub\n",
        "Sub T\n  Select Case x\n    Case 1, 2\n      y = 1\n    Case Else\n      y = 2\n  End "
        "Select\n  Do While y < 3: y = y + 1: Loop\nEnd Sub\n",
        "Sub U\n  Open \"f\" For Output As #1\n  Print #1, \"x\"\n  Close #1\n  x$ = Mid$(\"abc\", "
        "2, 1)\n  On Error GoTo 0\nEnd Sub\n",
        "Declare Function GetTick Lib \"KERNEL\" Alias \"GetTickCount\" () As Long\n",
    };
    for (const char* p : programs) {
        Compiled real = CompileText(p);
        parser_test::ParseResult prepared = parser_test::Parse(p);
        EXPECT_TRUE(real.ok) << p << ReportsText(real.reports);
        EXPECT_EQ(ReportsText(real.reports), ReportsText(prepared.reports)) << p;
        EXPECT_EQ(real.trees, prepared.trees) << p;
    }
    // Checked on its own and only for success: TextTokens has no continuation rule and would
    // answer kScanNoToken for the lone underscore.
    Compiled continued = CompileText("x = a _\n  + 1 ' sum\n");
    EXPECT_TRUE(continued.ok) << ReportsText(continued.reports);
}

TEST(ScannerTokenSource, SixteenNestedIncludesCompile) {
    for (int depth : {16, 17}) {
        std::map<std::string, std::string> files;
        // For depth 16, f1 to f15 each include the next file and f16, added after the loop, ends
        // the chain. The main text is not counted in the depth.
        for (int i = 1; i < depth; ++i)
            files["f" + std::to_string(i)] =
                "x" + std::to_string(i) + " = 1\n%INCLUDE \"f" + std::to_string(i + 1) + "\"\n";
        files["f" + std::to_string(depth)] = "deepest = 1";
        Compiled r = CompileText("%INCLUDE \"f1\"\nafter = 2\n", files);
        if (depth == 16) {
            EXPECT_TRUE(r.ok) << ReportsText(r.reports);
            // Finding both names shows that the innermost file was compiled and that the main text
            // went on after the includes.
            EXPECT_NE(r.trees.find("deepest"), std::string::npos);
            EXPECT_NE(r.trees.find("after"), std::string::npos);
        } else {
            ASSERT_FALSE(r.reports.empty());
            EXPECT_EQ(r.reports.front().id, 168) << ReportsText(r.reports);
        }
    }
}

TEST(ScannerTokenSource, SourceFaultsAreReported) {
    // The explicit length 18, three lines of 6 characters, carries the first text past its NUL; a
    // plain C string would stop after 10.
    struct {
        std::string text;
        std::map<std::string, std::string> files;
        int error;
    } cases[] = {
        {std::string("x = 1\ny = \0\nz = 3\n", 18), {}, 1},  // an illegal character, not the end
        {"%INCLUDE \"a\"\nafter = 2\n", {{"a", "p = 1\n%INCEND\nq = 2\n"}}, 1},
        {"%INCLUDE \"missing\"\n", {}, 70},
        {"x = Left%(\"a\", 1)\n", {}, 146},
        {"x = \"open\n", {}, 188},
        {"%REM\nnever closed\n", {}, 47},
    };
    for (auto& c : cases) {
        Compiled r = CompileText(c.text, c.files);
        ASSERT_FALSE(r.reports.empty()) << c.text;
        EXPECT_EQ(r.reports.front().id, c.error) << ReportsText(r.reports);
    }
}
