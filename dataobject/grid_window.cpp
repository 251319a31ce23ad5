// The window-side steps the records and accessors take after a change: repainting parts, the
// status bar, the form view's fields and the graphics put back after the rows changed. While
// the grid's window has no parts laid out, a repaint of parts repaints the whole window.
#include "dataobject/form_view.h"
#include "dataobject/internal.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {

void InvalidateFormCells(DataObjectState* state) {
    InvalidateFormPart(state, nullptr, kFormAllCells);
}


void DestroyStatusBar(DataObjectState* state) {
    if (!state || state->status_bar == StatusBarHandle{}) return;
    StatusBarDestroy(state->status_bar);
    state->status_bar = StatusBarHandle{};
}


std::int16_t ReinitializeGraphics(DataObjectState* state) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d) return 0;
    d->top_row = 0;
    std::int32_t rows = 0;
    if (d->cell_matrix != MatrixHandle{}) {
        std::uint16_t kind = 0;
        std::int32_t columns = 0;
        MatrixGetSize(d->cell_matrix, &kind, &rows, &columns);
    }
    if (d == &state->query) {
        d->left_column = 0;
        d->current_row = d->cell_matrix != MatrixHandle{} && rows > 0 ? 1 : 0;
        d->current_column =
            d->current_row ? static_cast<DataColumn*>(ListAt(d->columns, 0)) : nullptr;
    } else {
        const std::int16_t first = DBGETFIRSTVISIBLECOL(state, d->columns);
        d->left_column = static_cast<std::uint16_t>(first < 0 ? 0 : first);
        if (d->cell_matrix == MatrixHandle{} || rows <= 5) {
            d->total_rows = 0;
            d->current_row = 0;
            d->current_column = nullptr;
        } else {
            d->current_row = 1;
            d->current_column = DBGETNTHDBCOL(state, kSelectResult,
                                              static_cast<std::uint16_t>(d->left_column + 1));
        }
    }
    d->previous_row = d->current_row;
    state->pressed_column = nullptr;
    if (d->view_type == kViewTable) {
        ScreenRecord* screen = ScreenOf(state);
        const std::uint8_t modified = screen ? screen->modified : 0;
        LayoutColumns(state);
        UpdateScrollBars(state);
        if (screen) screen->modified = modified;
    }
    return 0;
}

}  // namespace merok::grid
