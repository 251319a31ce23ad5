// Runs the fuzz target once per input file where libFuzzer is not used, and on cut copies of
// each (truncated archives): a smoke test over the fixtures.
#include <cstdio>

#include "testkit/fuzz_inputs.h"

int main(int argc, char** argv) {
    const auto inputs = merok::testkit::FuzzInputs(argc, argv);
    for (const auto& bytes : inputs) {
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        for (std::size_t n = 0; n < bytes.size(); n += 1 + bytes.size() / 64)
            LLVMFuzzerTestOneInput(bytes.data(), n);
    }
    std::printf("%zu archives\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
