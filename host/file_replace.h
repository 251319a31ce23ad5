// Files of the container's work: temporary files made exclusively beside their target, and
// replacement of a file by an atomic rename over it. Paths here are host paths.
#pragma once

#include <string>

namespace merok::host {

// A new empty file "~<prefix>XXXXXX.TMP" (mode 0600) in the directory of target; empty on
// failure.
std::string make_temp_beside(const std::string& target, const char* prefix);
// The same in the temporary directory.
std::string make_temp_file(const char* prefix);
// Renames from over to in one step (to keeps its permissions); false leaves both as they were.
bool replace_file(const std::string& from, const std::string& to);
void remove_quietly(const std::string& path);
// The directory part of a host path ("." when it has none).
std::string directory_of(const std::string& path);

}  // namespace merok::host
