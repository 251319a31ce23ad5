// The whole graphics interface in one include, for callers that use much of it.
#pragma once

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/mapping.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/raster_ops.h"
#include "platform/gdi/regions.h"
#include "platform/gdi/shapes.h"
