// The pictures the objects of open screens show: kept here by the object's key, painted
// and freed for the drawing module, which the application module's registration hands them.
#pragma once

#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::qrlappl {

// Hands the drawing module the calls that keep, paint and free the objects' pictures.
void UseObjectPictures();
// Frees the object's picture (nothing when it has none of ours).
void ReleaseObjectPicture(ScreenObjectRecord* object);

}  // namespace merok::qrlappl
