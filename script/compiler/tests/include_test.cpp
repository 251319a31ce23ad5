/*
 * Checks that included texts are scanned in place, with line numbers and nesting depth kept for
 * each text. IncludeDriver plays the part of the compile driver: it takes tokens from the reader,
 * switches to a text from its map at an include directive, and switches back when that text ends.
 * Each identifier is logged as name@line/depth, so the result shows both the order of reading and
 * the position restored afterwards.
 */
#include "script/compiler/scanner.h"
#include "script/compiler/tests/raised.h"
#include "script/compiler/tests/scan_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace merok::script;

namespace {

// Scans a main text and its %INCLUDE files as the compile driver does: the file name follows
// the directive as a string constant; the included text's end returns to the including one.
struct IncludeDriver {
    std::map<std::string, std::string> files;
    // Held by pointer so that a text keeps its address when the vector grows; the reader is given
    // that address and may still be reading an outer text.
    std::vector<std::unique_ptr<TextSource>> sources;
    // The suspended readers, used as a stack: the text begun last is the first to end.
    std::vector<SourceReader> saved;

    std::string Run(const std::string& main) {
        ScanFixture f(main);
        std::string out;
        for (int t; (t = f.Next()) != TokEndOfFile;) {
            if (t == kScanInclude) {
                EXPECT_EQ(ScanToken(f.reader), TokStrconst);
                // Cuts off the quotes, which are part of the token's text.
                std::string name = f.Text().substr(1, f.Text().size() - 2);
                sources.push_back(std::make_unique<TextSource>(TextSource{files.at(name)}));
                BeginIncludedText(f.reader, saved, ReadTextSource, sources.back().get(), 0);
                continue;
            }
            if (t == kScanIncludeEnd) {
                EndIncludedText(f.reader, saved);
                continue;
            }
            // Any other negative result ends the run with its code. The return also skips the
            // final check that the main text is being read again.
            if (t < 0) return out + " !" + std::to_string(-t);
            if (t == TokId)
                out += (out.empty() ? "" : " ") + f.Text() + "@" + std::to_string(f.reader.line) +
                       "/" + std::to_string(f.reader.include_depth);
        }
        EXPECT_EQ(f.reader.source, &f.source) << "the main text is read again";
        return out;
    }
};

}  // namespace

TEST(Include, TextsAreReadInPlace) {
    IncludeDriver d;
    d.files["a"] = "a1\n%include \"b\"\na3";  // no final newline
    d.files["b"] = "b1\nb2\n";
    EXPECT_EQ(d.Run("m1\n%INCLUDE \"a\"\nm3\n"), "m1@1/0 a1@1/1 b1@1/2 b2@2/2 a3@3/1 m3@3/0");
}

TEST(Include, WrittenEndMarkerDoesNotEndAnIncludedText) {
    IncludeDriver d;
    d.files["a"] = "a1\n%INCEND\na3\n";
    // A marker written in the source is an error, so neither a3 nor m2 is reached.
    EXPECT_EQ(d.Run("%INCLUDE \"a\"\nm2"), "a1@1/1 !1");
}

TEST(Include, SixteenLevelsDeep) {
    for (int depth : {16, 17}) {
        IncludeDriver d;
        // Each file names the next, so f1 is read at depth 1 and the last file at the depth under
        // test. With 17 files the error must come from entering the last one.
        for (int i = 1; i < depth; ++i)
            d.files["f" + std::to_string(i)] =
                "x" + std::to_string(i) + "\n%INCLUDE \"f" + std::to_string(i + 1) + "\"\n";
        d.files["f" + std::to_string(depth)] = "deepest\n";
        std::string out;
        auto code = RaisedCode([&] { out = d.Run("%INCLUDE \"f1\"\nafter\n"); });
        if (depth == 16) {
            EXPECT_EQ(code, std::nullopt);
            EXPECT_NE(out.find("deepest@1/16 after@2/0"), std::string::npos) << out;
        } else {
            EXPECT_EQ(code, CompileError(kCompileTooManyIncludes));
        }
    }
}
