// The clipboard started on a headless desktop with an owner window, a design screen of an
// application with objects the tests add, and another program as a second clipboard client.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/kernel/task.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/clipboard.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "qrlhost/clipboard.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "qrlhost/neighbour_links.h"
#include "testkit/clipboard_client.h"
#include "testkit/desktop.h"

namespace merok::host::testing {

using Bytes = std::vector<std::uint8_t>;

// Every message goes to the default procedure, so the owner window keeps its title and handles
// messages as a plain window does.
inline user::LRESULT OwnerProc(user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                               user::LPARAM lParam) {
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

// The records live in the fixture's deques; the screen, its groups and the clipboard code see
// plain pointers to them. Objects made by a paste lie outside the deques and are freed in
// TearDown.
class ClipboardFixture : public ::testing::Test {
protected:
    // The order matters: the default heap and the container come first, then the window that
    // CBINIT takes, then the screen, which asks for the default heap. The screen is made the
    // design screen last, when its fields are filled.
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        // The answer is in the low byte, so the bits above it are masked off before the test.
        ASSERT_TRUE(CONTAINERINIT() & 0xFF);
        user::WNDCLASS wc;
        wc.style = user::CS_GLOBALCLASS;
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "ClipboardOwner";
        user::RegisterClass(&wc);
        owner_ = user::CreateWindow("ClipboardOwner", "Jor", 0, 0, 0, 400, 300, user::HWND{},
                                    user::HMENU{}, 0, nullptr);
        ASSERT_TRUE(owner_);
        value_ = CBINIT(owner_);
        ASSERT_NE(value_, nullptr);
        UtilGetAppGlobals()->clipboard_value = value_;
        outside::DrawCalls().clear();
        outside::LinkCalls().clear();
        outside::LinkOleCalls().clear();
        outside::LinkOleResetAnswers();

        // Path and screen name together form the topic of a copied link:
        // "C:\\APPS\\ORDERS.JOR,Main".
        app_.file_path = "C:\\APPS\\ORDERS.JOR";
        screen_.name = "Main";
        screen_.application = &app_;
        screen_.designer = &designer_;
        screen_.window = owner_.value;
        screen_.heap = QLQUERYDEFHEAP();
        screen_.afid_list = UtilListNew(0);
        // With on_screen false the screen's own object stays out of screen_.objects, so neither
        // Find nor TopNames gives it.
        screen_.app_window = Add(kObjectAppWindow, "Main", {0, 0, 400, 300}, nullptr, false);
        UtilSetDesignScreen(&screen_);
    }
    // The design screen is withdrawn first. Pasted objects and AFID records go back while the heap
    // still exists; the container and the heap are released last.
    void TearDown() override {
        UtilSetDesignScreen(nullptr);
        CBTERM();
        UtilGetAppGlobals()->clipboard_value = nullptr;
        UtilGetAppGlobals()->edit_lock = 0;
        FreeReadObjects(screen_.objects);
        FreeAfids(screen_.afid_list);
        SetDataObjectLinks({});
        SetReportLayoutLinks({});
        CONTAINERTERM();
        QLRELEASEDEFAULTHEAP("Default");
    }

    // Frees the objects pastes made, wherever they were put.
    void FreeReadObjects(const std::vector<ScreenObjectRecord*>& list) {
        for (ScreenObjectRecord* o : list) {
            // An object belongs to the fixture if its address is in objects_. Such an object is
            // not freed, but its members are searched, since a paste may have put new objects into
            // its group.
            const bool ours = std::any_of(objects_.begin(), objects_.end(),
                                          [&](const ScreenObjectRecord& x) { return &x == o; });
            if (ours)
                FreeReadObjects(o->members);
            else
                DrawFreeObject(o);
        }
    }

    // An object of the screen (top level, or a member of group).
    ScreenObjectRecord* Add(std::uint16_t type, const std::string& name, kernel::RECT rect,
                            ScreenObjectRecord* group = nullptr, bool on_screen = true) {
        ScreenObjectRecord& o = objects_.emplace_back();
        o.type = type;
        o.name = name;
        o.rect = rect;
        o.screen = &screen_;
        o.group = group;
        o.dde = &dde_.emplace_back();
        // These three types get an OLE record; for the others ole is left as the record's default.
        if (type == kObjectOle || type == kObjectDraw || type == kObjectChart)
            o.ole = &ole_.emplace_back();
        // A member is listed in its group alone, never in screen_.objects, and on_screen has no
        // effect on it.
        if (group)
            group->members.push_back(&o);
        else if (on_screen)
            screen_.objects.push_back(&o);
        return &o;
    }
    // The screen's object of that name, at any depth.
    ScreenObjectRecord* Find(const std::string& name) {
        // Depth first, an object before its members; with duplicate names the first one met is
        // kept. Null if there is none.
        ScreenObjectRecord* found = nullptr;
        // A lambda has no name to call itself by, so it is handed to itself as the first argument.
        auto walk = [&](auto& self, const std::vector<ScreenObjectRecord*>& list) -> void {
            for (ScreenObjectRecord* o : list) {
                if (o->name == name && !found) found = o;
                self(self, o->members);
            }
        };
        walk(walk, screen_.objects);
        return found;
    }
    std::vector<std::string> TopNames() const {
        std::vector<std::string> names;
        for (const ScreenObjectRecord* o : screen_.objects) names.push_back(o->name);
        return names;
    }
    // Adds to the selection and deselects nothing, so a test that needs a selection of one must
    // first clear the old one. The first object becomes the current one; an empty list leaves that
    // unchanged.
    void Select(std::initializer_list<ScreenObjectRecord*> objects) {
        for (ScreenObjectRecord* o : objects) DrawSetObjectSelected(o, 1);
        if (objects.size()) screen_.current_object = *objects.begin();
    }

    // AFID records: flag byte and name.
    void AddAfid(const char* name, std::uint8_t flag) {
        void* record = nullptr;
        ASSERT_EQ(QLALLOC(screen_.heap, kAfidRecordSize, &record), 0);
        std::memset(record, 0, kAfidRecordSize);
        // The flag is byte 4 and the name starts at byte 5, the same offset AfidNames reads from.
        static_cast<std::uint8_t*>(record)[4] = flag;
        std::strncpy(static_cast<char*>(record) + 5, name, 32);
        UtilListAppend(screen_.afid_list, record);
    }
    static std::vector<std::string> AfidNames(const UtilList* list) {
        std::vector<std::string> names;
        for (const UtilListNode* n = list ? list->first : nullptr; n; n = n->next)
            names.emplace_back(static_cast<const char*>(n->element) + 5);
        return names;
    }
    static void FreeAfids(UtilList* list) {
        if (!list) return;
        // Each record leaves the list before it is freed, so the list never holds a freed element.
        while (void* r = UtilListFirst(list)) {
            UtilListRemove(list, r);
            QLFREE(r);
        }
        UtilListDestroy(list);
    }

    // A data object library whose registries are plain tokens; counts what is called.
    static inline int registries_made = 0, registries_ended = 0, connections_copied = 0;
    // The counters are static because the lambdas capture nothing; being shared by all tests, they
    // are set to 0 here.
    void UseFakeRegistry() {
        registries_made = registries_ended = connections_copied = 0;
        DataObjectLinks data;
        // The token is the address of a counter, which gives a non-null registry with nothing
        // behind it to free.
        data.reg_init = [](void** reg, std::uint32_t) -> std::int16_t {
            ++registries_made;
            *reg = &registries_made;
            return 0;
        };
        data.reg_load = [](void*, ContainerHandle) -> std::int16_t { return 0; };
        data.reg_term = [](void** reg) -> std::int16_t {
            ++registries_ended;
            *reg = nullptr;
            return 0;
        };
        data.reg_copy_connection = [](void*, void*, const char* name, char* out) -> std::int16_t {
            ++connections_copied;
            std::strcpy(out, name);
            return 0;
        };
        SetDataObjectLinks(data);
    }

    // The formats on the clipboard, in order.
    std::vector<user::UINT> OnBoard() { return other_.Formats(); }
    // Registering a name again gives the number it already has, so this finds the format the
    // clipboard code registered.
    user::UINT Registered(const char* name) { return user::RegisterClipboardFormat(name); }

    // Declared first, so it is built before the other members and destroyed after them.
    testkit::Desktop desktop_;
    testkit::ClipboardClient other_;
    user::HWND owner_;
    ContainerDataHandle value_ = nullptr;
    ApplicationRecord app_;
    ScreenDesignerRecord designer_;
    ScreenRecord screen_;
    // Deques, because adding at the end leaves the addresses of earlier records valid; a vector
    // could move them.
    std::deque<ScreenObjectRecord> objects_;
    std::deque<DdeClientRecord> dde_;
    std::deque<OleRecord> ole_;
};

}  // namespace merok::host::testing
