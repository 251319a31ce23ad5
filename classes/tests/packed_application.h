// An application that jorpack packs from a description of testdata/applications, run on the
// headless desktop with the language module and the object classes loaded, for the tests of
// MerokScript programs that use the classes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "qrlhost/ql_controls.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace merok::adt {

class PackedApplicationTest : public ::testing::Test {
protected:
    static constexpr user::HINSTANCE kInstance = 11;

    // Registers the screens' classes, starts the language module and packs the description.
    void Pack(const std::string& description) {
        PackFile(testkit::testdata("applications/" + description).string());
    }
    // The same for a description file made by the test.
    void PackFile(const std::string& text) {
        QLUSEDEFAULTHEAP("Default");
        ASSERT_TRUE(CONTAINERINIT() & 0xFF);
        desktop_.ShowMessageBoxesAsDialogs(false);
        ASSERT_EQ(QLREGISTER_QL_BUTTON(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_EDIT(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_GROUP(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_SCROLLBAR(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_LISTBOX(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_COMBOBOX(kInstance), 1);
        ASSERT_TRUE(ScreenRegister(kInstance) & 0xFF);
        ASSERT_TRUE(ApplRegister(kInstance));
        UtilSetMainInstance(kInstance);
        std::uint32_t handle = 0;
        ASSERT_EQ(LangInit(0, &handle, 1), 0);  // loads QRLADT and keeps its classes
        // As the program does: the utility module asks the language module for the screen
        // whose script runs, which owns the references that script makes.
        UtilSetLangCallback(LangUtilCallback, handle);
        // The application packed by the program, as a user makes it.
        path_ = (dir_.path() / "classes.jor").string();
        const std::string tool = std::string(MEROK_BINDIR) + "/jorpack";
        ASSERT_EQ(std::system((tool + " " + text + " " + path_).c_str()), 0);
    }
    void TearDown() override {
        while (ApplicationRecord* open = ApplFind(nullptr, path_.c_str(), 0)) ApplFree(open);
        ScreenTerminate();
        LangTerm(1);
    }
    // The packed application opened to run, its first screen shown and its queue emptied;
    // null (and a failure noted) when it does not open.
    ApplicationRecord* OpenToRun() {
        ApplicationRecord* app = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
        if (!app) ADD_FAILURE() << qrlappl::ApplLastErrorText();
        desktop_.Pump();
        return app;
    }
    static std::string Text(const ScreenObjectRecord* o) {
        if (o->window) {
            char text[256] = {};
            user::GetWindowText(user::HWND{o->window}, text, sizeof text);
            return text;
        }
        return o->text;
    }
    void Click(const ScreenObjectRecord* button) {
        user::RECT r;
        user::GetWindowRect(user::HWND{button->window}, &r);
        desktop_.Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        desktop_.Pump();
    }

    testkit::Desktop desktop_;
    testkit::TempDir dir_;
    std::string path_;
};

}  // namespace merok::adt
