// Fuzz target of a later instance's request as the running one reads it from its socket:
// whatever decodes must encode to the very same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "manager/instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto request = merok::manager::DecodeInstanceRequest(bytes)) {
        const auto again = merok::manager::EncodeInstanceRequest(*request);
        if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin()))
            std::abort();
    }
    return 0;
}
