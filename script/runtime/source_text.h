// Source texts for ZSICOMPILE: file names and reading a source file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace merok::script {

// The text after the last backslash (or slash), or the whole name.
std::string_view FileNamePart(std::string_view name);
// The name with `extension` (".zss") in place of its own when `replace`, or added when it has
// none; nothing for a name of 269 characters or more, or a result beyond 268.
std::optional<std::string> BuildFileName(std::string_view name, std::string_view extension, bool replace);
// The module name a source file gives: its file-name part without the extension.
std::string ModuleNameOfFile(std::string_view name);
// The whole file, or nothing when it cannot be opened or read. A carriage return followed
// by a line feed, or alone, reads as one line feed.
std::optional<std::string> ReadSourceFile(const std::string& path);

}  // namespace merok::script
