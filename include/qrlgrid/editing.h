// QRLGRID's editing exports: the row operations scripts and the status bar call, the keyboard
// of the entry field, the focus and the selections with and without script events (the
// ordinal after each). 60534 is the 16-bit image of -5002: a script handler failed.
#pragma once

#include <cstdint>

#include "qrlgrid/records.h"

struct LangContext;

extern "C" {

// Whether the description's current row has pending changes (an edited entry field, a row
// marked for deletion, an inserted row or changed cells); true in the low byte.
std::uint8_t DBHASROWBEENMODIFIED(DataObjectState* state, DataDescription* description);
// Appends an empty row to the current description and opens the cell of the column order
// (0 or less: the current column's) for filling; position 0 or past the last row. 0, -1
// refused, 60534.
std::uint16_t DBINSERTNEWROW(ScreenObjectRecord* object, DataObjectState* state,
                             std::uint16_t selector, std::int16_t column, std::int32_t position);
// Submits the current row as the request of its row command: 0, 5166 nothing to submit, 5103
// the description's protection forbids it (both reported to the script), 5006 refused by a
// handler or the deletion question, the request's code, or 60534.
std::uint16_t DBSUBMIT(LangContext* context, ScreenObjectRecord* object);

// A key of the entry field (WM_KEYDOWN, WM_CHAR): 0 consumed, -1 for the edit control, 1 after
// F2 (the edit control sees it too), 60534. [134]
std::int16_t DBPROCESSCHAR(DataObjectState* state, std::uint32_t entry_field,
                           std::uint16_t message, std::uint16_t key);
std::uint8_t DBCANGETFOCUS(ScreenObjectRecord* object);  // [145]
std::int16_t DBSETFOCUS(ScreenObjectRecord* object);     // [128] 0, -1, 60534
// Selections without events: 0, or 60534 (with -1 in the high word for the row). [148] [149]
std::uint32_t DBBENIGNROWSELECT(ScreenObjectRecord* object, std::int32_t row);
std::uint16_t DBBENIGNCELLSELECT(ScreenObjectRecord* object, std::int32_t column);
// As DBBENIGNROWSELECT, then "current row changed" when the row differs from the result's
// previous current row; -5002 when a handler failed. [150]
std::int32_t DBSIGNALROWSELECT(ScreenObjectRecord* object, std::int32_t row);
// Sets the entry field's text; a text the control refuses shows "*** Error ***" read-only.
std::uint16_t DBSETEDITTEXT(DataObjectState* state, const char* text);  // [151]
std::uint16_t DBREVERTENTRYFIELD(ScreenObjectRecord* object);           // [142]
std::uint16_t DBSELECTOFF(ScreenObjectRecord* object);                  // [115]

}  // extern "C"
