// Fresh sessions side by side: each thread opens a session, compiles and runs a small program
// that formats a number under the international settings of WIN.INI, checks what it printed
// and closes the session again. Run with 1, 4 and 8 threads; items_per_second is sessions/s.
#include "zas.h"
#include "zsi.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace {

constexpr char kProgram[] =
    "SUB MAIN\n"
    "  PRINT Format(1234567, \"#,##0\")\n"
    "END SUB\n";
constexpr char kExpected[] = "1.234.567";

// A Windows directory of the benchmark's own, whose WIN.INI asks for "," and ".".
void MakeWindowsDirectory() {
    static std::once_flag once;
    std::call_once(once, [] {
        char pattern[] = "/tmp/fresh_sessions_XXXXXX";
        const char* dir = ::mkdtemp(pattern);
        if (!dir) return;
        std::ofstream(std::filesystem::path(dir) / "WIN.INI")
            << "[intl]\r\nsDecimal=,\r\nsThousand=.\r\nsShortDate=dd.MM.yyyy\r\n";
        ::setenv("MEROK_WINDIR", dir, 1);
    });
}

// The line the session on this thread printed last.
thread_local std::string t_printed;

uint16_t Host(ZSISESSION, uint16_t event, uintptr_t a1, uintptr_t a2) {
    if (event == ZSI_EVENT_PRINT_LINE) t_printed.assign(reinterpret_cast<const char*>(a1), a2);
    return 0;
}

// One fresh session's life; false when any step failed or the output is wrong.
bool FreshSession() {
    ZSISESSION s = 0;
    if (ZSIOPEN("fresh_sessions", "", Host, &s) != ZSI_S_OK) return false;
    bool ok = false;
    ZSISOURCESTREAM stream{kProgram, nullptr, 0};
    ZSIMODULE m = 0;
    uint16_t main_symbol = 0;
    if (ZSICOMPILE(s, "FRESH", reinterpret_cast<uintptr_t>(&stream), nullptr, ZSI_READ_STREAM,
                   nullptr, 0, &m) == ZSI_S_OK &&
        ZSIMODULEPROCFIND(s, m, "MAIN", &main_symbol) == ZSI_S_OK) {
        t_printed.clear();
        ok = ZSIRUN(s, m, main_symbol, 0, nullptr) == ZSI_S_OK && t_printed == kExpected;
    }
    ZSICLOSE(s);
    return ok;
}

// Fresh sessions on threads whose host started the system services first, as hosts do.
void FreshSessions(benchmark::State& state) {
    MakeWindowsDirectory();
    const ServiceId started[] = {merok::zas::kMem, merok::zas::kSam, merok::zas::kFile,
                                 merok::zas::kPlat};
    for (ServiceId id : started) ZASSERVICEINIT(id);
    for (auto _ : state) {
        if (!FreshSession()) {
            state.SkipWithError("a session failed or printed the wrong text");
            break;
        }
    }
    for (auto it = std::rbegin(started); it != std::rend(started); ++it) ZASSERVICETERM(*it);
    state.SetItemsProcessed(state.iterations());
}

// Fresh sessions on threads without services of their own: each session starts them for its
// thread and its close stops them again.
void FreshSessionsStartingServices(benchmark::State& state) {
    MakeWindowsDirectory();
    for (auto _ : state) {
        if (!FreshSession()) {
            state.SkipWithError("a session failed or printed the wrong text");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(FreshSessions)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK(FreshSessionsStartingServices)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
