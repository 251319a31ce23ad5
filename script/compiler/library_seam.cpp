#include "compiler/library_seam.h"

namespace merok::script {

// No library is loaded until external calls are bound through the DLIB service, so there is
// nothing to free yet.
void FreeScriptLibrary(std::uint32_t) {}

}  // namespace merok::script
