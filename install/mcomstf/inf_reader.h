// Reading the INF file into the model: lines split from a 4096-byte buffer with the
// unfinished tail carried over, one dispatcher per line, the parsers of the three section
// kinds, the post-pass over every entry and its checks. Every error is shown once with its
// message; the caller releases the model on failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "install/mcomstf/inf_model.h"

namespace merok::mcomstf {

// Splits text read in chunks into lines at CR, LF and Ctrl-Z; a run of those characters ends
// one line, and every line feed of the run after its first stands for one empty line, which
// the line counter counts. Lines are at most buffer size less one bytes.
class LineSplitter {
public:
    // Takes a line (its text up to any NUL) and the number of empty lines before it; false
    // stops the split.
    using LineSink = std::function<bool(std::string_view line, std::uint16_t skipped_lines)>;

    // Reads chunks with read(buffer, room) → bytes read (0 at the end), or -1 for an error.
    enum class Result { kDone, kReadError, kLineTooLong, kStopped };
    Result Run(std::span<char> buffer, const std::function<long(char*, std::size_t)>& read,
               const LineSink& sink);
};

// Reads the file at path into model (which the caller has released); false after an error
// that was shown.
bool ReadInf(const char* path, InfModel& model, std::span<char> buffer);

}  // namespace merok::mcomstf
