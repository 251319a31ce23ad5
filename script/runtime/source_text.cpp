/*
 * Handles the file side of compiling: splitting and building file names, and loading source text.
 * ExtensionAt decides what counts as an extension for both BuildFileName and ModuleNameOfFile, so
 * the two agree on names such as ".zss".
 */
#include "runtime/source_text.h"

#include <fstream>
#include <iterator>

namespace merok::script {
namespace {
constexpr std::size_t kMaxFileName = 268;

// Where the extension of the file-name part starts; npos when it has none (a leading dot is
// no extension).
std::size_t ExtensionAt(std::string_view name) {
    std::size_t part = name.size() - FileNamePart(name).size();
    std::size_t dot = name.rfind('.');
    // A dot in a folder name lies before the file-name part and does not count: in "a.b\main" the
    // dot is at 1, the part starts at 4.
    if (dot == std::string_view::npos || dot <= part) return std::string_view::npos;
    return dot;
}
}  // namespace

std::string_view FileNamePart(std::string_view name) {
    std::size_t cut = name.find_last_of("\\/");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::optional<std::string> BuildFileName(std::string_view name, std::string_view extension, bool replace) {
    if (name.size() > kMaxFileName) return std::nullopt;
    std::size_t ext = ExtensionAt(name);
    if (!replace && ext != std::string_view::npos) return std::string(name);
    // With no extension ext is npos, and substr takes the whole name.
    std::string out(name.substr(0, ext));
    out += extension;
    if (out.size() > kMaxFileName) return std::nullopt;
    return out;
}

std::string ModuleNameOfFile(std::string_view name) {
    std::string_view part = FileNamePart(name);
    return std::string(part.substr(0, ExtensionAt(part)));
}

std::optional<std::string> ReadSourceFile(const std::string& path) {
    // Binary mode hands the carriage returns to the loop below unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // "a\r\nb\rc" becomes "a\nb\nc".
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            text += raw[i];
        }
    }
    return text;
}

}  // namespace merok::script
