// Reading MerokScript source through a reader procedure into a sliding window.
//
// The reader procedure answers the next character of the text, or kEndOfText once the text is
// complete, so a NUL byte inside the text is an ordinary (illegal) character and never ends
// it. The end of the text is marked out of band: behind the last line the window gets the end
// character 0x1A, which ends the main text (<eof>) or an included text (its own end code), and
// no text written in the source can stand for it.
#pragma once

#include "script/compiler/compile_context.h"
#include "script/core/compile_error_texts.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace merok::script {

struct ScriptSession;  // handed to the read procedure as it came

inline constexpr int kEndOfText = -1;
inline constexpr std::uint8_t kEndChar = 0x1A;
inline constexpr std::size_t kSourceWindowSize = 32820;
inline constexpr std::size_t kRefillMargin = 30;

// Compile error of an %INCLUDE nested too deeply.

// Reads the next character of the source record being read (a text, a file stream).
using SourceReadProc = int (*)(ScriptSession* session, void* source);

// Raised inside the scanner when a token no longer fits the window; ScanToken answers -8.
struct TokenTooLong {};

class SourceReader {
public:
    SourceReader() = default;
    SourceReader(SourceReadProc read, ScriptSession* session, void* source, bool included);
    SourceReader(SourceReader&&) = default;
    SourceReader& operator=(SourceReader&&) = default;

    // The text is read on demand; the window is allocated with the first part of the text.
    void Open();
    bool is_open() const { return window_ != nullptr; }
    void Close() { window_.reset(); }

    // The byte at index i of the window, refilling first when i passes the refill threshold.
    // Refilling moves the kept part of the window to its front and shifts every kept index,
    // including i, by the same distance; it raises TokenTooLong when nothing can be dropped.
    std::uint8_t At(std::size_t& i) { return i < threshold_ ? window_[i] : Refill(i); }
    std::uint8_t Cur() { return At(pos); }
    // Whether the text k places after the position begins with the upper-case word, ASCII
    // letters compared without regard to case.
    bool WordAhead(std::size_t k, std::string_view upper_word);
    // The byte k places after the position.
    std::uint8_t Ahead(std::size_t k) {
        std::size_t i = pos + k;
        return At(i);
    }
    // The text between two window indexes.
    std::string_view Slice(std::size_t from, std::size_t to) const {
        return {reinterpret_cast<const char*>(window_.get()) + from, to - from};
    }
    std::uint8_t* WindowData() { return window_.get(); }
    // The bytes of the window below this index are read as they are; At refills from there.
    std::size_t ReadLimit() const { return threshold_; }
    // The absolute offset in the text of a window index (for error positions).
    std::uint32_t TextOffset(std::size_t i) const {
        return static_cast<std::uint32_t>(base_ + static_cast<std::ptrdiff_t>(i));
    }

    // Counts a consumed newline; false when the line number would pass 65,535.
    bool NextLine();

    SourceReadProc read = nullptr;
    ScriptSession* session = nullptr;
    void* source = nullptr;  // the source record being read
    bool included = false;
    std::uint16_t included_name = 0;  // name-pool offset of the included file's name
    std::uint8_t include_depth = 0;

    // Scan state, as window indexes.
    std::size_t tok_start = 0;
    std::size_t pos = 0;         // token end, the scan position
    std::size_t prev_start = 0;  // the previously answered token
    std::size_t prev_end = 0;
    bool prev_kept = false;
    std::ptrdiff_t line_start = 0;  // may lie before the window after a refill
    std::uint16_t blank_count = 0;
    bool at_line_start = false;  // the current token begins its line
    bool after_newline = true;   // the last token answered was a newline
    bool continued = false;      // the current line continues a statement
    int last_token = 130;        // the token answered last (starts as if after a newline)
    int prev_token = 130;        // the one before it

    // Line numbers start at 1: the window begins with a newline, counted with the first token.
    std::uint16_t main_line = 0;  // line in the main text
    std::uint16_t line = 0;       // line in the current text
    std::uint16_t statement_line = 0;

private:
    std::uint8_t Refill(std::size_t& i);
    void Fill();
    void FillFromText(std::size_t room);
    // kSourceWindowSize bytes, left uninitialised: its pages are touched only as the text
    // fills them. Bytes never written read as zero, as far as a look past the end can reach
    // (Fill clears them behind the end of the text).
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t filled_ = 0;
    std::size_t written_ = 0;  // the window's bytes below this index were written once
    std::size_t threshold_ = 0;
    std::ptrdiff_t base_ = -1;  // text offset of window index 0 (the leading newline is no text)
    bool complete_ = false;
};

// An in-memory text as a source record. Its reader answers a carriage return, and a carriage
// return with a newline, as one newline.
struct TextSource {
    std::string_view text;
    std::size_t pos = 0;
};
int ReadTextSource(ScriptSession* session, void* source);

// Starts reading an included text from its source record: the current state goes onto
// `saved`, a new reader takes its place (line 1, one level deeper; the main-text line goes
// along). Raises compile error 168 when 16 included texts are open already.
void BeginIncludedText(SourceReader& reader, std::vector<SourceReader>& saved, SourceReadProc read,
                       void* source, std::uint16_t name_offset);
// Back to the including text, behind its %INCLUDE line.
void EndIncludedText(SourceReader& reader, std::vector<SourceReader>& saved);

}  // namespace merok::script
