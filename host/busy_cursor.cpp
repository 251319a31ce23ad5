// The nested busy cursor: the first request shows the hourglass, the last release puts back
// the cursor that was showing before it.
#include "platform/user/cursor.h"
#include "platform/user/resource.h"
#include "qrlhost/window_helpers.h"

namespace {

struct BusyState {
    int depth = 0;
    merok::user::HCURSOR hourglass;
    merok::user::HCURSOR saved;
    bool has_saved = false;
};
BusyState g_busy;

}  // namespace

extern "C" void QLINDICATEDELAY(std::int16_t flag) {
    namespace user = merok::user;
    if (flag) {
        ++g_busy.depth;
        if (!g_busy.hourglass) g_busy.hourglass = user::LoadCursor(0, user::IDC_WAIT);
        if (!g_busy.has_saved) {
            g_busy.saved = user::SetCursor(g_busy.hourglass);
            g_busy.has_saved = true;
        }
        return;
    }
    if (--g_busy.depth < 0) {
        g_busy.depth = 0;
        return;
    }
    if (g_busy.depth == 0 && g_busy.has_saved) {
        user::SetCursor(g_busy.saved);
        g_busy.has_saved = false;
    }
}
