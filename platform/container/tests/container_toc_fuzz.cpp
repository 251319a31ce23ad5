// libFuzzer target behind the checksum: the input's trailer is repaired to fit it before the
// bytes are opened, so mutations of the table of contents reach the checks of its names,
// objects, values and segments instead of stopping at the CRC.
#include "platform/container/tests/reader_exercise.h"
#include "platform/container/tests/trailer_repair.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    reader_exercise::repair_trailer(bytes);
    reader_exercise::exercise_reader(bytes);
    return 0;
}
