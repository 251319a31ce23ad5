// The ClipboardObject class over the desktop's clipboard: New refused with 5035, every bound
// reference the same clipboard object, the text round trip, Empty and FormatAvailable, and
// ClipboardCopy with the designer's selection.
#include <gtest/gtest.h>

#include <string>

#include "classes/cells.h"
#include "classes/class_table.h"
#include "classes/clipboard_class.h"
#include "classes/qrladt.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/clipboard.h"
#include "testkit/desktop.h"

using namespace merok::adt;

namespace {

// Runs the clipboard exports on a test desktop and reads the results back through a different
// reference from the one that wrote them. Bind makes a cell and keeps its key, Text and SetText
// pass property 3 through it, and Reported searches the desktop's recorded message boxes for an
// error number. TearDown frees the cells that are still found under the kept keys.
class ClipboardClassTest : public ::testing::Test {
protected:
    merok::testkit::Desktop desktop;
    std::vector<std::uint32_t> keys;

    void SetUp() override { desktop.ShowMessageBoxesAsDialogs(false); }
    void TearDown() override {
        // A key whose cell is already gone is skipped, so a test may free a cell itself.
        for (std::uint32_t key : keys)
            if (AdtCell* cell = FindCell(key)) FreeCell(cell);
    }
    std::uint32_t Bind() {
        ZSIOBJECTCONTEXT ref{0, 0, kClassIdBase + kObjectClipboard};
        EXPECT_EQ(CLPADTCONTROL(0, ZSI_ADT_BIND, reinterpret_cast<std::uintptr_t>(&ref), 0), 0);
        keys.push_back(ref.key);
        return ref.key;
    }
    std::string Text(std::uint32_t key) {
        PropertyValue v{0, nullptr, 0};
        CLPADTGET(key, 3, &v);
        return v.text ? v.text : "(none)";
    }
    void SetText(std::uint32_t key, const std::string& text) {
        PropertyValue v{0, text.c_str(), static_cast<std::uint16_t>(text.size())};
        CLPADTSET(key, 3, &v);
    }
    bool Reported(const std::string& code) {
        for (const std::string& box : desktop.MessageBoxesShown())
            if (box.find("Error " + code) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST_F(ClipboardClassTest, NewIsRefusedAndBoundReferencesShareTheClipboard) {
    ZSIOBJECTCONTEXT made{0, 0, kClassIdBase + kObjectClipboard};
    EXPECT_EQ(CLPADTCONTROL(0, ZSI_ADT_CREATE, reinterpret_cast<std::uintptr_t>(&made), 0), 0);
    // The refusal shows in the key and the box, not in the return value: the call answers 0 but
    // the key stays 0.
    EXPECT_EQ(made.key, 0u);
    EXPECT_TRUE(Reported("5035"));

    const std::uint32_t first = Bind(), second = Bind();
    ASSERT_NE(first, second);
    // Two cells with different ids share one object, which is why text set through the first is
    // read through the second below.
    EXPECT_EQ(FindCell(first)->base.object, FindCell(second)->base.object);
    EXPECT_EQ(QLCLP_EMPTY(first), 0);
    EXPECT_EQ(Text(second), "");
    EXPECT_EQ(QLCLP_FORMATAVAILABLE(second, kCbText), 0);
    SetText(first, "copied text");
    EXPECT_EQ(Text(second), "copied text");
    // -1 stands for yes here, against 0 for the emptied clipboard above.
    EXPECT_EQ(QLCLP_FORMATAVAILABLE(second, kCbText), -1);
    EXPECT_EQ(QLCLP_EMPTY(second), 0);
    EXPECT_EQ(Text(first), "");
}

TEST_F(ClipboardClassTest, CopyOfOneOfSeveralSelectedObjectsTakesOnlyThePrivateFormat) {
    ScreenRecord screen;
    screen.name = "Main";
    screen.mode = kScreenDesign;
    ScreenObjectRecord a, b, c;
    for (ScreenObjectRecord* o : {&a, &b, &c}) {
        o->type = kObjectCommandButton;
        o->screen = &screen;
        // All three are selected, so the reference to a is one object out of several; text is then
        // refused with -1 and the private format accepted with 0.
        o->selected = 1;
        ScrnObjectKey(o);
    }
    screen.objects = {&a, &b, &c};
    AdtCell* cell = NewCell(kClassIdBase + kObjectCommandButton);
    keys.push_back(cell->id);
    ASSERT_TRUE(SetCellObject(*cell, &a));
    EXPECT_EQ(QLCLP_COPY(cell->id, kCbText), -1);
    EXPECT_EQ(QLCLP_COPY(cell->id, kCbPrivate), 0);
    for (ScreenObjectRecord* o : {&a, &b, &c}) ScrnForgetObject(o);
}
