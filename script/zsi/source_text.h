// Source texts for ZSICOMPILE: file names and reading a source file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ServiceObject;

namespace merok::script {

struct ScriptSession;

// The text after the last backslash (or slash), or the whole name.
std::string_view FileNamePart(std::string_view name);
// The name with `extension` (".zss") in place of its own when `replace`, or added when it has
// none; nothing for a name of 269 characters or more, or a result beyond 268.
std::optional<std::string> BuildFileName(std::string_view name, std::string_view extension,
                                         bool replace);
// The module name a source file gives: its file-name part without the extension.
std::string ModuleNameOfFile(std::string_view name);
// A source file read through the FILE service with writing denied to others, in chunks
// of at most 32,767 bytes as the scanner asks for characters; the file stays open only
// while unread bytes remain. A carriage return followed by a line feed, or alone, reads as
// one line feed.
class SourceFileStream {
public:
    static constexpr std::uint16_t kChunk = 32767;

    explicit SourceFileStream(ServiceObject* fm) : fm_(fm) {}
    ~SourceFileStream() { Close(); }
    SourceFileStream(const SourceFileStream&) = delete;
    SourceFileStream& operator=(const SourceFileStream&) = delete;

    // Opens the file and reads the first chunk: 0, 39 when it cannot be opened, 19 when the
    // first chunk reads short (the file is then closed).
    std::uint16_t Open(const std::string& path);
    // The next character, or kEndOfText; a short read of a later chunk ends the text.
    int Next();
    // The reader procedure over a stream (source: the stream).
    static int Read(ScriptSession* session, void* source);

private:
    bool Refill();
    void Close();

    ServiceObject* fm_;
    std::uint16_t handle_ = kNoHandle;
    std::uint32_t unread_ = 0;
    std::string buffer_;
    std::size_t pos_ = 0;
    static constexpr std::uint16_t kNoHandle = 0xFFFF;
};

}  // namespace merok::script
