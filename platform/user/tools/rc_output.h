// The compiler's outputs: the C++ source that defines a library's resource table, and the
// make dependency file naming every source read.
#pragma once

#include <string>

#include "platform/user/tools/rc_compiler.h"

namespace merok::user::rc {

// Defines `extern const merok::kernel::ResourceEntry <symbol>[]` and
// `extern const std::size_t <symbol>Count`; symbol may be qualified ("merok::user::kName").
std::string CppSource(const Compilation& c, const std::string& symbol, const std::string& source);

// "target: file file ...", for the build to rerun the compiler when any of them changes.
std::string DependencyFile(const Compilation& c, const std::string& target);

}  // namespace merok::user::rc
