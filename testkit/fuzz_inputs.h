// The files a fuzz target's replay driver runs over, where libFuzzer is not used: every
// regular file named on the command line, and every regular file below a named directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace merok::testkit {

inline std::vector<std::vector<std::uint8_t>> FuzzInputs(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    for (int i = 1; i < argc; ++i) {
        if (fs::is_directory(argv[i])) {
            for (const auto& e : fs::recursive_directory_iterator(argv[i]))
                if (e.is_regular_file()) paths.push_back(e.path());
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    std::vector<std::vector<std::uint8_t>> inputs;
    for (const auto& p : paths) {
        std::ifstream f(p, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return inputs;
}

}  // namespace merok::testkit
