// The record-set status bar along the bottom of a data object's window: its panes on the
// status-bar module, the texts and pictures the bar asks for (each pane enabled or disabled as
// it is asked for), what a click on a pane does, and the view panes.
#include "qrlgrid/status_bar.h"

#include <cstdio>

#include "dataobject/grid_layout.h"
#include "dataobject/grid_view.h"
#include "dataobject/editing.h"
#include "dataobject/form_view.h"
#include "dataobject/internal.h"
#include "dataobject/requests.h"
#include "merok/recovery.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {
namespace {

// Draws a data object's record bar from its current state and turns clicks on it into row moves,
// edits, refreshes and view changes. CreateStatusBar gives the status-bar module callbacks that
// carry the state, and texts, pictures and enabling are worked out anew whenever a pane is asked
// for. A click runs inside a ClickScope, which restores what it changed; ClickAction does the work
// and EndPaneClick settles the focus or abandons the event. ClickAction tests row conditions
// itself, because an enabled pane does not mean that its action is possible.
constexpr std::uint16_t kBarId = 60;
constexpr std::uint16_t kStringOf = 111;
constexpr std::uint16_t kRefreshChanged = 5173, kRefreshPrinting = 5164;

// The panes in their order along the bar.
constexpr StatusPane kPanes[] = {
    {kPaneFirstRow, -1, 20, 0x008A},    {kPanePreviousRow, -1, 20, 0x408A},
    {kPaneNextRow, -1, 20, 0x408A},     {kPaneLastRow, -1, 20, 0x008A},
    {kPaneRowOfRows, -1, 0, 0x0091},    {kPaneCancel, -1, 20, 0x008A},
    {kPaneCommit, -1, 20, 0x008A},      {kPaneNewRecord, -1, 20, 0x008A},
    {kPaneDeleteRecord, -1, 20, 0x008A}, {kPaneRefresh, -1, 20, 0x008A},
    {kPaneEditOn, -1, 20, 0x0082},
};
// Positions count from 0: the eleven panes above take 0 to 10 with the edit indicator last, and
// the view pane follows at 11. A pane added to the table shifts both numbers.
constexpr std::uint16_t kIndicatorPosition = 10, kViewPanePosition = 11;

// Panes without a picture, such as the row counter and the view panes, give null, which PaneBitmap
// turns into a null bitmap.
const char* PictureOf(std::uint16_t pane) {
    switch (pane) {
        case kPaneEditOn: return "RS_V_WRITE";
        case kPaneEditOff: return "RS_V_READ";
        case kPaneLastRow: return "RS_V_LAST";
        case kPanePreviousRow: return "RS_V_PREV";
        case kPaneNextRow: return "RS_V_NEXT";
        case kPaneFirstRow: return "RS_V_FIRST";
        case kPaneRefresh: return "RS_V_REFRESH";
        case kPaneCancel: return "RS_V_CANCEL";
        case kPaneCommit: return "RS_V_COMMIT";
        case kPaneNewRecord: return "RS_V_NEWREC";
        case kPaneDeleteRecord: return "RS_V_DELREC";
        default: return nullptr;
    }
}

gdi::HBITMAP PaneBitmap(std::uint16_t pane) {
    const char* name = PictureOf(pane);
    return name ? user::LoadBitmap(LibraryInstance(), user::ResourceName(name)) : gdi::HBITMAP{};
}

// Enables or disables the pane; its picture, which the navigation panes show only while
// enabled.
gdi::HBITMAP Enable(DataObjectState* s, std::uint16_t pane, bool on) {
    StatusBarEnablePane(s->status_bar, pane, on ? 1 : 0);
    // The range test holds only while kPaneLastRow is the lowest and kPaneFirstRow the highest of
    // the four navigation ids, with no other pane between them.
    const bool navigation = pane >= kPaneLastRow && pane <= kPaneFirstRow;
    return on || !navigation ? PaneBitmap(pane) : gdi::HBITMAP{};
}

bool HasRows(const DataDescription* d) {
    return d->total_rows > 0;
}

// Puts what a click changes back when it ends, however it ends: the screen's busy bit, the
// busy byte and the pressed column.
class ClickScope {
public:
    explicit ClickScope(DataObjectState* s)
        : state_(s), screen_(ScreenOf(s)), busy_(s->busy), pressed_(s->pressed_column) {
        if (screen_) {
            // The flags are saved before the busy bit is set, so a click nested in another leaves
            // the outer one's bit in place.
            flags_ = screen_->status_flags;
            screen_->status_flags |= kScreenStatusBarBusy;
        }
    }
    // Runs also when EndPaneClick leaves by an exception. The state and its screen must therefore
    // still exist when the click ends.
    ~ClickScope() {
        if (screen_) screen_->status_flags = flags_;
        state_->busy = busy_;
        state_->pressed_column = pressed_;
    }
    // A copy would restore the saved values a second time, possibly over newer ones.
    ClickScope(const ClickScope&) = delete;
    ClickScope& operator=(const ClickScope&) = delete;

private:
    DataObjectState* state_;
    ScreenRecord* screen_;
    std::uint8_t flags_ = 0;
    std::uint8_t busy_;
    DataColumn* pressed_;
};

// A changed row or a running print refuses the refresh; the refusal is reported and its code
// returned, and no query runs.
std::int16_t Refresh(DataObjectState* s) {
    std::uint16_t code = 0;
    if (RowHasBeenModified(s, &s->result))
        code = kRefreshChanged;
    else if (s->result.row_command == kRowPrinting)
        code = kRefreshPrinting;
    if (code) {
        std::uint16_t answer = 0;
        LangReportError(nullptr, s->screen_object, 2, kLangModeQuiet, 0, kLangFlagRequest, 0, code,
                        nullptr, &answer);
        return static_cast<std::int16_t>(code);
    }
    const std::uint16_t status = DBQUERYEXECUTE3(nullptr, s->screen_object, kRequestQuery, 1);
    // A failed script is translated to kScriptUnwind, the one value EndPaneClick checks for when
    // it abandons an event.
    if (status == kScriptFailed) return kScriptUnwind;
    return static_cast<std::int16_t>(status);
}

std::int16_t Cancel(DataObjectState* s) {
    DataDescription* d = s->current;
    if (!ListCount(d->columns)) return 0;
    // ClickScope puts busy back after the click, but navigating stays set until something else
    // clears it, such as a modified entry field in DBOBJSBGETGRAPHIC.
    s->busy = 1;
    s->navigating = 1;
    std::int16_t answer = 0;
    // The edit is reverted in two steps, first for the current column with esc_toggle set, then
    // with 0 in place of a column and the toggle cleared. An unwinding script stops before the
    // second step.
    if (d->current_column) {
        s->esc_toggle = 1;
        answer = RevertEdit(s, d->current_column->order);
        if (answer == kScriptUnwind) return answer;
    }
    s->esc_toggle = 0;
    return RevertEdit(s, 0);
}

std::int16_t NewRecord(DataObjectState* s) {
    DataDescription* d = s->current;
    s->navigating = 1;
    // A set protection bit permits the action, so a new row needs both the edit state and
    // kProtectInsert.
    if (!d->in_edit_state || !(s->result.protection & kProtectInsert)) return 0;
    // Holds for the insertion only, since ClickScope restores the pressed column. Without a
    // current column the new row starts at column 1.
    s->pressed_column = d->current_column;
    return InsertNewRow(s, static_cast<std::int16_t>(d->current_column ? d->current_column->order : 1), 0);
}

// The view buttons: every click shows the table view.
std::int16_t ToggleView(DataObjectState* s, std::uint16_t pane) {
    DataDescription* d = s->current;
    // Read before the view type is overwritten, as the branches below depend on the view being
    // left.
    const bool from_form = d->view_type == kViewForm;
    d->view_type = kViewTable;
    // While designing, the twin description has to follow, or the two would disagree about the
    // view.
    if (Designing(s) && d->twin) d->twin->view_type = kViewTable;
    if (from_form) {
        if (d->selection_phase == 9) d->selection_phase = 3;
        if (d->current_column && d->current_column->label.selected) {
            d->current_column->label.selected = 0;
            // The test for zero keeps the selection count from dropping below none.
            if (d->selection_count) --d->selection_count;
        }
        LayoutColumns(s);
        UpdateScrollBars(s);
        if (d->current_row > 0) EnsureRowVisible(s, d, d->current_row);
    } else {
        d->vscroll_visible = d->hscroll_visible = 0;
        // A scroll bar that was never created has a zero handle and is passed over.
        for (std::uint32_t w : {s->vscroll_window, s->hscroll_window})
            if (w) user::ShowWindow(user::HWND{w}, user::SW_HIDE);
        FormLayout(s);
    }
    if (d->selection_phase == 3 && d->current_column)
        BenignCellSelect(s, ListIndexOf(d->columns, d->current_column) + 1);
    else
        BenignRowSelect(s, d->current_row);
    RepaintObject(s);
    // The clicked pane gives way to its counterpart, so the two alternate at one position.
    ShowViewPane(s, pane == kPaneTableView ? kPaneFormView : kPaneTableView);
    return 0;
}

std::int16_t ClickAction(DataObjectState* s, std::uint16_t pane) {
    DataDescription* d = s->current;
    // Taken once before the switch: the four navigation panes do nothing while the row has unsaved
    // changes.
    const bool still = !RowModified(s);
    switch (pane) {
        case kPaneTableView:
        case kPaneFormView: return ToggleView(s, pane);
        case kPaneFirstRow:
        case kPaneLastRow:
        case kPanePreviousRow:
        case kPaneNextRow: {
            bool moves = false;
            RowMove move = RowMove::kFirst;
            if (pane == kPaneFirstRow) moves = HasRows(d) && still;
            if (pane == kPaneLastRow) moves = HasRows(d) && still, move = RowMove::kLast;
            // The comma sets the direction even when the move is refused, which does no harm
            // because it is used only if moves is true. On row 1 of 10 this pane does nothing, and
            // on row 10 the next-row pane does nothing.
            if (pane == kPanePreviousRow)
                moves = HasRows(d) && d->current_row > 1 && still, move = RowMove::kPrevious;
            if (pane == kPaneNextRow)
                moves = d->current_row < d->total_rows && still, move = RowMove::kNext;
            if (!moves) return 0;
            s->busy = 1;
            const std::int16_t answer = MoveToRow(s, move);
            if (s->status_bar != StatusBarHandle{}) StatusBarUpdatePane(s->status_bar, kPaneRowOfRows, 1);
            return answer;
        }
        case kPaneRefresh: return Refresh(s);
        case kPaneCancel: return Cancel(s);
        case kPaneCommit:
            // Only a new, edited or deleted row has something to commit. The commit itself works
            // by selecting the current row again with its events.
            if (d->row_command != kRowNew && d->row_command != kRowEdit &&
                d->row_command != kRowDelete)
                return 0;
            s->pressed_column = d->current_column;
            s->navigating = 1;
            return SelectRowWithEvents(s, d->current_row);
        case kPaneNewRecord: return NewRecord(s);
        case kPaneDeleteRecord: {
            const std::int16_t answer = DeleteCurrentRow(s, d);
            if (answer == kScriptUnwind) return answer;
            // An answer of 1 puts the entry field on the current column, any other answer on index
            // 0.
            const std::int32_t at = answer == 1 && d->current_column
                                        ? ListIndexOf(d->columns, d->current_column)
                                        : 0;
            // An unwinding script here outranks the deletion's own answer.
            if (PlaceEntryFieldOn(s, at) == kScriptUnwind) return kScriptUnwind;
            return answer;
        }
        default: return 0;
    }
}

}  // namespace

StatusBarHandle CreateStatusBar(std::uint32_t parent, DataObjectState* state) {
    if (!state || !parent) return StatusBarHandle{};
    // Matches the pane table, which starts with kPaneEditOn.
    state->indicator_shows_write = 1;
    StatusBarCallbacks callbacks{};
    // The lambdas capture nothing and get the state back through the data pointer, so the state
    // must live as long as the bar.
    callbacks.get_text = {[](std::uint16_t pane, char* text, void* data) {
                              return DBOBJSBGETTEXT(pane, text, static_cast<DataObjectState*>(data));
                          },
                          state};
    callbacks.get_graphic = {[](std::uint16_t pane, void* data) {
                                 return DBOBJSBGETGRAPHIC(pane, static_cast<DataObjectState*>(data));
                             },
                             state};
    callbacks.click = {[](std::uint16_t pane, void* data) {
                           return static_cast<std::uint16_t>(
                               DBOBJSBSGLCLICK(pane, static_cast<DataObjectState*>(data)));
                       },
                       state};
    // For a minimised object the bar is created all the same, only hidden.
    const std::uint16_t visible = !state->is_minimised && state->status_bar_visible ? 1 : 0;
    return StatusBarCreate(user::HWND{parent}, kBarId, &callbacks,
                           static_cast<std::uint16_t>(std::size(kPanes)), kPanes, visible);
}

void ShowViewPane(DataObjectState* state, std::uint16_t pane) {
    if (!state || state->status_bar == StatusBarHandle{}) return;
    // The counterpart goes first, so that the two view panes are never on the bar together.
    StatusBarDropPane(state->status_bar, pane == kPaneTableView ? kPaneFormView : kPaneTableView);
    const StatusPane definition{pane, -1, 20, 0x008A};
    StatusBarSetPane(state->status_bar, &definition, kViewPanePosition);
}

void ShowReadIndicator(DataObjectState* state) {
    if (!state || state->status_bar == StatusBarHandle{}) return;
    // The write indicator has to leave before the read indicator takes over its position.
    StatusBarDropPane(state->status_bar, kPaneEditOn);
    const StatusPane definition{kPaneEditOff, -1, 20, 0x0082};
    StatusBarSetPane(state->status_bar, &definition, kIndicatorPosition);
}

std::int16_t EndPaneClick(DataObjectState* state, std::int16_t answer) {
    // With no script context to receive the unwind, it is thrown back to the recovery point if one
    // is set up; otherwise the caller gets the value.
    if (answer == kScriptUnwind && !LangGetCurrentContext(0, 0)) {
        // Nothing in a script waits for the failure: the event is abandoned back to the loop.
        if (UtilGetAppGlobals()->recovery_buffer) throw RecoveryThrow{kRecoveryValue};
        return answer;
    }
    // With an entry field open the click ends in TakeFocus, whose result is then the answer.
    return state->entry_field ? TakeFocus(state) : answer;
}

}  // namespace merok::grid

using namespace merok;
using namespace merok::grid;

extern "C" {

std::uint16_t DBOBJSBGETTEXT(std::uint16_t pane, char* text, DataObjectState* state) {
    if (!text) return 0;
    // Emptied first, so the other panes and an object without navigation show nothing. The buffer
    // must hold kStatusTextBuffer characters.
    text[0] = '\0';
    if (pane != kPaneRowOfRows || !state || !state->navigation || !state->current) return 0;
    char of[32] = {};
    user::LoadString(LibraryInstance(), kStringOf, of, sizeof of);
    // Row 3 of 12 gives 3, the word from the string resource and 12.
    std::snprintf(text, kStatusTextBuffer, "%li %s %li", static_cast<long>(state->current->current_row),
                  of, static_cast<long>(state->current->total_rows));
    return 0;
}

// Asking for a picture also enables or disables the pane, so both follow from the same tests. It
// must run again after a change of state for the pane to show it.
gdi::HBITMAP DBOBJSBGETGRAPHIC(std::uint16_t pane, DataObjectState* s) {
    if (!s) return gdi::HBITMAP{};
    StatusBarBeginPane(s->status_bar);
    // Typed text not yet taken from the entry field ends navigating, and this comes before
    // RowModified is asked.
    if (s->entry_field &&
        user::SendMessage(user::HWND{s->entry_field}, user::EM_GETMODIFY, 0, 0))
        s->navigating = 0;
    const DataDescription* d = s->current;
    // Every test below hangs on this one, because the current description may be null.
    const bool on = s->navigation && d;
    const bool modified = on && RowModified(s);
    const bool editing = on && d->in_edit_state;
    switch (pane) {
        case kPaneEditOn:
        case kPaneEditOff: return PaneBitmap(pane);
        case kPaneLastRow:
        case kPanePreviousRow:
        case kPaneNextRow:
        case kPaneFirstRow: return Enable(s, pane, on);
        // Refresh is off while the query description is the current one, and also with unsaved
        // changes, which Refresh would refuse anyway.
        case kPaneRefresh: return Enable(s, pane, on && d != &s->query && !modified);
        case kPaneTableView:
        case kPaneFormView:
            StatusBarEnablePane(s->status_bar, pane, 0);
            return gdi::HBITMAP{};
        case kPaneCancel:
        // Cancel and commit need a modified row, while new and delete need an unmodified one, so
        // the two pairs are never enabled together.
        case kPaneCommit: return Enable(s, pane, editing && modified);
        case kPaneNewRecord:
        case kPaneDeleteRecord: {
            const std::uint16_t bit = pane == kPaneNewRecord ? kProtectInsert : kProtectDelete;
            // While designing, both panes are available without the protection bit.
            return Enable(s, pane,
                          editing && !modified && ((s->result.protection & bit) || Designing(s)));
        }
        default: return gdi::HBITMAP{};
    }
}

std::int16_t DBOBJSBSGLCLICK(std::uint16_t pane, DataObjectState* state) {
    if (!state || !state->current) return 0;
    // Must be built before ClickAction runs. It ends only after EndPaneClick has returned, so the
    // busy bit still holds while the focus is taken.
    ClickScope scope(state);
    return EndPaneClick(state, ClickAction(state, pane));
}

}  // extern "C"
