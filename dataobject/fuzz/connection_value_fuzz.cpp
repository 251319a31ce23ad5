// Fuzz target of a stored connection's value: whatever reads as a definition must write back
// to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dataobject/connection_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto cells = merok::grid::ReadConnectionValue(bytes)) {
        const auto again = merok::grid::ConnectionValue(*cells, 4, 6);
        if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin()))
            std::abort();
    }
    return 0;
}
