/*
 * Holds a sliding window over the text that a reader procedure delivers. Fill tops the window up
 * and sets the threshold at which the next refill is due; Refill drops the bytes before the tokens
 * still needed, shifts the positions with them and fills again. Open must run before the first
 * read, since the constructor allocates no window. An include sets the whole reader aside and
 * starts a new one in its place.
 */
#include "script/compiler/source_reader.h"

#include "script/core/script_error.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace merok::script {

SourceReader::SourceReader(SourceReadProc r, ScriptSession* s, void* src, bool inc)
    : read(r), session(s), source(src), included(inc) {}

void SourceReader::Open() {
    window_ = std::make_unique_for_overwrite<std::uint8_t[]>(kSourceWindowSize);
    // The newline in front lets Fill look at the byte before the end even for an empty text. The
    // text proper starts at index 1, and base_ is -1 so that base_ + pos is 0 there.
    window_[0] = '\n';
    filled_ = written_ = 1;
    base_ = -1;
    complete_ = false;
    pos = tok_start = prev_start = prev_end = 1;
    line_start = 1;
    prev_kept = false;
    Fill();
}

// Reads until the window is full (leaving room for the closing newline and end character)
// or the text is complete.
void SourceReader::Fill() {
    const std::size_t room = kSourceWindowSize - 2;
    // This returns with the window full or the text complete, so the loop below then has nothing
    // to do.
    if (read == ReadTextSource && source != nullptr) FillFromText(room);
    while (!complete_ && filled_ < room) {
        int c = read(session, source);
        if (c == kEndOfText) {
            complete_ = true;
            break;
        }
        window_[filled_++] = static_cast<std::uint8_t>(c);
    }
    if (complete_) {
        if (window_[filled_ - 1] != '\n') window_[filled_++] = '\n';
        window_[filled_++] = kEndChar;
        threshold_ = std::numeric_limits<std::size_t>::max();
        // A look past the end reads zeros where nothing was written, as in a cleared window.
        written_ = std::max(written_, filled_);
        // written_ marks the highest byte ever written and does not fall when the window slides,
        // so only bytes that were never set are cleared.
        const std::size_t reach = std::min(kSourceWindowSize, filled_ + kRefillMargin);
        if (written_ < reach) {
            std::memset(window_.get() + written_, 0, reach - written_);
            written_ = reach;
        }
    } else {
        // Refilling this far before the end keeps a look ahead shorter than the margin inside the
        // window.
        threshold_ = filled_ - kRefillMargin;
        written_ = std::max(written_, filled_);
    }
}

// What the reader procedure of an in-memory text would answer up to the room, taken in runs:
// a carriage return, with a newline after it or not, is one newline.
void SourceReader::FillFromText(std::size_t room) {
    auto& src = *static_cast<TextSource*>(source);
    const std::size_t size = src.text.size();
    while (filled_ < room) {
        if (src.pos >= size) {
            complete_ = true;
            return;
        }
        const char* from = src.text.data() + src.pos;
        std::size_t run = std::min(room - filled_, size - src.pos);
        if (const void* cr = std::memchr(from, '\r', run))
            run = static_cast<std::size_t>(static_cast<const char*>(cr) - from);
        std::memcpy(window_.get() + filled_, from, run);
        filled_ += run;
        src.pos += run;
        // Room and text both being left means a carriage return stopped the run. For "a\r\nb" the
        // run copies a, one newline is stored and src.pos goes from 1 to 3. The pair is passed
        // whole even if that newline fills the window, so it cannot count twice.
        if (filled_ < room && src.pos < size) {  // at a carriage return
            window_[filled_++] = '\n';
            ++src.pos;
            if (src.pos < size && src.text[src.pos] == '\n') ++src.pos;
        }
    }
}

// At past the refill threshold.
std::uint8_t SourceReader::Refill(std::size_t& i) {
    std::size_t keep = prev_kept ? std::min(prev_start, tok_start) : tok_start;
    if (keep == 0 && tok_start > 0) {
        // The previous token is kept only while there is room; the current one must fit.
        prev_kept = false;
        prev_start = prev_end = tok_start;
        keep = tok_start;
    }
    // The current token starts at index 0, so nothing can be dropped. The bytes already read are
    // still served, and the token is too long only when i reaches their end.
    if (keep == 0) {
        if (i < filled_) return window_[i];
        throw TokenTooLong{};
    }
    std::memmove(window_.get(), window_.get() + keep, filled_ - keep);
    filled_ -= keep;
    base_ += static_cast<std::ptrdiff_t>(keep);
    // With keep at 100, a pos of 130 becomes 30; a previous token that was dropped is clamped to
    // 0. line_start is signed and may go negative, so its distance from pos stays right.
    for (std::size_t* p : {&tok_start, &pos, &prev_start, &prev_end})
        *p = *p >= keep ? *p - keep : 0;
    line_start -= static_cast<std::ptrdiff_t>(keep);
    // i may refer to one of the four positions just shifted, and subtracting again would move it
    // twice.
    if (&i != &tok_start && &i != &pos && &i != &prev_start && &i != &prev_end) i -= keep;
    Fill();
    return window_[i];
}

// Only the source bytes are raised to upper case, so word must be given in capitals.
bool SourceReader::WordAhead(std::size_t k, std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        std::uint8_t c = Ahead(k + i);
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
        if (c != static_cast<std::uint8_t>(word[i])) return false;
    }
    return true;
}

bool SourceReader::NextLine() {
    // The count stops at 65535 rather than wrapping to 0; the scanner turns false into
    // kScanTooManyLines.
    if (line == 0xFFFF) return false;
    ++line;
    if (!included && main_line < 0xFFFF) ++main_line;
    return true;
}

// Gives the same bytes as FillFromText, so a change to the newline rule has to be made in both.
int ReadTextSource(ScriptSession*, void* source) {
    auto* src = static_cast<TextSource*>(source);
    if (!src || src->pos >= src->text.size()) return kEndOfText;
    const char c = src->text[src->pos++];
    if (c != '\r') return static_cast<std::uint8_t>(c);
    if (src->pos < src->text.size() && src->text[src->pos] == '\n') ++src->pos;
    return '\n';
}

void BeginIncludedText(SourceReader& reader, std::vector<SourceReader>& saved, SourceReadProc read,
                       void* source, std::uint16_t name_offset) {
    if (reader.include_depth >= kMaxIncludeDepth) RaiseCompileError(kCompileTooManyIncludes);
    SourceReader next(read, reader.session, source, true);
    next.include_depth = static_cast<std::uint8_t>(reader.include_depth + 1);
    next.main_line = reader.main_line;
    next.included_name = name_offset;
    // The outer reader is moved away whole, after next has taken what it needs from it. The new
    // one goes into the same object, so pointers to reader stay good.
    saved.push_back(std::move(reader));
    reader = std::move(next);
    reader.Open();
}

void EndIncludedText(SourceReader& reader, std::vector<SourceReader>& saved) {
    if (saved.empty()) return;
    reader = std::move(saved.back());
    saved.pop_back();
}

}  // namespace merok::script
