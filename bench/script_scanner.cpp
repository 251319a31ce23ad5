// Scanning speed of MerokScript source and of the Like matcher.
#include "script/compiler/scanner.h"
#include "script/core/like_pattern.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace merok::script;

namespace {

std::string SampleSource(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i)
        s += "  total" + std::to_string(i % 97) +
             " = Left$(name, 3) & \"text\" + 1.5E+3 * &HFF ' note\n";
    return s;
}

void ScanSource(benchmark::State& state) {
    const std::string text = SampleSource(static_cast<int>(state.range(0)));
    KeywordTable keywords;
    BuildKeywordTable(keywords);
    for (auto _ : state) {
        // Scanning uses up the reader, so each iteration builds a new one over the same text; the
        // keyword table is built once, outside the timing.
        TextSource source{text};
        SourceReader reader(ReadTextSource, nullptr, &source, false);
        reader.Open();
        ScanContext ctx;
        ctx.reader = &reader;
        ctx.keywords = &keywords;
        int tokens = 0;
        // A negative token ends the scan as the end of file does, and neither is counted.
        for (int t; (t = ScanToken(reader)) != TokEndOfFile && t >= 0; ++tokens)
            if (t == TokId) ClassifyIdentifier(ctx);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ScanSource)->Arg(100)->Arg(10000);

void LikeManyStars(benchmark::State& state) {
    // The text holds no "b", so the pattern's last letter can't match, however the stars divide
    // the a's.
    const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(MatchLikePattern(text, "*a*a*a*a*b", true));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(LikeManyStars)->Arg(1000)->Arg(100000);

}  // namespace
