// QRLGRID's record-set status bar: the bar of the status-bar module along the bottom of a data
// object's window, with navigation, edit and refresh buttons, a "row of rows" text and the
// edit-state indicator. The bar reaches the data object through the three callbacks below
// (the ordinal after each), each with the object's DataObjectState as its data.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "qrlgrid/records.h"

extern "C" {

// The panes' ids.
enum : std::uint16_t {
    kPaneEditOn = 1,  // the indicator: edit state on
    kPaneEditOff = 2,
    kPaneTableView = 3,  // view buttons (never enabled)
    kPaneFormView = 4,
    kPaneLastRow = 5,
    kPanePreviousRow = 6,
    kPaneNextRow = 7,
    kPaneFirstRow = 8,
    kPaneRowOfRows = 9,
    kPaneRefresh = 10,
    kPaneCancel = 12,
    kPaneCommit = 13,
    kPaneNewRecord = 14,
    kPaneDeleteRecord = 15,
};

// The text of a pane into text (the bar's buffer): the row text "3 of 10" of the current
// description while record-set navigation is on, else empty; other panes empty. 0. [5000]
std::uint16_t DBOBJSBGETTEXT(std::uint16_t pane, char* text, DataObjectState* state);
// The picture of a pane (a new bitmap, 0 for none), enabling or disabling the pane as the
// object's state allows. [5001]
merok::gdi::HBITMAP DBOBJSBGETGRAPHIC(std::uint16_t pane, DataObjectState* state);
// A single click on a pane: its action's answer (5173 a refresh refused while the row has
// changes, 5164 while it prints). A script event that fails meanwhile, with no script running
// and a main loop waiting, ends the click by the throw to the loop's recovery point. [5002]
std::int16_t DBOBJSBSGLCLICK(std::uint16_t pane, DataObjectState* state);

}  // extern "C"
