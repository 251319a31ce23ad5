/*
 * Takes file names apart and feeds a source file to the scanner one character at a time. Open
 * sizes the file and loads the first chunk through Refill, then Next serves characters from the
 * buffer and calls Refill again when it runs dry. Refill closes the handle as soon as nothing is
 * left unread, so the last chunk is served from memory with the file already closed.
 */
#include "script/zsi/source_text.h"

#include <algorithm>

#include "script/compiler/source_reader.h"
#include "zas_file.h"

namespace merok::script {
namespace {
constexpr std::size_t kMaxFileName = 268;
constexpr std::uint16_t kReadDenyWrite = 0x20;
constexpr std::uint16_t kStatusCannotOpen = 39, kStatusShortRead = 19;

// Where the extension of the file-name part starts; npos when it has none (a leading dot is
// no extension).
std::size_t ExtensionAt(std::string_view name) {
    // A dot in a directory name must not count: in "C:\v1.2\main" the last dot is at 5 and the
    // file-name part starts at 8, so there is no extension.
    std::size_t part = name.size() - FileNamePart(name).size();
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot <= part) return std::string_view::npos;
    return dot;
}
}  // namespace

std::string_view FileNamePart(std::string_view name) {
    std::size_t cut = name.find_last_of("\\/");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::optional<std::string> BuildFileName(std::string_view name, std::string_view extension,
                                         bool replace) {
    if (name.size() > kMaxFileName) return std::nullopt;
    std::size_t ext = ExtensionAt(name);
    if (!replace && ext != std::string_view::npos) return std::string(name);
    // With no extension, ext is npos and substr keeps the whole name, so one path serves both
    // adding and replacing.
    std::string out(name.substr(0, ext));
    out += extension;
    if (out.size() > kMaxFileName) return std::nullopt;
    return out;
}

std::string ModuleNameOfFile(std::string_view name) {
    std::string_view part = FileNamePart(name);
    return std::string(part.substr(0, ExtensionAt(part)));
}

std::uint16_t SourceFileStream::Open(const std::string& path) {
    Close();
    const std::uint16_t h = ZASFMOPEN(fm_, path.c_str(), kReadDenyWrite);
    if (h >= 0x8000) return kStatusCannotOpen;
    handle_ = h;
    // Seeking to the end yields the size; the second seek must land on 0 again before reading
    // starts.
    const std::uint32_t size = ZASFMSEEK(fm_, h, 0, 2);
    if (size == 0xFFFFFFFF || ZASFMSEEK(fm_, h, 0, 0) != 0) {
        Close();
        return kStatusCannotOpen;
    }
    unread_ = size;
    if (size == 0) {
        Close();
        return 0;
    }
    // Taken before Refill, which lowers unread_.
    const std::uint32_t first = std::min<std::uint32_t>(unread_, kChunk);
    if (!Refill() || buffer_.size() != first) {
        Close();
        return kStatusShortRead;
    }
    return 0;
}

// Reads the next chunk into the buffer; false when none is left or the read failed.
bool SourceFileStream::Refill() {
    buffer_.clear();
    pos_ = 0;
    if (handle_ == kNoHandle || unread_ == 0) return false;
    const auto want = static_cast<std::uint16_t>(std::min<std::uint32_t>(unread_, kChunk));
    buffer_.resize(want);
    const std::uint16_t n = ZASFMREAD(fm_, handle_, buffer_.data(), want);
    if (n == FM_GENERAL_FAILURE || n > want) {
        buffer_.clear();
        unread_ = 0;
    } else {
        buffer_.resize(n);
        unread_ = n < want ? 0 : unread_ - n;  // a short read counts as the end
    }
    // A file of 70,000 bytes is read as 32,767, 32,767 and 4,466 bytes, and the third read closes
    // it.
    if (unread_ == 0) Close();
    return !buffer_.empty();
}

void SourceFileStream::Close() {
    if (handle_ != kNoHandle) ZASFMCLOSE(fm_, handle_);
    handle_ = kNoHandle;
}

int SourceFileStream::Next() {
    if (pos_ >= buffer_.size() && !Refill()) return kEndOfText;
    const char c = buffer_[pos_++];
    if (c != '\r') return static_cast<std::uint8_t>(c);
    if (pos_ >= buffer_.size()) Refill();  // the line feed may open the next chunk
    // If Refill found nothing, the buffer is empty and pos_ is 0, so a final lone carriage return
    // still reads as a line feed.
    if (pos_ < buffer_.size() && buffer_[pos_] == '\n') ++pos_;
    return '\n';
}

int SourceFileStream::Read(ScriptSession*, void* source) {
    return static_cast<SourceFileStream*>(source)->Next();
}

}  // namespace merok::script
