// Compile time of long left-associative chains ("x = 1 + 1 + ... + 1") of 10,000 and 100,000
// terms: a chain of constants folded as it is compiled, a chain of variables (refused at
// 100,000 terms as too much code), a chain of And, and a chain of members (refused beyond the
// compiler's nesting limit). Each must take time in proportion to the terms and a bounded stack.
#include "zsi.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::uint16_t QuietHost(ZSISESSION, std::uint16_t, std::uintptr_t, std::uintptr_t) {
    return 0;
}

std::uint16_t QuietErrors(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t, std::uint16_t,
                          const char*, const char*) {
    return 0;
}

std::string Chain(const char* term, const char* op, std::int64_t terms) {
    std::string s = term;
    for (std::int64_t i = 1; i < terms; ++i) (s += op) += term;
    return s;
}

// The source of one chain kind: a SUB MAIN whose one long line is the chain.
std::string Source(int kind, std::int64_t terms) {
    const std::string head =
        "Class Node\n  Public nxt As Node\n  Public v As Long\nEnd Class\n"
        "Sub Main\n  Dim a As Long, x As Long, o As New Node\n  x = ";
    switch (kind) {
        case 0:
            return head + "40000 + " + Chain("1", " + ", terms) + "\nEnd Sub\n";
        case 1:
            return head + Chain("a", " + ", terms) + "\nEnd Sub\n";
        case 2:
            return head + Chain("a", " And ", terms) + "\nEnd Sub\n";
        default:
            return head + "o" + Chain(".nxt", "", terms) + ".v\nEnd Sub\n";
    }
}

void CompileChain(benchmark::State& state) {
    const std::string text = Source(static_cast<int>(state.range(0)), state.range(1));
    ZSISESSION session = 0;
    if (ZSIOPEN("bench", "", QuietHost, &session) != ZSI_S_OK) {
        state.SkipWithError("no session");
        return;
    }
    ZSISTATUS status = 0;
    for (auto _ : state) {
        ZSISOURCESTREAM stream{text.c_str(), text.c_str(), 0};
        ZSIMODULE m = 0;
        status = ZSICOMPILE(session, "CHAIN", reinterpret_cast<std::uintptr_t>(&stream), nullptr,
                            ZSI_READ_STREAM, QuietErrors, 4, &m);
        if (status == ZSI_S_OK) ZSIMODULEUNLOAD(session, m);
    }
    state.counters["compiled"] = status == ZSI_S_OK ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * state.range(1));
    ZSICLOSE(session);
}
// kind: 0 constants, 1 variables, 2 And, 3 members; terms.
BENCHMARK(CompileChain)
    ->ArgNames({"kind", "terms"})
    ->ArgsProduct({{0, 1, 2, 3}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
