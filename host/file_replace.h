// Files of the container's work: working files made exclusively beside their target and held
// while in use, the removal of those left by a process that ended, and replacement of a file
// by an atomic rename over it. Paths here are host paths.
#pragma once

#include <string>

namespace merok::host {

// A new empty working file "~<prefix><tag>XXXXXX.TMP" (mode 0600) in the directory of target,
// where the tag names the target; the process holds it (a lock on an open descriptor) until
// it is renamed or removed through the functions below. Empty on failure.
std::string make_temp_beside(const std::string& target, const char* prefix);
// A new empty file "~<prefix>XXXXXX.TMP" in the temporary directory, not held.
std::string make_temp_file(const char* prefix);
// Renames from over to in one step (to keeps its permissions); false leaves both as they were.
bool replace_file(const std::string& from, const std::string& to);
void remove_quietly(const std::string& path);
// Removes the working files of target that no process holds: those of a process that ended
// during an update or a compaction.
void remove_stale_working_files(const std::string& target);
// The directory part of a host path ("." when it has none).
std::string directory_of(const std::string& path);

}  // namespace merok::host
