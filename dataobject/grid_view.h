// The table view's scrolling, keeping things in view, and its mouse handlers. Each answers 0,
// 1 when nothing changed, -1 refused, or kScriptUnwind when a script event failed.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "qrlgrid/records.h"

namespace merok::grid {

// Scroll codes of the scroll bars and of code.
enum : std::uint16_t {
    kScrollLineBack = 0,
    kScrollLineOn = 1,
    kScrollPageBack = 2,
    kScrollPageOn = 3,
    kScrollThumb = 4,
};

std::int16_t ScrollColumns(DataObjectState* state, std::uint16_t code, std::int32_t amount);
std::int16_t ScrollRows(DataObjectState* state, std::uint16_t code, std::int32_t amount);
std::int16_t EnsureRowVisible(DataObjectState* state, DataDescription* d, std::int32_t row);
std::int16_t EnsureColumnVisible(DataObjectState* state, DataDescription* d, DataColumn* column);

// What the views' mouse handlers share. A drag of the tracked rectangle within the limit
// through the screen's drag record, the object window holding the mouse.
void StartDrag(DataObjectState* state, std::uint16_t part, std::uint16_t kind,
               const kernel::RECT& tracked, const kernel::RECT& limit, DataPoint point);
void RedrawTitleButton(DataObjectState* state);
// One of the application's cursors (the arrow when it has none).
user::HCURSOR AppCursor(std::uint16_t index);
using ViewHitTest = std::uint32_t (*)(const DataObjectState*, DataPoint);
// A press begins: false when it does nothing (an invisible, disabled or minimised object);
// else the busy byte is set and the point saved.
bool BeginPress(DataObjectState* state, DataPoint point);
// A press ends: in run mode the object window takes the focus unless the entry field has it
// or a drag runs; the busy byte is cleared unless the mouse is held.
void EndPress(DataObjectState* state);
// A release ends a running drag (true, with its tracked rectangle and limit) or the held title
// button (the part code button), which minimises the object when released on it.
bool EndDragOrButton(DataObjectState* state, DataPoint point, ViewHitTest hit,
                     std::uint16_t button, kernel::RECT* tracked, kernel::RECT* limit);
// A move that drags, lies on a minimised object or holds the title button is handled here
// (false); otherwise the busy byte is set and found receives the hit under the point.
bool MoveReachesParts(DataObjectState* state, DataPoint point, ViewHitTest hit,
                      std::uint16_t button, std::uint32_t* found);

std::int16_t TablePress(DataObjectState* state, DataPoint point);
std::int16_t TableRelease(DataObjectState* state, DataPoint point);
std::int16_t TableDrag(DataObjectState* state, DataPoint point);

}  // namespace merok::grid
