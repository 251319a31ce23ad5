// Without libFuzzer: replays the loader's fuzz target over every file of the directories
// given: whole, cut at every length, and with one bit flipped at every byte (the bit chosen
// by the byte's position), so truncations and flips of real module files are all refused or
// loaded without a crash.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    int files = 0;
    for (int a = 1; a < argc; ++a)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[a])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            for (std::size_t n = 0; n <= bytes.size(); ++n) LLVMFuzzerTestOneInput(bytes.data(), n);
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                std::vector<std::uint8_t> flipped = bytes;
                flipped[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
                LLVMFuzzerTestOneInput(flipped.data(), flipped.size());
            }
            ++files;
        }
    std::printf("%d module files\n", files);
    return files > 0 ? 0 : 1;
}
