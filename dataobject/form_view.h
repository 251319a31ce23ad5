// The form view: one row shown as free-standing fields, each column a label and a value cell
// that the designer moves and resizes on the object's surface. Its part rectangles and hit
// testing, its mouse, its handling of the selection phases, snapping to the design grid, the
// fields' default rectangles and the re-anchoring of their links. Painting is the table view's.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"
#include "qrlgrid/records.h"

namespace merok::grid {

// Form view part codes (DataObjectPartCode).
enum : std::uint16_t {
    kFormMoveArea = 189,
    kFormTitleButton = 191,
    kFormTitle = 201,
    kFormTitleLine = 202,
    kFormBody = 205,
    kFormLabel = 210,
    kFormLabelHandle = 211,  // 211 to 218: handle k of the label is 211 + k
    kFormCell = 220,
    kFormCellHandle = 221,  // 221 to 228
    kFormField = 230,       // label and cell together
    kFormAllCells = 231,    // invalidating only: the cell of every field
    kFormCellInterior = 233,
    kFormLabelInterior = 234,
    kFormEntryField = 299,
};

// The rectangle of a part (column: the field's, for the field parts) in the object window's
// client pixels, and its visibility: 0 visible, 2 clipped by the body, 3 not visible (an
// empty rectangle, or a field hidden in the result view), -1 no such part.
std::int16_t FormViewPartRect(const DataObjectState* state, std::uint16_t part,
                              const DataColumn* column, kernel::RECT* out);
// The part under a point: the code in the low word, the column's order less 1 in the high word.
std::uint32_t FormViewHitTest(const DataObjectState* state, DataPoint point);

// The mouse; 0, or kScriptUnwind.
std::int16_t FormPress(DataObjectState* state, DataPoint point);
std::int16_t FormRelease(DataObjectState* state, DataPoint point);
std::int16_t FormDrag(DataObjectState* state, DataPoint point);

// The form view's own handling of a selection phase kind (1 the current phase, 2 leave, 3 the
// cell, 4 the row, 5 the title, 9 and 10 the label); 0, -1 refused, kScriptUnwind.
std::int16_t FormSetSelectionPhase(DataObjectState* state, DataDescription* d, std::uint16_t kind,
                                   bool enter);
// Invalidates a part in the object window and, in design mode, on the screen window.
void InvalidateFormPart(DataObjectState* state, const DataColumn* column, std::uint16_t part);
// Design mode: the screen marked modified and every field's and the object's link anchors
// placed anew; then (in either mode) the entry field placed again.
void FormLayout(DataObjectState* state);
// Snaps a field rectangle (relative to the form body) to the screen's design grid while it is on.
void SnapFieldRect(const DataObjectState* state, kernel::RECT* rect);
// Whether the column's cell lies (partly) within the form body, so that the entry field may
// be placed on it.
bool CellPlaceable(const DataObjectState* state, const DataColumn* column);
// Reading order of the fields: a precedes b when their cells overlap vertically and a lies
// left of b, or, not overlapping, a lies above b.
bool FieldPrecedes(const DataObjectState* state, const DataColumn* a, const DataColumn* b);
// The first, last, next or previous field (wrapping) in reading order; null without columns.
enum class FieldMove { kFirst, kLast, kNext, kPrevious };
DataColumn* FieldInReadingOrder(const DataObjectState* state, const DataColumn* from,
                                FieldMove move);

}  // namespace merok::grid
