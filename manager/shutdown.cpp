/*
 * Takes the program apart once the manager window is being destroyed, ending with the posted
 * WM_QUIT. DestroyManager runs one fixed sequence over the shared application globals and the
 * window's record; with a null record the steps that need one are skipped and the modules still
 * end. Several handles in the globals are cleared once released, so that later code does not find
 * a dead one. The heaps go near the end, after the steps that still free icons, lists and strings.
 */
#include "manager/shutdown.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "manager/application_link.h"
#include "manager/manager_window.h"
#include "manager/program.h"
#include "platform/gdi/objects.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/cursor_create.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "qrlapi/qrlapi.h"
#include "qrlhost/container.h"
#include "qrlhost/device.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"

namespace merok::manager {

namespace {

// Borrowed from the caller of SetShutdownTrace, who must keep the vector alive until the trace is
// set back to null.
std::vector<std::string>* g_trace = nullptr;

void Step(const char* name) {
    if (g_trace) g_trace->push_back(name);
}

// The step is recorded even when the library or its entry cannot be found; the call is then
// skipped and the shutdown goes on.
template <class F>
void CallByName(const char* module, const char* name) {
    Step(name);
    if (auto* call = BindByName<F>(module, name)) call();
}

// The program's own cursors of the table, each handle once: the system's cursors are not the
// program's, and a cursor loaded into two places is one cursor.
void DestroyCursors(ApplicationGlobals& g) {
    std::vector<std::uint32_t> done;
    auto destroy = [&](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const std::uint32_t cursor = g.cursors[i];
            if (cursor && IsProgramCursor(static_cast<std::size_t>(i)) &&
                std::find(done.begin(), done.end(), cursor) == done.end()) {
                user::DestroyCursor(user::HCURSOR{cursor});
                done.push_back(cursor);
            }
            // The slot is cleared in every case: also for a system cursor, which is not destroyed,
            // and for a handle already destroyed through an earlier slot.
            g.cursors[i] = 0;
        }
    };
    destroy(kCursorSizeFirst, kCursorSizeCount);
    destroy(kCursorLinkFirst, kCursorLinkCount);
    destroy(kCursorToolFirst, kCursorToolCount);
    destroy(kCursorLeftRight, 1);
    destroy(kCursorUpDown, 1);
    destroy(kCursorPointDown, 1);
    destroy(kCursorPointRight, 1);
}

// The windows of the open applications, then their records.
void EndApplications(ManagerRecord& record) {
    for (ApplicationRecord* a : record.applications) {
        const user::HWND w{a->mode == kApplicationRun ? a->run_window : a->designer_window};
        if (w && user::IsWindow(w)) user::DestroyWindow(w);
    }
    // The list is emptied before the first record is freed, so code reached from free does not
    // walk records that are already gone.
    for (ApplicationRecord* a : std::exchange(record.applications, {})) Applications().free(a);
}

}  // namespace

void SetShutdownTrace(std::vector<std::string>* trace) {
    g_trace = trace;
}

void DestroyManager(user::HWND window, ManagerRecord* record) {
    ApplicationGlobals& g = *UtilGetAppGlobals();
    // The property goes first, so a lookup through it during the steps below no longer reaches a
    // record that is being emptied.
    user::RemoveProp(window, kManagerRecordProperty);
    Step("font owner window");
    if (g.font_owner_window) {
        user::DestroyWindow(user::HWND{g.font_owner_window});
        g.font_owner_window = 0;
    }
    Step("GDI objects");
    // The first entry stands for the whole table: when it is zero, none is deleted.
    if (g.gdi_objects[0]) {
        for (std::uint32_t& object : g.gdi_objects) {
            gdi::DeleteObject(gdi::HGDIOBJ{object});
            object = 0;
        }
    }
    Step("cursors");
    DestroyCursors(g);
    Step("ScreenTerminate");
    ScreenTerminate();
    Step("QLPRINTDESTROY");
    if (auto* destroy = BindByName<std::int16_t(std::uintptr_t)>("QRLRPT", "QLPRINTDESTROY"))
        destroy(APIPRINTHANDLE());
    Step("QrlMqTerm");
    char message[kQrlMqMessageSize] = "";
    const auto query = static_cast<std::uint32_t>(APIGETQUERYHANDLE());
    // Without a query handle there is nothing to end and r is 0, so no box appears. The longest
    // text, with code 65535, takes 21 characters of the 32.
    if (const std::uint16_t r = query ? QrlMqTerm(query, message) : 0) {
        char text[32];
        std::snprintf(text, sizeof text, "QrlMqTerm error %d", r);
        user::MessageBox(user::HwndImage(window), text, message, user::MB_OK | user::MB_TASKMODAL);
    }
    APISETQUERYHANDLE(0);
    Step("applications");
    if (record) EndApplications(*record);
    CallByName<void()>("QRLICONS", "IconsTerminate");
    CallByName<void()>("QRLHELP", "HelpTerminate");
    Step("desktop icons");
    if (record) {
        for (DesktopIcon* icon : record->icons) FreeDesktopIcon(icon);
        record->icons.clear();
        record->selected = nullptr;
    }
    Step("screen fonts");
    if (g.font_list) {
        // Made just to carry the font list to QLFONTDESTROYLIST; its other fields stay zero.
        Device device{};
        device.font_list = g.font_list;
        QLFONTDESTROYLIST(&device);
        g.font_list = nullptr;
    }
    Step("designer list");
    UtilListDestroy(g.designer_list);
    g.designer_list = nullptr;
    Step("LinkTerminate");
    LinkTerminate(g.link_handle);
    Step("grid");
    if (record) record->grid.clear();
    Step("LinkOleTerm");
    LinkOleTerm();
    Step("LinkOleRevoke");
    LinkOleRevoke();
    Step("CONTAINERTERM");
    CONTAINERTERM();
    Step("manager font");
    if (record && record->font) {
        gdi::DeleteObject(record->font);
        record->font = gdi::HFONT{};
    }
    Step("UtilManagerDestroyed");
    UtilManagerDestroyed();
    UtilSetManagerRecord(nullptr);
    Step("LangTerm");
    LangTerm(g.language_handle);
    g.language_handle = 0;
    Step("work directory");
    // The string must be freed while the heaps still exist, so this comes before
    // QLDESTROYALLHEAPS.
    if (UtilGetWorkDirectory()) UtilStringFree(&g.work_directory);
    Step("QLDESTROYALLHEAPS");
    QLDESTROYALLHEAPS();
    delete record;  // its heap went with the others
    Step("PostQuitMessage");
    user::PostQuitMessage(0);
}

}  // namespace merok::manager
