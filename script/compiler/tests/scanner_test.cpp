#include "script/compiler/scanner.h"
#include "script/compiler/tests/raised.h"
#include "script/compiler/tests/scan_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace merok::script;

TEST(Scanner, SnippetsToTokenStreams) {
    struct {
        std::string source;
        std::string tokens;
    } cases[] = {
        // numbers in every radix, with and without suffixes
        {"12 1.5E+3 .5 1. 7# 2.5d-2 3% 4& 5! 6@",
         "<integerconst>(12) <floatconst>(1.5E+3) <floatconst>(.5) "
         "<floatconst>(1.) <integerconst>(7#) <floatconst>(2.5d-2) <integerconst>(3%) "
         "<integerconst>(4&) "
         "<integerconst>(5!) <integerconst>(6@) <eol> <eof>"},
        {"&HFF& &hbeef &O17 &o7% &B101 &b1",
         "<hexconst>(&HFF&) <hexconst>(&hbeef) <octalconst>(&O17) "
         "<octalconst>(&o7%) <binaryconst>(&B101) <binaryconst>(&b1) <eol> <eof>"},
        {"1E", "!1(1E)"},  // no backing up to the shorter number
        {"&H ", "!1(&H)"},
        {"&O8", "!1(&O)"},
        {"a & b", "<id>(a) & <id>(b) <eol> <eof>"},
        // strings, bracket references, product constants
        {"\"a\"\"b\" \"\"", "<strconst>(\"a\"\"b\") <strconst>(\"\") <eol> <eof>"},
        {"x = \"open", "<id>(x) = !10(\"open)"},
        {"[Sheet 1].x $Red2", "<productstr>([Sheet 1]) . <id>(x) <prodconst>($Red2) <eol> <eof>"},
        {"[open", "!12([open)"},
        {"$ x", "!1($)"},
        // a date written between # signs is plain punctuation and numbers
        // (the closing # is the number's type suffix)
        {"#12/31/1999#",
         "# <integerconst>(12) / <integerconst>(31) / <integerconst>(1999#) <eol> <eof>"},
        // identifiers and keywords
        {"x_1 abc$ Dim dim LEFT$(s) DIR% Input$ error$",
         "<id>(x_1) <id>(abc$) DIM DIM LEFT$ ( <id>(s) ) "
         "<id>(DIR%) INPUT$ ERROR$ <eol> <eof>"},
        {std::string(40, 'a') + " " + std::string(41, 'b'),
         "<id>(" + std::string(40, 'a') + ") <id>(" + std::string(41, 'b') + ") <eol> <eof>"},
        {"EndStmt SubName LabelName compare",
         "<id>(EndStmt) <id>(SubName) <id>(LabelName) <id>(compare) <eol> <eof>"},
        // operators and punctuation
        {"( ) , ; . .. = <> < <= > >= =< => >< & - + * / \\ ^ #",
         "( ) , ; . .. = <> < <= > >= =< => >< & - + * / "
         "<intdiv> ^ # <eol> <eof>"},
        {"x a:b", "<id>(x) <id>(a) <eos> <id>(b) <eol> <eof>"},
        // lines, comments, continuations
        {"x ' note\ny", "<id>(x) <eol> <id>(y) <eol> <eof>"},
        {"x\n", "<id>(x) <eol> <eof>"},
        {"x", "<id>(x) <eol> <eof>"},
        {"", "<eof>"},
        {"x _\n + 1", "<id>(x) + <integerconst>(1) <eol> <eof>"},
        {"x _ ' why\n y", "<id>(x) <id>(y) <eol> <eof>"},
        {"x _ y", "<id>(x) !7(_ )"},
        {"x _", "<id>(x) <eol> <eof>"},
        // REM and END at a statement start, labels at a line start
        {"REM all of this: x\ny", "REM <eol> <id>(y) <eol> <eof>"},
        {"END\nEnd If\nend: end ' c\nEND ELSE",
         "EndStmt <eol> END IF <eol> EndStmt <eos> EndStmt <eol> EndStmt ELSE <eol> <eof>"},
        {"top: x\n  y: z", "LabelName(top) <eos> <id>(x) <eol> <id>(y) <eos> <id>(z) <eol> <eof>"},
        // %REM blocks
        {"%rem skip\nall of it\n  %EndRem trailing\nx", "<eol> <id>(x) <eol> <eof>"},
        {"%REM\n%END REM\n", "!2()"},
        {"x %REM", "<id>(x) !1(%)"},
        // multi-line strings
        {"s = |a\nb||c|\nt", "<id>(s) = !4(|a\nb||c|)"},
        {"|open\n", "!3(|open\n)"},
        // characters that no token takes
        {"x ?", "<id>(x) !1(?)"},
        {"x\r\ny\rz",
         "<id>(x) <eol> <id>(y) <eol> <id>(z) <eol> <eof>"},  // the text reader's line ends
        {std::string("x\0y", 3),
         "<id>(x) !1(" + std::string(1, '\0') + ")"},  // a NUL never ends the text
        {"%INCEND\nx", "!1(%)"},                       // nor does a written end marker
        {"x\x1Ay", "<id>(x) <eol> <eof>"},
    };
    for (auto& c : cases) {
        ScanFixture f(c.source);
        EXPECT_EQ(f.Stream(), c.tokens) << "source: " << c.source;
    }
}

namespace {
int ReadRaw(ScriptSession*, void* source) {
    auto* s = static_cast<TextSource*>(source);
    return s->pos < s->text.size() ? static_cast<std::uint8_t>(s->text[s->pos++]) : kEndOfText;
}

// The text reader's procedure, one character a call, as any other reader is read.
int ReadTextOneByOne(ScriptSession* session, void* source) {
    return ReadTextSource(session, source);
}

// Every byte the window holds, read from the start to the end character, dropping each one.
std::string WindowBytes(SourceReader& reader) {
    std::string out;
    reader.Open();
    for (;;) {
        reader.tok_start = reader.pos;
        const std::uint8_t c = reader.Cur();
        if (c == kEndChar) return out;
        out.push_back(static_cast<char>(c));
        ++reader.pos;
    }
}
}  // namespace

// An in-memory text is taken in runs: the window gets what the text reader answers character
// by character, across refills, with line ends of every kind at the window's edges.
TEST(SourceReader, TextInRunsReadsAsCharacterByCharacter) {
    std::string text;
    for (int i = 0; text.size() < 3 * kSourceWindowSize; ++i) {
        text += "line " + std::to_string(i);
        text += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n";
        if (i % 7 == 0) text += "\r\r\n\n";
    }
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, text.size() - 1, text.size()}) {
        const std::string part = text.substr(0, text.size() - cut);
        TextSource runs{part}, single{part};
        SourceReader fast(ReadTextSource, nullptr, &runs, false);
        SourceReader slow(ReadTextOneByOne, nullptr, &single, false);
        EXPECT_EQ(WindowBytes(fast), WindowBytes(slow)) << cut;
    }
}

TEST(Scanner, CarriageReturnReachingTheScannerIsUnknown) {
    TextSource text{"x\r\n"};
    SourceReader reader(ReadRaw, nullptr, &text, false);
    reader.Open();
    EXPECT_EQ(ScanToken(reader), TokId);
    EXPECT_EQ(ScanToken(reader), kScanNoToken);
    EXPECT_EQ(reader.Slice(reader.tok_start, reader.pos), "\r");
}

TEST(Scanner, EndIsAnsweredAgain) {
    for (bool included : {false, true}) {
        TextSource text{"x"};
        SourceReader reader(ReadTextSource, nullptr, &text, included);
        reader.Open();
        const int end = included ? kScanIncludeEnd : TokEndOfFile;
        for (int want : {int(TokId), int(TokEol), end, end, end})
            EXPECT_EQ(ScanToken(reader), want) << included;
    }
}

TEST(Scanner, KeywordWithForeignSuffixIsReported) {
    ScanFixture f("LEFT%(s) Left$(s)");
    EXPECT_EQ(f.Stream(), "LEFT ( <id>(s) ) LEFT$ ( <id>(s) ) <eol> <eof>");
    EXPECT_EQ(f.warnings, "146:LEFT% ");
}

TEST(Scanner, LinesAreCounted) {
    ScanFixture f("a\n\nb _\n c\n|x\ny|\nd");
    struct {
        int token;
        int line;
    } steps[] = {
        {TokId, 1},
        {TokEol, 1},
        {TokEol, 2},
        {TokId, 3},
        {TokId, 4},
        {TokEol, 4},
        {kScanMultilineString, 6},
        {TokEol, 6},
        {TokId, 7},
    };
    for (auto& s : steps) {
        EXPECT_EQ(f.Next(), s.token);
        EXPECT_EQ(f.reader.line, s.line) << f.Text();
        EXPECT_EQ(f.reader.main_line, s.line);
    }
}

TEST(Scanner, TooManySourceLines) {
    for (int newlines : {65534, 65535}) {
        ScanFixture f(std::string(static_cast<std::size_t>(newlines), '\n') + "x");
        int t = 0;
        while ((t = f.Next()) == TokEol) {
        }
        EXPECT_EQ(t, newlines == 65534 ? TokId : kScanTooManyLines) << newlines;
    }
}

TEST(Scanner, WindowSlidesOverLongTexts) {
    // Many lines, a long comment and a long %REM block: each token fits, the text does not.
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    text +=
        "' " + std::string(40000, 'c') + "\n%REM\n" + std::string(40000, 'r') + "\n%ENDREM\nlast\n";
    ScanFixture f(text);
    int ids = 0, ints = 0;
    std::string last;
    for (int t; (t = f.Next()) != TokEndOfFile;) {
        ASSERT_GE(t, 0) << f.Text();
        if (t == TokId) {
            last = f.Text();
            if (last == "v" + std::to_string(ids)) ++ids;
        }
        if (t == TokIntegerconst && f.Text() == std::to_string(ints)) ++ints;
    }
    EXPECT_EQ(ids, 5000);
    EXPECT_EQ(ints, 5000);
    EXPECT_EQ(last, "last");
}

TEST(Scanner, TokenLongerThanTheWindow) {
    ScanFixture f("x = \"" + std::string(40000, 's') + "\"\n");
    EXPECT_EQ(f.Stream(), "<id>(x) = !8");
    ScanFixture fits("x = \"" + std::string(30000, 's') + "\"\n");
    EXPECT_EQ(fits.Stream(3), "<id>(x) = <strconst>(\"" + std::string(30000, 's') + "\")");
}

TEST(Scanner, SuffixIndex) {
    struct {
        char c;
        int index;
    } cases[] = {{'%', 0}, {'&', 1}, {'!', 2}, {'#', 3}, {'@', 4}, {'$', 5}, {'x', 7}, {'1', 7}};
    for (auto& c : cases) EXPECT_EQ(SuffixIndex(c.c), c.index) << c.c;
}
