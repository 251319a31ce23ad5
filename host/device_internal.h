// What the drawing device's files share: the object counters, the replacement rule for the
// objects the device selects, rectangles, and the information context of measuring calls.
#pragma once

#include "platform/gdi/gdi.h"
#include "qrlhost/device.h"

namespace merok::host {

using gdi::HBRUSH;
using gdi::HDC;
using gdi::HGDIOBJ;
using gdi::HPEN;
using gdi::RECT;

struct DeviceCounters {
    std::uint16_t pens_created = 0;
    std::uint16_t pens_destroyed = 0;
    std::uint16_t brushes_created = 0;
    std::uint16_t brushes_destroyed = 0;
};
DeviceCounters& Counters();

// Counted making of the device's own objects.
HPEN CountedPen(int style, int width, std::uint32_t color);
HBRUSH CountedBrush(HBRUSH made);
void DeleteCountedPen(HPEN pen);
void DeleteCountedBrush(HBRUSH brush);

// The replacement rule: select the new object; a displaced object of the device's own is
// deleted (counted), the context's own is kept as the initial one.
void ReplaceBrush(Device* device, HBRUSH brush);
void ReplacePen(Device* device, HPEN pen);
// Selects the initial brush and pen back and deletes the device's own (counted).
void ReleaseBrushAndPen(Device* device);
void FreeClipStack(Device* device);

inline RECT ToRect(const DeviceShape& s) {
    return {s.left, s.top, s.right, s.bottom};
}
inline bool Bound(const Device* device) {
    return device && device->dc;
}

// The display's information context bound for one measuring call when the device has no
// context of its own, released at the end of the scope.
class MeasuringScope {
public:
    explicit MeasuringScope(Device* device);
    ~MeasuringScope();
    MeasuringScope(const MeasuringScope&) = delete;
    MeasuringScope& operator=(const MeasuringScope&) = delete;

private:
    Device* device_;
    bool bound_here_ = false;
};

// The DrawText flags of a justification code for one line, and for word-wrapped text.
gdi::UINT SingleLineFlags(std::uint16_t justification);
gdi::UINT MultiLineFlags(std::uint16_t justification);

}  // namespace merok::host
