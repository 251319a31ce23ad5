// Fuzz target of the data object's stored record: the first two bytes give the application
// version, the rest is read into a fresh data object, which is then written and deleted.
#include <cstdint>
#include <span>

#include "dataobject/internal.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/user/painting.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"

namespace {

struct Screen {
    Screen() {
        QLCREATEHEAP(0, &heap);
        fonts = _QLFONTCREATELIST(nullptr, merok::user::GetDC(merok::user::HWND{}));
        UtilGetAppGlobals()->font_list = fonts;
        screen.heap = heap;
        screen.mode = kScreenRun;
        object.screen = &screen;
        object.name = "Fuzz";
    }
    HeapHandle heap = 0;
    FontList* fonts = nullptr;
    ScreenRecord screen;
    ScreenObjectRecord object;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Screen s;
    if (size < 2) return 0;
    const std::uint16_t version = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    if (DBINITIALIZE(&s.object, 0, 0) != 0) return 0;
    if (merok::grid::ReadStoredRecord(s.object.data_state,
                                      std::span<const std::uint8_t>(data + 2, size - 2), version,
                                      nullptr) == 0)
        merok::grid::StoredRecord(s.object.data_state);
    DBDELETE(&s.object);
    s.object.data_state = nullptr;
    return 0;
}
