// The names LB_DIR and CB_DIR add (not part of the interface).
#pragma once

#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::user {

// The names of the DOS file layer's directory that match the file pattern (empty or null:
// "*.*") and the DDL_* attributes, in the directory's order: files by name, directories as
// "[name]" (the parent as "[..]"), then with DDL_DRIVES each drive as "[-x-]". False when the
// pattern's directory or drive does not exist.
bool DirectoryNames(const char* pattern, UINT attributes, std::vector<std::string>& out);

}  // namespace merok::user
