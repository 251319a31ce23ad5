// The restart list of files that were in use: the copy engine adds to it, the script ends the
// session with it.
#pragma once

#include <string_view>

#include "install/mcomstf/copy_result.h"
#include "install/mcomstf/inf_model.h"

namespace merok::mcomstf {

// Adds the entry's file, waiting in the restart directory under name (the entry's file name
// when empty), for the destination path it had before it was redirected there. On failure the
// list's path is left in the scratch buffer.
CopyResult AddRestartEntry(const FileDescriptionEntry& entry, std::string_view destination,
                           std::string_view name = {});

}  // namespace merok::mcomstf
