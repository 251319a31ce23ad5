// An install script in the interpreter: the toolkit and the copy engine reached through
// DECLARE, and the toolkit's call stack calling back into a function of the script.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/dos_file.h"
#include "platform/setup/toolkit_control.h"
#include "testkit/recording_host.h"
#include "testkit/testkit.h"
#include "zsi.h"

namespace {

namespace dos = merok::kernel::dos;

// Main hands each string function a buffer it has already filled, since the callee writes into it:
// Space$(32) matches the size argument 32, and Left$(b, n) keeps just the n characters answered.
// The arguments of AllowChange are pushed in the order it declares them, the string and then the
// integer, before STACKCALLFUNC runs it.
const char* const kScript = R"(
Declare Function FSETSYMBOLVALUE Lib "MSCOMSTF" (ByVal sym As String, ByVal v As String) As Integer
Declare Function CBGETSYMBOLVALUE Lib "MSCOMSTF" (ByVal sym As String, ByVal buf As String, ByVal size As Integer) As Integer
Declare Function REGISTERFUNCTION Lib "MSCUISTF" (ByVal context As Long, ByVal reg As String, ByVal proc As String) As Integer
Declare Function STACKINIT Lib "MSCUISTF" () As Integer
Declare Function STACKPUSHSTRING Lib "MSCUISTF" (ByVal s As String) As Integer
Declare Function STACKPUSHINT Lib "MSCUISTF" (ByVal v As Integer) As Integer
Declare Function STACKCALLFUNC Lib "MSCUISTF" (ByVal proc As String) As Integer
Declare Function STACKRETURNVALUE Lib "MSCUISTF" () As Integer
Declare Function FOPENINF Lib "mcomstf" (ByVal path As String, ByVal unused As String) As Integer
Declare Function CBGETINFSECTIONKEYFIELD Lib "mcomstf" (ByVal sect As String, ByVal k As String, ByVal code As Integer, ByVal buf As String, ByVal size As Integer) As Integer

Function AllowChange(chapter As String, state As Integer) As Integer
  Print "asked "; chapter; state
  If chapter = "1.2" Then AllowChange = state * 10 Else AllowChange = 0
End Function

Sub Main
  Dim b As String, n As Integer
  n = FSETSYMBOLVALUE("DEST", "c:\app")
  b = Space$(32)
  n = CBGETSYMBOLVALUE("DEST", b, 32)
  Print Left$(b, n)
  Print REGISTERFUNCTION(0, "chapter", "AllowChange")
  n = STACKINIT()
  n = STACKPUSHSTRING("1.2")
  n = STACKPUSHINT(4)
  Print STACKCALLFUNC("AllowChange"); STACKRETURNVALUE()
  Print STACKCALLFUNC("NotRegistered"); STACKRETURNVALUE()
  Print FOPENINF(INF, "")
  b = Space$(32)
  n = CBGETINFSECTIONKEYFIELD("Program Files", "MAIN", 15, b, 32)
  Print Left$(b, n)
End Sub
)";

// Runs Main of the script (with INF defined as the fixture's path on drive D, which maps the
// INF fixtures) in a fresh toolkit; answers what it printed.
std::string RunInstallScript(const char* inf, const char* script) {
    // Toolkit state outlives a single script, so it is cleared both here and at the end; otherwise
    // symbols and registered functions of one test could be seen by the next.
    merok::setup::ResetToolkit();
    merok::setup::RegisterToolkitModules();
    EXPECT_EQ(dos::MapDrive(4, merok::testkit::testdata("install/inf")), dos::kOk);
    merok::testkit::RecordingHost host;
    ZSISESSION session = 0;
    EXPECT_EQ(ZSIOPEN("TEST", "", merok::testkit::RecordingHost::proc(), &session), 0);
    host.attach(session);
    // The constant goes in front of the script so that both scripts can open INF without naming a
    // fixture. For small.inf the first line becomes Const INF = "d:\small.inf", on the drive
    // mapped above.
    std::string source = std::string("Const INF = \"d:\\") + inf + "\"\n" + script;
    // The stream holds a bare pointer into source, so source must stay alive and unchanged until
    // ZSICOMPILE returns. With ZSI_READ_STREAM the address of the stream travels in the integer
    // argument.
    ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
    ZSIMODULE module = 0;
    EXPECT_EQ(ZSICOMPILE(session, "SETUP", reinterpret_cast<uintptr_t>(&stream), nullptr,
                         ZSI_READ_STREAM, nullptr, ZSI_COMPILE_REPLACE, &module),
              0);
    uint16_t main = 0;
    EXPECT_EQ(ZSIMODULEPROCFIND(session, module, "MAIN", &main), 0);
    EXPECT_EQ(ZSIRUN(session, module, main, 0, nullptr), 0);
    std::string printed = host.printed();
    // The output has been copied out of the host by now. The session closes while the drives and
    // the toolkit it used are still in place, and these are reset after it.
    ZSICLOSE(session);
    dos::ResetDrives();
    merok::setup::ResetToolkit();
    return printed;
}

TEST(InstallScript, ToolkitAndCopyEngineThroughDeclareWithACallBackIntoTheScript) {
    // The "asked" line precedes " 1  40 " because the script function prints while STACKCALLFUNC
    // is still running. For "1.2" and 4 it answers 4 * 10 = 40. The unregistered name gives 0 and
    // a return value of 0, so the earlier 40 does not linger.
    EXPECT_EQ(RunInstallScript("small.inf", kScript),
              "c:\\app\n"
              " 0 \n"
              "asked 1.2 4 \n"
              " 1  40 \n"
              " 0  0 \n"
              " 1 \n"
              "12345\n");
}

// This script makes no REGISTERFUNCTION or STACKCALLFUNC call: AllowChange is reached from inside
// the copy list functions. It answers state * 10 for whatever chapter is asked about, so state 4
// gives 40 and state 0 gives 0, which counts as a refusal.
const char* const kChapterScript = R"(
Declare Function FSETSYMBOLVALUE Lib "MSCOMSTF" (ByVal sym As String, ByVal v As String) As Integer
Declare Function FMEROKINITIALIZE Lib "mcomstf" (ByVal context As Long) As Integer
Declare Function FOPENINF Lib "mcomstf" (ByVal path As String, ByVal unused As String) As Integer
Declare Function FINITIALIZECOPYLIST Lib "mcomstf" (ByVal chapter As String, ByVal src As String, ByVal kind As Integer) As Integer
Declare Function FTOGGLECHAPTERFILESINCOPYLIST Lib "mcomstf" (ByVal chapter As String) As Integer
Declare Function FISKEYWORDINCOPYLIST Lib "mcomstf" (ByVal keyword As String) As Integer
Declare Function FALLOWCOPYLISTCHANGE Lib "mcomstf" (ByVal chapter As String, ByVal v As Integer) As Integer

Function AllowChange(chapter As String, state As Integer) As Integer
  Print "asked "; chapter; state
  AllowChange = state * 10
End Function

Sub Main
  Dim n As Integer
  n = FSETSYMBOLVALUE("DEST", "c:\app")
  n = FMEROKINITIALIZE(0)
  Print FOPENINF(INF, "")
  Print FALLOWCOPYLISTCHANGE("1.2", 4)
  Print FINITIALIZECOPYLIST("", "d:\src", 16); FISKEYWORDINCOPYLIST("SAMPLES")
  Print FTOGGLECHAPTERFILESINCOPYLIST("1"); FISKEYWORDINCOPYLIST("MAIN"); FISKEYWORDINCOPYLIST("SAMPLES")
End Sub
)";

TEST(InstallScript, ChaptersAskTheScriptBeforeTheirSelectionChanges) {
    // Deselecting 1 asks for 1.2, which refuses (0 * 10): it stays selected.
    EXPECT_EQ(RunInstallScript("chapters.inf", kChapterScript),
              " 1 \n"
              "asked 1.2 4 \n"
              " 40 \n"
              " 1  1 \n"
              "asked 1.2 0 \n"
              " 1  0  1 \n");
}

}  // namespace
