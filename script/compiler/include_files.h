// Reading an %INCLUDE file: found along the session's ";"-separated source path through the
// FILE service and read with writing denied to others.
#pragma once

#include "script/compiler/scanner_token_source.h"

#include <optional>
#include <string>
#include <string_view>

struct ServiceObject;

namespace merok::script {

// The name with ".zss" added when its last part has no extension.
std::string SourceFileName(std::string_view name);

// The whole text of the file, or nothing when it cannot be found, opened or read.
std::optional<std::string> ReadIncludedFile(ServiceObject* fm, std::string_view name,
                                            std::string_view source_path);

// The token source's opener over ReadIncludedFile (fm null: the calling task's FILE service).
IncludeOpener SourcePathOpener(ServiceObject* fm, std::string source_path);

}  // namespace merok::script
