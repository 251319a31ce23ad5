// libFuzzer target: any bytes opened as a container are refused or read without a crash.
#include "platform/container/tests/reader_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reader_exercise::exercise_reader({data, size});
    return 0;
}
