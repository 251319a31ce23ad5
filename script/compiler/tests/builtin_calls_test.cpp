// Calls of built-in functions and statements compiled from source: the code of each
// argument pattern, programs using the string, math, date, Format and conversion built-ins,
// compile errors of the calls, and the host dialogs through the recording host.
#include <cstdlib>
#include <cstring>

#include "script/compiler/tests/program_runner.h"
#include "script/core/run_string.h"
#include "script/core/values/value_strings.h"

namespace merok::script::testing {
namespace {

// The listings start after the snippet's declaration line.
const Snippet kSnippets[] = {
    {"a \"$\" name converts its arguments to their types and its result to String",
     "  Dim s As String, n As Integer\n  s = LEFT$(s, n)\n",
     "0009 BC_REF_LOCAL S\n000c BC_LOAD_LOCAL S\n000f BC_LOAD_LOCAL N\n0012 BC_CVT_LONG\n0013 "
     "BC_BUILTIN 67\n"
     "0015 BC_CVT_STRING\n0016 BC_ASSIGN\n"},
    {"a plain name marks its Variant argument and result; an omitted optional slot is EMPTY",
     "  Dim s As String, v\n  v = MID(s, 2)\n",
     "0009 BC_REF_LOCAL V\n000c BC_LOAD_LOCAL S\n000f BC_MARK_VARIANT\n0010 BC_PUSH_INT8_CVT 2 3\n"
     "0013 BC_PUSH_EMPTY\n0014 BC_BUILTIN 70\n0016 BC_MARK_VARIANT\n0017 BC_ASSIGN\n"},
    {"INSTR with two arguments: EMPTY start, then the compare mode",
     "  Dim s As String, n As Long\n  n = INSTR(s, \"a\")\n",
     "0009 BC_REF_LOCAL N\n000c BC_PUSH_EMPTY\n000d BC_LOAD_LOCAL S\n0010 BC_PUSH_STR \"a\"\n"
     "0013 BC_PUSH_INT16 0 0\n0016 BC_BUILTIN 26\n0018 BC_ASSIGN\n"},
    {"LEN takes a variable by reference and an expression by value",
     "  Dim s As String, n As Long\n  n = LEN(s) + LEN(s & s)\n",
     "0009 BC_REF_LOCAL N\n000c BC_REF_LOCAL S\n000f BC_BUILTIN 33\n0011 BC_LOAD_LOCAL S\n0014 "
     "BC_LOAD_LOCAL S\n"
     "0017 BC_CONCAT\n0018 BC_BUILTIN 33\n001a BC_ADD\n001b BC_CVT_LONG\n001c BC_ASSIGN\n"},
    {"a function without arguments pushes its result slot", "  Dim v\n  v = NOW\n",
     "0009 BC_REF_LOCAL V\n000c BC_BUILTIN 39\n000e BC_ASSIGN\n"},
    {"foldable built-ins of constants become one push, others stay calls",
     "  Dim v\n  v = LEFT(\"abc\", 2) & CHR(65) & SQR(16)\n",
     "0009 BC_REF_LOCAL V\n000c BC_PUSH_STR \"ab\"\n000f BC_MARK_VARIANT\n0010 BC_PUSH_INT8 65\n"
     "0012 BC_BUILTIN 59\n0014 BC_MARK_VARIANT\n0015 BC_CONCAT\n0016 BC_PUSH_CONST 152 0\n0019 "
     "BC_CONCAT\n"
     "001a BC_ASSIGN\n"},
    {"conversion functions: the operand as it is, then the conversion; constants fold",
     "  Dim i As Integer, d As Double\n  d = CDBL(i) + CINT(2.5)\n",
     "0009 BC_REF_LOCAL D\n000c BC_LOAD_LOCAL I\n000f BC_CVT_DOUBLE\n0010 BC_PUSH_INT8 2\n0012 "
     "BC_CVT_DOUBLE\n"
     "0013 BC_ADD_T\n0014 BC_ASSIGN\n"},
    {"LSET and RSET: the target by reference, then the text",
     "  Dim s As String, v\n  LSET s = v\n  RSET s = \"b\"\n",
     "0009 BC_REF_LOCAL S\n000c BC_LOAD_LOCAL V\n000f BC_CVT_STRING\n0010 BC_BUILTIN 4\n0012 "
     "BC_LINE 4 0\n"
     "0015 BC_REF_LOCAL S\n0018 BC_PUSH_STR \"b\"\n001b BC_BUILTIN 9\n"},
    {"MID statement: target, Long start, EMPTY for the omitted length, text",
     "  Dim s As String\n  MID$(s, 2) = \"z\"\n  MIDB(s, 1, 1) = \"w\"\n",
     "0009 BC_REF_LOCAL S\n000c BC_PUSH_INT8_CVT 2 3\n000f BC_PUSH_EMPTY\n0010 BC_PUSH_STR "
     "\"z\"\n0013 BC_BUILTIN 5\n"
     "0015 BC_LINE 4 0\n0018 BC_REF_LOCAL S\n001b BC_PUSH_LONG_1\n001c BC_PUSH_LONG_1\n001d "
     "BC_PUSH_STR \"w\"\n"
     "0020 BC_BUILTIN 6\n"},
    {"DATE and TIME statements take their value as it is",
     "  Dim d\n  DATE = d\n  TIME = \"10:00\"\n",
     "0009 BC_LOAD_LOCAL D\n000c BC_BUILTIN 2\n000e BC_LINE 4 0\n0011 BC_PUSH_STR \"10:00\"\n0014 "
     "BC_BUILTIN 12\n"},
    {"MESSAGEBOX and SHELL statements; SHELL's answer is dropped",
     "  Dim s As String\n  MESSAGEBOX \"hi\", 4\n  SHELL s\n",
     "0009 BC_PUSH_STR \"hi\"\n000c BC_PUSH_INT8 4\n000e BC_PUSH_EMPTY\n000f BC_BUILTIN 7\n0011 "
     "BC_LINE 4 0\n"
     "0014 BC_LOAD_LOCAL S\n0017 BC_PUSH_EMPTY\n0018 BC_BUILTIN 44\n001a BC_POP\n"},
};

// The expected texts hold raw code offsets and built-in numbers, so a change to an instruction's
// length or to a built-in's number shows up here even when programs still run the same. For
// example BC_REF_LOCAL at 0009 is followed by 000c, so it takes three bytes, and a wider operand
// would shift every later offset in the snippet.
TEST_F(ListingTest, BuiltinCallsCompileToTheirArgumentPatterns) {
    for (const Snippet& c : kSnippets) {
        const std::string listing = ListingOf(c.body);
        // From the first statement after the declaration to the last one before END SUB.
        const std::size_t from = listing.find("0009 ");
        // The search runs from the end because a snippet with two statements has a BC_LINE of its
        // own between them. In the LSET and RSET snippet "0012 BC_LINE 4 0" belongs to the
        // expected text, and only the last BC_LINE, the one for END SUB, marks where to stop.
        const std::size_t to = listing.rfind(" BC_LINE ");
        // Without the first offset the substr below would start at npos and throw. ASSERT leaves
        // the test at once, so the snippets after a failing one are not checked in that run.
        ASSERT_NE(from, std::string::npos) << c.construct << "\n" << listing;
        // The inner rfind goes back from the last BC_LINE to the newline before it, and the + 1
        // keeps that newline. The cut text therefore ends with a complete line, which is why each
        // expected listing ends in "\n" and holds nothing of the END SUB line.
        EXPECT_EQ(listing.substr(from, listing.rfind('\n', to) + 1 - from), c.listing)
            << c.construct;
    }
}

// The printed texts are exact, blanks included. A number prints with a blank or a minus sign in
// front and a blank behind, so 11, 5, 8 give " 11  5  8 ", while a number joined with & has no
// padding, as in "12!". True prints as -1. Halves round to the even neighbour: CINT(2.5) is 2 and
// CINT(3.5) is 4. MID(s, 5) = "XYZ" on "abcdef" has room for two characters only and gives
// "abcdXY".
const Program kPrograms[] = {
    {"string functions",
     "Sub Main\n"
     "  Dim s As String\n"
     "  s = \"  Hello World  \"\n"
     "  Print \"[\" & TRIM$(s) & \"][\" & LTRIM(s) & \"][\" & RTRIM$(s) & \"]\"\n"
     "  s = TRIM(s)\n"
     "  Print UCASE$(s); \" \"; LCASE(s); LEN(s); INSTR(s, \"o\"); INSTR(6, s, \"o\")\n"
     "  Print LEFT(s, 3); \"|\"; RIGHT$(s, 3); \"|\"; MID(s, 7); \"|\"; MID$(s, 2, 3)\n"
     "  Print ASC(\"A\"); CHR$(66); STRING$(3, \"xy\"); STRING(2, 65); \"[\" & SPACE$(2) & \"]\"\n"
     "  Print STRCOMPARE(\"abc\", \"abd\"); STRCOMPARE(\"b\", \"a\"); STRCOMPARE(\"ab\", \"abc\")\n"
     "End Sub\n",
     "[Hello World][Hello World  ][  Hello World]\n"
     "HELLO WORLD hello world 11  5  8 \n"
     "Hel|rld|World|ell\n"
     " 65 BxxxAA[  ]\n"
     "-1  1 -1 \n"},
    {"case-blind comparison under OPTION COMPARE NOCASE",
     "Option Compare NoCase\n"
     "Sub Main\n"
     "  Print INSTR(\"aBc\", \"b\"); STRCOMPARE(\"ABC\", \"abc\"); INSTR(1, \"aBc\", \"b\", 0)\n"
     "End Sub\n",
     " 2  0  0 \n"},
    {"conversions and number texts",
     "Sub Main\n"
     "  Print VAL(\"1 2 3\"); VAL(\"&HFF\"); VAL(\"1.5E\"); VAL(\"abc\")\n"
     "  Print \"[\" & STR$(5) & \"][\" & STR(-5) & \"]\"; HEX$(255); \" \"; HEX(256); \" \"; "
     "OCT$(8); \" \"; BIN(5)\n"
     "  Print CINT(2.5); CINT(3.5); CLNG(\"70000\"); CSTR(12) & \"!\"; CDBL(1) / 4; CCUR(1.23456)\n"
     "  Print ISNUMERIC(\"12\"); ISNUMERIC(\"x\"); ISEMPTY(v); ISNULL(NULL); DATATYPE(\"a\")\n"
     "End Sub\n",
     " 123  255  1.5  0 \n"
     "[ 5][-5]FF 100 10 101\n"
     " 2  4  70000 12! .25  1.2346 \n"
     "-1  0 -1 -1  8 \n"},
    {"math functions",
     "Sub Main\n"
     "  Print SQR(16); ROUND(2.5, 0); ROUND(3.5, 0); ROUND(1234.5, -1); SGN(-3); EXP(0); LOG(1)\n"
     "  Print ROUND(ATN(1) * 4, 5); ROUND(SIN(0), 3); COS(0); ROUND(ATN2(1, 1), 4); TAN(0)\n"
     "End Sub\n",
     " 4  2  4  1230 -1  1  0 \n"
     " 3.14159  0  1  .7854  0 \n"},
    {"dates and Format",
     "Sub Main\n"
     "  Dim d\n"
     "  d = DATENUMBER(2024, 2, 29) + TIMENUMBER(13, 45, 30)\n"
     "  Print YEAR(d); MONTH(d); DAY(d); HOUR(d); MINUTE(d); SECOND(d); WEEKDAY(d)\n"
     "  Print FORMAT$(d, \"yyyy-mm-dd hh:nn:ss\"); \" \"; FORMAT(1234.5, \"#,##0.00\"); \" \"; "
     "FORMAT(0.25, \"0%\")\n"
     "  Print FORMAT(DATEVALUE(\"3/1/2024\"), \"dd.mm.yyyy\"); ISDATE(\"3/1/2024\"); "
     "ISDATE(36000); ISNULL(DAY(NULL))\n"
     "End Sub\n",
     " 2024  2  29  13  45  30  5 \n"
     "2024-02-29 13:45:30 1,234.50 25%\n"
     "01.03.2024-1  0 -1 \n"},
    {"LSET, RSET and MID keep the target's length",
     "Sub Main\n"
     "  Dim s As String, f As String * 5, v\n"
     "  s = \"12345\"\n"
     "  LSET s = \"ab\"\n"
     "  Print \"[\" & s & \"]\";\n"
     "  RSET s = \"ab\"\n"
     "  Print \"[\" & s & \"]\";\n"
     "  LSET s = \"abcdefg\"\n"
     "  Print \"[\" & s & \"]\";\n"
     "  RSET f = \"xy\"\n"
     "  Print \"[\" & f & \"]\";\n"
     "  s = \"abcdef\"\n"
     "  MID(s, 5) = \"XYZ\"\n"
     "  Print \"[\" & s & \"]\";\n"
     "  MID$(s, 1, 2) = \"123\"\n"
     "  Print \"[\" & s & \"]\";\n"
     "  v = 123\n"
     "  LSET v = \"x\"\n"
     "  Print \"[\" & v & \"]\"\n"
     "End Sub\n",
     "[ab   ][   ab][abcde][   xy][abcdXY][12cdXY][x  ]\n"},
    {"LSET and MID change only the variable written, not a copy sharing its text",
     "Sub Main\n"
     "  Dim a As String, b As String\n"
     "  a = \"hello\"\n"
     "  b = a\n"
     "  MID(b, 1) = \"J\"\n"
     "  LSET a = \"x\"\n"
     "  Print a; \"|\"; b\n"
     "End Sub\n",
     "x    |Jello\n"},
    {"LSET and MID on parameters: by reference the caller's variable changes",
     "Sub Fill(t As String, ByVal u As String)\n"
     "  LSET t = \"xy\"\n"
     "  MID(u, 1) = \"Q\"\n"
     "  Print u;\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim a As String, b As String\n"
     "  a = \"1234\": b = \"abc\"\n"
     "  Fill a, b\n"
     "  Print \"|\"; a; \"|\"; b\n"
     "End Sub\n",
     "Qbc|xy  |abc\n"},
    {"LEN of typed variables and Variants",
     "Sub Main\n"
     "  Dim i As Integer, l As Long, d As Double, f As String * 7, v, s As String\n"
     "  s = \"abc\"\n"
     "  Print LEN(i); LEN(l); LEN(d); LEN(f); LEN(v); LEN(s); LENB(\"ab\"); ISNULL(LEN(NULL))\n"
     "End Sub\n",
     " 2  4  8  7  0  3  2 -1 \n"},
    {"an array by reference to LBOUND and UBOUND, an element to LEN",
     "Sub Main\n"
     "  Dim a(2 To 5) As Integer, m(1, 3) As String\n"
     "  m(1, 2) = \"abc\"\n"
     "  Print LBOUND(a); UBOUND(a); UBOUND(m, 2); LEN(a(3)); LEN(m(1, 2))\n"
     "  LSET m(1, 2) = \"z\"\n"
     "  Print \"[\" & m(1, 2) & \"]\"\n"
     "End Sub\n",
     " 2  5  3  2  3 \n[z  ]\n"},
    {"built-in errors are trapped by ON ERROR",
     "Sub Main\n"
     "  Dim s As String\n"
     "  On Error Goto Failed\n"
     "  s = \"abc\"\n"
     "  MID(s, 4) = \"x\"\n"
     "  Print \"not reached\"\n"
     "  Exit Sub\n"
     "Failed:\n"
     "  Print ERR; SQR(4)\n"
     "  Resume Done\n"
     "Done:\n"
     "End Sub\n",
     " 5  2 \n"},
    {"a String constant",
     "Const S = \"abc\"\n"
     "Sub Main\n"
     "  Print S; LEN(S); UCASE$(S)\n"
     "End Sub\n",
     "abc 3 ABC\n"},
    {"string results folded at compile time",
     "Sub Main\n"
     "  Print UCASE$(\"abc\") & LEFT(\"xyz\", 1) & STR$(LEN(\"four\"))\n"
     "End Sub\n",
     "ABCx 4\n"},
};

TEST_F(ProgramTest, BuiltinProgramsPrintTheirResults) {
    // The whole output is compared, so a missing trailing blank or newline fails too. EXPECT lets
    // the loop go on after a mismatch, and the program's title tells which entry differed.
    for (const Program& p : kPrograms) EXPECT_EQ(RunBothWays(p.source), p.printed) << p.what;
}

// Each statement alone in SUB MAIN; the output holds the error (compile errors as
// "id@line", run-time errors by their text).
TEST_F(ProgramTest, BuiltinErrorsAreReported) {
    struct Case {
        const char* statement;
        const char* error;
    };
    // The compile errors all end in "@2" because the loop below puts the statement on the second
    // line, after Sub Main. The run-time cases mix in x, an undeclared variable that is still
    // empty and counts as 0, so the argument is no constant: SQR(-1) is refused by the compiler
    // with 108, but SQR(x - 1) fails only when it runs. The two INPUTBOX$ cases with 45 show that
    // a position needs both x and y. EXP(710 + x) overflows because a Double ends near e to the
    // power 709.78.
    const Case cases[] = {
        // at compile time
        {"n = INSTR(s$)", "42@2"},
        {"n = INSTR(s$, , \"a\")", "45@2"},
        {"s$ = LEFT$(s$)", "45@2"},
        {"s$ = LEFT$(s$, 1, 2)", "42@2"},
        {"s$ = MID$(s$, 2, )", "180@2"},
        {"v = NOW(1)", "42@2"},
        {"s$ = INPUTBOX$(\"q\", , , 1)", "45@2"},
        {"s$ = INPUTBOX$(\"q\", , , , 1)", "45@2"},
        {"s$ = INPUTBOX$(\"q\", , , )", "180@2"},
        {"n = VAL(1)", "313@2"},
        {"n = LEN((i%))", "144@2"},
        {"LSET i% = \"a\"", "313@2"},
        {"v = SQR(-1)", "108@2"},
        {"n = CINT(\"a\" - 1)", "313@2"},
        // at run time
        {"Print SQR(x - 1)", "Illegal function call"},
        {"Print SPACE$(65489 + x)", "Illegal function call"},
        {"Print INSTR(x, \"abc\", \"b\")", "Illegal function call"},
        {"Print EXP(710 + x)", "Overflow"},
        {"Print STRING(2, NULL)", "Invalid use of null"},
        {"Print DAY(3000000 + x)", "Illegal function call"},
        {"s$ = \"abc\": MID(s$, 0) = \"x\"", "Illegal function call"},
    };
    for (const Case& c : cases) {
        const std::string out =
            RunProgram(std::string("Sub Main\n  ") + c.statement + "\nEnd Sub\n");
        // The error is searched for inside the output, so other text around it does not matter.
        // The output is added to the message since it shows which error came instead.
        EXPECT_NE(out.find(c.error), std::string::npos) << c.statement << ": " << out;
    }
}

// The DATE statement moves the process's clock; the test puts the day back.
TEST_F(ProgramTest, DateStatementSetsTheDay) {
    // The program saves the day first and restores it with its last DATE statement, so statements
    // added in between must not raise an error, or the restoring line is skipped. The new day is
    // read through NOW, TODAY and DATE to show that all three follow the moved clock. The text
    // "6/16/2030" is read month first, hence the 16, and the final -1 confirms that the old day is
    // back.
    EXPECT_EQ(RunProgram("Sub Main\n"
                         "  Dim saved\n"
                         "  saved = TODAY\n"
                         "  DATE = DATENUMBER(2030, 6, 15)\n"
                         "  Print YEAR(NOW); MONTH(TODAY); DAY(DATE)\n"
                         "  DATE = \"6/16/2030\"\n"
                         "  Print DAY(TODAY)\n"
                         "  DATE = saved\n"
                         "  Print TODAY = saved\n"
                         "End Sub\n"),
              " 2030  6  15 \n 16 \n-1 \n");
    // DATE compiles its value without a conversion, so a text that is no date passes the compiler
    // and is reported only when the statement runs.
    EXPECT_NE(RunProgram("Sub Main\n  DATE = \"no date\"\nEnd Sub\n").find("Type mismatch"),
              std::string::npos);
}

// The host dialogs: the record each event carries, and the host's answers.
TEST_F(ProgramTest, MessageBoxAndInputBoxGoThroughTheHost) {
    // Filled by the host callback in the order the dialogs are asked for, and compared as a whole
    // at the end, so order and number of the requests count as well as their contents.
    std::vector<std::string> seen;
    // The callback keeps a reference to the local list, so it is meant to be called only while
    // this test body runs. It also uses the fixture's session to create a string answer.
    host.answer = [&](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        // An omitted text arrives as a null pointer, from which a std::string must not be built.
        // The marker also keeps an omitted title apart from an empty one in the records.
        auto text = [](const char* t) { return t ? std::string(t) : std::string("<none>"); };
        if (e.code == ZSI_EVENT_MESSAGEBOX) {
            // The event carries the address of its request as a number, and the event code alone
            // tells which structure lies there. Each cast must therefore stay under the check of
            // its own code.
            auto* r = reinterpret_cast<ZSIMESSAGEBOXREQUEST*>(e.second);
            seen.push_back("box " + text(r->text) + "/" + text(r->title) + "/" +
                           std::to_string(r->options));
            // The function form returns this number, which gives the " 6 " in the output. The
            // statement form gets the same answer and prints nothing.
            r->answer = 6;
        } else if (e.code == ZSI_EVENT_INPUTBOX) {
            auto* r = reinterpret_cast<ZSIINPUTBOXREQUEST*>(e.second);
            seen.push_back("input " + text(r->prompt) + "/" + text(r->title) + "/" +
                           text(r->default_text) + "/" + std::to_string(r->x) + "," +
                           std::to_string(r->y));
            // A host can answer in two ways, with a string created in the session or with a plain
            // C text, and both are tried. Only the last call passes 5 as x, so it takes the first
            // way, while INPUTBOX$ with x left out arrives as -1 and takes the second.
            if (r->x == 5)
                r->answer = ZSISTRINGCREATE(session, "string answer", -1);
            else
                r->answer_text = "typed";
        }
        return 0;
    };
    const std::string out = RunProgram(
        "Sub Main\n"
        "  MESSAGEBOX \"plain\"\n"
        "  Print MESSAGEBOX(\"ask\", 4, \"Title\")\n"
        "  Print INPUTBOX$(\"name?\")\n"
        "  Print INPUTBOX(\"where?\", \"T\", \"def\", 5, 7)\n"
        "End Sub\n");
    EXPECT_EQ(out, " 6 \ntyped\nstring answer\n");
    // These entries also fix the defaults a host sees for omitted arguments: no title, options 0,
    // no default text, and -1 for both x and y.
    const std::vector<std::string> expected = {"box plain/<none>/0", "box ask/Title/4",
                                               "input name?/<none>/<none>/-1,-1",
                                               "input where?/T/def/5,7"};
    EXPECT_EQ(seen, expected);
}

TEST_F(ProgramTest, CommandAndRunAskTheHost) {
    std::string run;
    // Captured by reference, so the second run below can change the host's answer without
    // installing a new callback.
    std::uint16_t runAnswer = 0;
    host.answer = [&](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        // The text is a literal and stays valid after the callback returns. Control then falls
        // through to the final return of 0, which counts as accepted.
        if (e.code == ZSI_EVENT_COMMAND)
            reinterpret_cast<ZSICOMMANDREQUEST*>(e.second)->text = "/x file.txt";
        if (e.code == ZSI_EVENT_RUN) {
            auto* r = reinterpret_cast<ZSIRUNREQUEST*>(e.second);
            // Both parts are read as C texts without a null check, which holds here because each
            // RUN in this test passes a program and an argument.
            run = std::string(r->first) + "+" + r->second;
            return runAnswer;
        }
        return 0;
    };
    EXPECT_EQ(
        RunProgram("Sub Main\n  Print \"[\" & COMMAND$ & \"]\"\n  RUN \"app\", \"arg\"\nEnd Sub\n"),
        "[/x file.txt]\n");
    EXPECT_EQ(run, "app+arg");
    // Any RUN event from here on is answered with 1, and a nonzero answer makes the statement
    // raise an error in the script.
    runAnswer = 1;
    EXPECT_NE(
        RunProgram("Sub Main\n  RUN \"app\", \"arg\"\nEnd Sub\n").find("Illegal function call"),
        std::string::npos);
    // A host that refuses COMMAND gives the empty text.
    host.answer = [](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        // The comparison becomes 1 for COMMAND and 0 for every other event, so only COMMAND is
        // refused. Unlike a refused RUN, this raises no error in the script.
        return e.code == ZSI_EVENT_COMMAND;
    };
    EXPECT_EQ(RunProgram("Sub Main\n  Print \"[\" & COMMAND & \"]\"\nEnd Sub\n"), "[]\n");
}

// Mended: the built-ins reached the platform service through a null object, so ENVIRON by
// name answered nothing and SHELL of a missing program raised 5 instead of 53.
TEST_F(ProgramTest, EnvironAndShellReachThePlatformService) {
    // The variable is set in upper case and asked for in lower case by the script, so the test
    // also covers that the name is matched without regard to case.
    ASSERT_EQ(setenv("MEROK_BUILTIN_TEST", "set value", 1), 0);
    EXPECT_EQ(RunProgram("Sub Main\n  Print ENVIRON$(\"merok_builtin_test\")\nEnd Sub\n"),
              "set value\n");
    // Which variable comes first depends on the environment the test runs in, so only a length
    // above 0 is checked, seen as -1 for true. The setenv above makes sure that there is at least
    // one entry.
    EXPECT_NE(RunProgram("Sub Main\n  Print LEN(ENVIRON(1)) > 0\nEnd Sub\n").find("-1"),
              std::string::npos);
    EXPECT_NE(RunProgram("Sub Main\n  x = SHELL(\"/tmp/merok-no-such-program\")\nEnd Sub\n")
                  .find("File not found"),
              std::string::npos);
    // The checks above are EXPECTs, which do not leave the function on failure, so the variable is
    // removed even when one of them fails.
    unsetenv("MEROK_BUILTIN_TEST");
}

}  // namespace
}  // namespace merok::script::testing
