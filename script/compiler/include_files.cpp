/*
 * Fetches the text of an included file: the name gets its default extension, the FILE service
 * opens it along the source path, and the content is gathered chunk by chunk into one string. The
 * opener owns a copy of the path but only points to the service object, which must outlive it
 * unless null.
 */
#include "script/compiler/include_files.h"

#include "zas_file.h"

namespace merok::script {

namespace {

constexpr std::uint16_t kReadDenyWrite = 0x20;
constexpr std::uint16_t kChunk = 32767;

bool IsHandle(std::uint16_t h) {
    return h < 0x8000;
}

}  // namespace

std::string SourceFileName(std::string_view name) {
    const std::size_t last = name.find_last_of("\\/:");
    // Only the last part is searched for a dot, so "lib.d\part" still becomes "lib.d\part.zss".
    const std::string_view part = last == std::string_view::npos ? name : name.substr(last + 1);
    std::string out(name);
    if (part.find('.') == std::string_view::npos) out += ".zss";
    return out;
}

std::optional<std::string> ReadIncludedFile(ServiceObject* fm, std::string_view name,
                                            std::string_view source_path) {
    const std::string file = SourceFileName(name);
    const std::string path(source_path);
    const std::uint16_t h =
        ZASFMPATHOPEN(fm, file.c_str(), kReadDenyWrite, path.c_str(), nullptr, nullptr);
    if (!IsHandle(h)) return std::nullopt;
    std::string raw;
    char buf[kChunk];
    bool failed = false;
    for (;;) {
        const std::uint16_t n = ZASFMREAD(fm, h, buf, kChunk);
        if (n == FM_GENERAL_FAILURE || n > kChunk) {
            failed = true;
            break;
        }
        raw.append(buf, n);
        // A short read marks the end; a file of exactly 32767 bytes takes a second read that
        // returns 0.
        if (n < kChunk) break;
    }
    // Closes before the failure check, so a failed read does not leak the handle.
    ZASFMCLOSE(fm, h);
    if (failed) return std::nullopt;
    return raw;
}

IncludeOpener SourcePathOpener(ServiceObject* fm, std::string source_path) {
    return [fm, path = std::move(source_path)](std::string_view name) {
        return ReadIncludedFile(fm, name, path);
    };
}

}  // namespace merok::script
