// The data object's calls for the script class of data objects: a new result made the object's
// own. (Whether a row has pending changes is record editing's DBHASROWBEENMODIFIED.)
#include "dataobject/internal.h"
#include "qrlgrid/qrlgrid.h"

using namespace merok::grid;

extern "C" {

std::uint16_t DBUSENEWRESULT(ScreenObjectRecord* object, MatrixHandle result, std::uint16_t keep) {
    return ApplyResultMatrix(object, result, static_cast<std::int16_t>(keep));
}

}  // extern "C"
