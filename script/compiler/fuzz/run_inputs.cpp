// Without libFuzzer: runs the fuzz target over every input file, whole, in both forms (the
// first byte chooses the form) and cut at every 7th byte, as a smoke test.
#include <cstdio>

#include "testkit/fuzz_inputs.h"

int main(int argc, char** argv) {
    const auto inputs = merok::testkit::FuzzInputs(argc, argv);
    for (const auto& text : inputs) {
        std::vector<std::uint8_t> bytes(1, 0);
        bytes.insert(bytes.end(), text.begin(), text.end());
        for (std::uint8_t form : {0, 1}) {
            bytes[0] = form;
            for (std::size_t n = 1; n < bytes.size(); n += 7)
                LLVMFuzzerTestOneInput(bytes.data(), n);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
    }
    std::printf("%zu inputs\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
