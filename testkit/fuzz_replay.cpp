// Without libFuzzer: replays a fuzz target over every input file: whole, cut at every length,
// and with one bit flipped at every byte (the bit chosen by the byte's position), so that the
// truncations and flips of real files are all refused or handled without a crash.
#include <cstdio>

#include "testkit/fuzz_inputs.h"

int main(int argc, char** argv) {
    const auto inputs = merok::testkit::FuzzInputs(argc, argv);
    for (const auto& bytes : inputs) {
        for (std::size_t n = 0; n <= bytes.size(); ++n) LLVMFuzzerTestOneInput(bytes.data(), n);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            std::vector<std::uint8_t> flipped = bytes;
            flipped[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
            LLVMFuzzerTestOneInput(flipped.data(), flipped.size());
        }
    }
    std::printf("%zu inputs\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
