// Fuzz target of script data files: the input is written as a file on the scratch drive C and a
// fixed script reads it through INPUT #, LINE INPUT #, INPUT$ and GET (sequential, binary and
// random files, into every kind of variable and a record), under the host that stops the run
// a short while after it began (run_host.h). Whatever the bytes, each read answers a value or
// an error and the run ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/zsi/fuzz/run_host.h"
#include "zsi.h"

namespace {

using namespace merok::script::fuzz;

constexpr const char* kReader =
    "Type Inner\n"
    "  k As Integer\n"
    "  t As String * 3\n"
    "End Type\n"
    "Type Rec\n"
    "  a As Integer\n"
    "  b As Long\n"
    "  c As Double\n"
    "  d As Currency\n"
    "  e As Single\n"
    "  f As String * 5\n"
    "  g As String\n"
    "  h As Variant\n"
    "  i As Inner\n"
    "End Type\n"
    "Sub Main\n"
    "  Dim n As Integer, l As Long, x As Double, y As Single, c As Currency\n"
    "  Dim t As String, f As String * 4, v As Variant, w As Variant, r As Rec, k As Integer\n"
    "  On Error Resume Next\n"
    "  Open \"DATA.TXT\" For Input As #1\n"
    "  Do While Not EOF(1) And k < 200\n"
    "    k = k + 1\n"
    "    Input #1, n, l, x, y, c, t, f, v, w\n"
    "    Line Input #1, t\n"
    "    t = Input$(3, #1)\n"
    "    t = Input$(1, 1)\n"
    "  Loop\n"
    "  Close #1\n"
    "  Open \"DATA.TXT\" For Binary As #2\n"
    "  k = 0\n"
    "  Do While Not EOF(2) And k < 200\n"
    "    k = k + 1\n"
    "    Get #2, , r\n"
    "    Get #2, , v\n"
    "    Get #2, , t\n"
    "    Get #2, , f\n"
    "    Get #2, , x\n"
    "    t = Input$(2, #2)\n"
    "  Loop\n"
    "  Close #2\n"
    "  Open \"DATA.TXT\" For Random As #3 Len = 32\n"
    "  Get #3, 1, r\n"
    "  Get #3, 2, v\n"
    "  Get #3, , t\n"
    "  Get #3, 4, n\n"
    "  Close #3\n"
    "End Sub\n";

std::uint16_t IgnoreErrors(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t, std::uint16_t,
                           const char*, const char*) {
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ConfineFiles();
    const std::string path = ScratchDirectory() + "/DATA.TXT";
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        return 0;
    }
    ZSISESSION s = 0;
    if (ZSIOPEN("Fuzz", "", StoppingHost, &s) != ZSI_S_OK) return 0;
    ZSISOURCESTREAM stream{kReader, kReader, 0};
    ZSIMODULE m = 0;
    // The reader is the target's own: one that does not compile is the target's fault.
    if (ZSICOMPILE(s, "READER", reinterpret_cast<std::uintptr_t>(&stream), nullptr,
                   ZSI_READ_STREAM, IgnoreErrors, 0, &m) != ZSI_S_OK)
        std::abort();
    RunMain(s, m);
    ZSICLOSE(s);
    return 0;
}
