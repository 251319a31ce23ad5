// Libraries named by DECLARE ... LIB are loaded and freed through the DLIB service.
#pragma once

#include <cstdint>

namespace merok::script {

void FreeScriptLibrary(std::uint32_t handle);

}  // namespace merok::script
