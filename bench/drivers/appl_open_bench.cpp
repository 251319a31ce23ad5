// Opens an application for run and closes it again: locked (no cache: every open compiles
// every module), with its compiled-module cache removed before every open (every open compiles
// and writes the cache) and with the cache left in place (every open loads the modules);
// prints the medians of the rounds. The application is made
// here: a global module and `screens` screens, each with a module of about 200 lines and a
// few controls, on the headless desktop.
//
//     appl_open_bench [rounds] [screens]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/outside/qrlappl/application_file.h"
#include "platform/outside/qrlappl/application_text.h"
#include "platform/outside/qrlappl/module_cache.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "qrlhost/ql_controls.h"
#include "testkit/desktop.h"

using namespace merok;
using namespace merok::qrlappl;
using Clock = std::chrono::steady_clock;

namespace {

constexpr user::HINSTANCE kInstance = 11;

// A screen module of about 200 lines: procedures with loops, strings, arrays and SELECT CASE.
std::string ScreenSource(int screen) {
    // The array is per module, while Ticks, used below, comes from the global module written by
    // Description.
    std::string s = "DIM Totals(1 TO 20) AS LONG\n";
    for (int p = 1; p <= 12; ++p) {
        // Screen and procedure number together keep the names apart over all modules, as in S3P7.
        const std::string n = "S" + std::to_string(screen) + "P" + std::to_string(p);
        // Each pass adds 14 lines with its blank one, so 12 procedures give 168; the array line
        // and the three of the load handler bring the module to 172. The body mixes statement
        // kinds so that compiling has varied work to do.
        s += "FUNCTION " + n + "(a AS INTEGER, b AS STRING) AS STRING\n"
             "  DIM i AS INTEGER, t AS STRING, k AS LONG\n"
             "  FOR i = 1 TO a\n"
             "    SELECT CASE i MOD 4\n"
             "      CASE 0: t = t & UCASE$(b)\n"
             "      CASE 1: t = t & LEFT$(b, 2)\n"
             "      CASE 2: k = k + LEN(t) * 3\n"
             "      CASE ELSE: Totals((i MOD 20) + 1) = Totals((i MOD 20) + 1) + k\n"
             "    END SELECT\n"
             "  NEXT i\n"
             "  IF k > 1000 THEN t = t & STR$(k) ELSE t = t & \"-\"\n"
             "  " + n + " = t & FORMAT$(Ticks, \"0000\")\n"
             "END FUNCTION\n\n";
    }
    s += "SUB Screen" + std::to_string(screen) + "_Load\n  Ticks = Ticks + 1\nEND SUB\n";
    return s;
}

// Builds the text that ParseDescription reads. Both files get the same content and differ in the
// locked line alone, so their timings can be compared.
std::string Description(int screens, bool locked) {
    std::string d = "application\ntitle = Bench\nmain = Screen1\nlocked = " + std::string(locked ? "1" : "0") +
                    "\nglobal <<END\n"
                    "PUBLIC Ticks AS INTEGER\nPUBLIC Names(1 TO 10) AS STRING\n"
                    "FUNCTION Twice(x AS INTEGER) AS INTEGER\n  Twice = x * 2\nEND FUNCTION\nEND\nend\n";
    for (int i = 1; i <= screens; ++i) {
        const std::string n = "Screen" + std::to_string(i);
        // The event line must name the very procedure that ScreenSource writes at its end,
        // Screen1_Load for the first screen.
        d += "screen " + n + "\ntitle = " + n + "\nrect = 300 300 6300 4300\nstyle = 0x00CF0000\nevent Load = " + n +
             "_Load\nsource <<END\n" + ScreenSource(i) + "END\n";
        // Buttons are 480 high and 600 apart: the first runs from 840 to 1320, the fourth from
        // 2640 to 3120, so none overlap.
        for (int b = 1; b <= 4; ++b)
            d += "object CommandButton B" + std::to_string(b) + "\ntext = Button\nrect = 240 " + std::to_string(240 + 600 * b) +
                 " 1680 " + std::to_string(720 + 600 * b) + "\nflags = visible enabled tabstop\nend\n";
        // The first end closes the text box and the second the screen.
        d += "object TextBox T\ntext = text\nrect = 2000 240 4000 720\nflags = visible enabled tabstop\nend\nend\n";
    }
    return d;
}

// Takes a copy, because sorting would change the caller's rounds. 21 values give the one at index
// 10; an even count gives the upper of the middle two. The list must not be empty, which main
// ensures by running at least one round.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One open and close, in milliseconds.
double OpenOnce(const std::string& path) {
    // The clock covers ApplOpen and ApplFree together, so the cost of closing is part of every
    // figure.
    const auto start = Clock::now();
    ApplicationRecord* app = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    if (!app) {
        std::fprintf(stderr, "the application does not open: %s\n", ApplLastErrorText());
        // A failed open ends the program, since a median that included it would mean nothing.
        std::exit(1);
    }
    ApplFree(app);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so each measurement has at least
    // one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int screens = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    testkit::Desktop desktop;
    // The heap, the control and window classes and the script callback are set up once here,
    // outside the timed part, so that the rounds measure opening alone.
    QLUSEDEFAULTHEAP("Default");
    CONTAINERINIT();
    QLREGISTER_QL_BUTTON(kInstance);
    QLREGISTER_QL_EDIT(kInstance);
    ScreenRegister(kInstance);
    ApplRegister(kInstance);
    UtilSetMainInstance(kInstance);
    UtilSetLangCallback(LangUtilCallback, 0);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "appl_open_bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bench.jor").string();
    const std::string locked = (dir / "bench.jol").string();
    for (const auto& [file, lock] : {std::pair{path, false}, std::pair{locked, true}}) {
        // A file left by an interrupted run is removed first, so each container starts new.
        std::filesystem::remove(file);
        ContainerHandle c = CONTAINERNEW(file.c_str(), kContainerWrite);
        // The conditions run from left to right: nothing is written without a container, and a
        // close that fails counts as a failed write.
        if (!c || !WriteApplication(c, ParseDescription(Description(screens, lock))) ||
            !(CONTAINERCLOSE(c, 0) & 0xFF)) {
            std::fprintf(stderr, "the application cannot be written\n");
            return 1;
        }
    }
    // Only the unlocked file needs a cache path, as opening the locked one uses no cache.
    const std::string cache = ModuleCachePath(path);
    std::vector<double> plain, compiled, loaded;
    for (int r = 0; r < rounds; ++r) plain.push_back(OpenOnce(locked));
    for (int r = 0; r < rounds; ++r) {
        // Removed before OpenOnce starts its clock, so deleting is not timed. In the first round
        // there may be no cache yet, and remove accepts that.
        std::filesystem::remove(cache);
        compiled.push_back(OpenOnce(path));
    }
    // The last round above left a fresh cache behind, which the next loop depends on; the two
    // loops cannot change places. The counts taken around it show whether modules were really
    // loaded and not compiled.
    const ModuleCounts before = ApplModuleCounts();
    for (int r = 0; r < rounds; ++r) loaded.push_back(OpenOnce(path));
    const ModuleCounts after = ApplModuleCounts();
    // The size is read while the cache still exists; without the file, file_size would throw.
    std::printf("%d screens, %ju bytes of cache\n", screens,
                static_cast<std::uintmax_t>(std::filesystem::file_size(cache)));
    std::printf("open, no cache (locked):     %.2f ms (median of %d)\n", Median(plain), rounds);
    std::printf("open, cache written:         %.2f ms\n", Median(compiled));
    // Both counts are differences over all rounds together, not per open. With 21 rounds, one
    // module loaded per open would show as 21.
    std::printf("open, modules from the cache: %.2f ms (%u modules compiled, %u loaded)\n", Median(loaded),
                after.compiled - before.compiled, after.loaded - before.loaded);
    std::filesystem::remove_all(dir);
    return 0;
}
