// Fuzz target of clipboard data from other programs: the first byte chooses what the rest is,
// put on the clipboard as another program would (text, link data, a DIB, a METAFILEPICT block)
// or, for private designer objects, written into the clipboard value behind the marker; each is
// then read the way the host reads it: text taken, the link pasted into an object, the picture
// read, the objects pasted into a design screen (and removed again).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "host/clipboard_internal.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/clipboard.h"
#include "qrlhost/clipboard.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "qrlhost/neighbour_links.h"
#include "qrlhost/pictures.h"

namespace {

using namespace merok;

enum : std::uint8_t { kText, kLink, kDib, kMetafilePict, kPrivate, kKinds };

int g_registry = 0;

struct World {
    World() {
        if (QLUSEDEFAULTHEAP("Default") != 0 || !(CONTAINERINIT() & 0xFF)) std::abort();
        value = CBINIT(user::HWND{});
        if (!value) std::abort();
        UtilGetAppGlobals()->clipboard_value = value;
        host::DataObjectLinks data;
        data.reg_init = [](void** reg, std::uint32_t) -> std::int16_t {
            *reg = &g_registry;
            return 0;
        };
        data.reg_load = [](void*, ContainerHandle) -> std::int16_t { return 0; };
        data.reg_term = [](void** reg) -> std::int16_t {
            *reg = nullptr;
            return 0;
        };
        host::SetDataObjectLinks(data);
        outside::LinkOleSetAnswer("LinkOleCanTakeLink", 1);
        app.file_path = "C:\\FUZZ.JOR";
        screen.name = "Main";
        screen.application = &app;
        screen.heap = QLQUERYDEFHEAP();
        screen.afid_list = UtilListNew(0);
        screen.designer = &designer;
        target.type = kObjectTextBox;
        target.name = "Target";
        target.screen = &screen;
        target.dde = &dde;
        UtilSetDesignScreen(&screen);
    }
    ContainerDataHandle value;
    ApplicationRecord app;
    ScreenDesignerRecord designer;
    ScreenRecord screen;
    ScreenObjectRecord target;
    DdeClientRecord dde;
};

World& TheWorld() {
    static World world;
    return world;
}

void Put(user::UINT format, std::span<const std::uint8_t> bytes) {
    user::OpenClipboard(user::HWND{});
    user::EmptyClipboard();
    kernel::HGLOBAL block =
        user::NewGlobalBlock(bytes, kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE);
    if (block && !user::SetClipboardData(format, block)) kernel::GlobalFree(block);
    user::CloseClipboard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    World& w = TheWorld();
    const std::uint8_t kind = data[0] % kKinds;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (kind) {
        case kText: {
            Put(user::CF_TEXT, bytes);
            char* text = CBCLIPBOARDGETTEXT(user::HWND{});
            if (text && std::strlen(text) > bytes.size()) std::abort();
            UtilStringFree(&text);
            break;
        }
        case kLink:
            Put(user::RegisterClipboardFormat(kLinkFormatName), bytes);
            CBPASTEFORMATDATAFROMCLIPBOARD(kCbLink, &w.target);
            break;
        case kDib:
        case kMetafilePict: {
            Put(kind == kDib ? user::CF_DIB : user::CF_METAFILEPICT, bytes);
            Picture picture{};
            QLINITPICTURE(&picture);
            CBCLIPBOARDGETPICTURE(user::HWND{}, kind == kDib ? kCbDib : kCbMetafile, &picture);
            QLDELETEPICTURE(&picture);
            break;
        }
        case kPrivate: {
            CBCLIPBOARDEMPTY();
            CONTAINERSEEK(w.value, 0, 0);
            for (std::size_t at = 0; at < bytes.size(); at += 30000)
                CONTAINERWRITE(
                    w.value, bytes.data() + at,
                    static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size() - at, 30000)));
            // The marker as a copy puts it; the input stands for the copied data.
            host::clip::PutFormatName(user::HWND{}, kPrivateFormatName);
            host::clip::PasteDesignerObjects(&w.screen);
            for (ScreenObjectRecord* o : w.screen.objects) DrawFreeObject(o);
            w.screen.objects.clear();
            w.screen.current_object = nullptr;
            break;
        }
    }
    return 0;
}
