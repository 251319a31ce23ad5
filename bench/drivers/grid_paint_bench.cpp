// Paints a data object's table view, and pages it down, on a result of 100 rows and on one of
// 1,000,000 rows, in one run on the headless desktop; prints the time per paint and per page
// (medians of the rounds) and their ratio. A screen costs what its shown rows cost.
//
//     grid_paint_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataobject/grid_view.h"
#include "dataobject/internal.h"
#include "platform/outside/qrlmat/qrlmat.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"
#include "qrlhost/ql_controls.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

using namespace merok;
using Clock = std::chrono::steady_clock;

namespace {

// Builds a result in which the first five rows are set aside for headings: names in row 3, types
// in row 4, data from row 6 on. Every cell is filled beforehand, so the measured work never
// includes making data.
MatrixHandle Rows(std::int32_t rows) {
    MatrixHandle m{};
    MatrixCreate(3, 0, 0, -1, -1, &m);
    MatrixAddColumns(m, 0, 3);
    // For 100 data rows the matrix has 105, and the last one is written at 5 + 100.
    MatrixAddRows(m, 0, 5 + rows);
    const char* names[] = {"name", "city", "amount"};
    for (std::int32_t j = 1; j <= 3; ++j) {
        MatrixSetCell(m, 3, j, kMatrixString, names[j - 1], 0);
        MatrixSetCell(m, 4, j, kMatrixString, "TEXT", 0);
    }
    char text[32];
    for (std::int32_t r = 1; r <= rows; ++r)
        for (std::int32_t j = 1; j <= 3; ++j) {
            // Each text carries its row number, as in "city42", so no two rows look the same.
            std::snprintf(text, sizeof text, "%s%ld", names[j - 1], static_cast<long>(r));
            MatrixSetCell(m, 5 + r, j, kMatrixString, text, 0);
        }
    return m;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double paint_us, page_us;
};

// Builds a complete data object for one row count, times it and takes it down again, so that the
// two sizes run under the same conditions.
Figures Measure(std::int32_t rows, int rounds, testkit::Desktop& desktop, HeapHandle heap,
                user::HWND screen_window) {
    // Screen and object are locals that the control points to, so the object must be deleted
    // before this function returns.
    ScreenRecord screen;
    screen.heap = heap;
    screen.mode = kScreenRun;
    screen.window = screen_window.value;
    screen.instance = 1;
    ScreenObjectRecord object;
    object.type = kObjectDataObject;
    object.screen = &screen;
    object.name = "Orders";
    object.rect = {10, 10, 610, 410};
    // Must come first: the columns and the state read below belong to the object it initialises.
    DBINITIALIZE(&object, 0, kViewTable);
    for (const char* label : {"name", "city", "amount"})
        DBCOLADD(&object, label, label, "TEXT", 12);
    DataObjectState* state = object.data_state;
    state->status_bar_visible = 0;
    QLCREATEWINDOW_QL_DATAOBJ("", 0, &screen, &object);
    const user::HWND window{state->window};
    user::MoveWindow(window, 10, 10, 600, 400, 1);
    DBMODE(&object, 1);
    // The 3 is the number of columns, the same as in Rows and in the labels added above.
    merok::grid::ApplyResultMatrix(&object, Rows(rows), 3);
    // Messages left over from creating, sizing and filling are handled now; otherwise they would
    // fall into the first round.
    desktop.Pump();
    std::vector<double> paints, pages;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        // Invalidating only marks the window. UpdateWindow then paints it at once, so the whole
        // paint lies between the two clock readings.
        user::InvalidateRect(window, nullptr, 0);
        user::UpdateWindow(window);
        auto t1 = Clock::now();
        paints.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Keeps paging away from the end, where a page would move fewer rows and look cheaper.
        // With 100 rows this applies from top row 60 on, and the jump itself is not timed.
        if (state->result.top_row + 40 >= rows) merok::grid::ScrollRows(state, 4, 0);
        t0 = Clock::now();
        merok::grid::ScrollRows(state, 3, 0);
        t1 = Clock::now();
        pages.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    // The object goes first, then what the screen module remembers of it, then the aliases of the
    // screen, which is still alive.
    DBDELETE(&object);
    ScrnForgetObject(&object);
    ScreenFreeAliases(&screen);
    return {Median(paints), Median(pages)};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    testkit::Desktop desktop(800, 600);
    HeapHandle heap = 0;
    QLCREATEHEAP(0, &heap);
    gdi::HDC dc = user::GetDC(user::HWND{});
    FontList* fonts = _QLFONTCREATELIST(nullptr, dc);
    // The font list is shared through the globals record, so it is set before any control is
    // created.
    UtilGetAppGlobals()->font_list = fonts;
    QLDATAOBJREGISTER(1);
    QLREGISTER_QL_SCROLLBAR(user::HINSTANCE{1});
    testkit::RegisterLoggingClass("BenchScreen");
    const user::HWND screen_window = user::CreateWindow(
        "BenchScreen", "screen", user::WS_POPUP | user::WS_VISIBLE, 0, 0, 640, 440, user::HWND{},
        user::HMENU{}, 1, nullptr);
    // Both runs use the same screen window, heap and fonts, so the row count is the intended
    // difference.
    const Figures small = Measure(100, rounds, desktop, heap, screen_window);
    const Figures large = Measure(1000000, rounds, desktop, heap, screen_window);
    std::printf("| rows | paint (us) | page down (us) |\n|---|---|---|\n");
    std::printf("| 100 | %.0f | %.0f |\n", small.paint_us, small.page_us);
    std::printf("| 1,000,000 | %.0f | %.0f |\n", large.paint_us, large.page_us);
    // A ratio near 1 means the cost does not grow with the result, although the second has 10,000
    // times the rows.
    std::printf("| ratio | %.2f | %.2f |\n", large.paint_us / small.paint_us,
                large.page_us / small.page_us);
    user::DestroyWindow(screen_window);
    // Cleared before the list is destroyed, so the globals never point to freed fonts. The heap
    // goes last because the screens used it.
    UtilGetAppGlobals()->font_list = nullptr;
    _QLFONTDESTROYLIST(fonts);
    user::ReleaseDC(user::HWND{}, dc);
    QLDESTROYHEAP(heap);
    return 0;
}
