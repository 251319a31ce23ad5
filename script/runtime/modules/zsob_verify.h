// Checks of a module image read from a ".zso" stream before anything is built from it: the
// name pool's entries and buckets, every symbol record and chain, and the code walked
// instruction by instruction with its jump targets and operands.
#pragma once

#include "script/runtime/modules/zsob_format.h"

namespace merok::script {

// Raises run-time error 36 when the image is not one a compiler could have written.
void VerifyZsobImage(const ZsobImage& image);

}  // namespace merok::script
