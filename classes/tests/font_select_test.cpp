// FontSelect: the font dialog starts from the object's font; the one chosen becomes the
// object's, a cancel leaves it.
#include <gtest/gtest.h>

#include <cstring>

#include "classes/common_methods.h"
#include "classes/tests/bound_object.h"
#include "platform/user/window.h"
#include "qrlhost/font_dialog.h"
#include "testkit/desktop.h"

using namespace merok;

namespace {

// Chooses Courier New, 14 points, bold, or cancels; keeps the face the dialog started with.
class ScriptedFontDialog : public host::FontDialog {
public:
    bool choose = true;
    std::string started_with;
    kernel::BOOL ChooseFont(host::CHOOSEFONT* record) override {
        // Read before the face is overwritten, so it shows what the method put into the record
        // from the object's font.
        started_with = record->lpLogFont->lfFaceName;
        if (!choose) return 0;
        std::strcpy(record->lpLogFont->lfFaceName, "Courier New");
        record->lpLogFont->lfWeight = 700;
        // The size is in tenths of a point, so 140 is the 14 points expected in the object; the
        // weight of 700 comes back as font style 1.
        record->iPointSize = 140;
        return 1;
    }
    // ChooseFont answers without any window, so the remaining calls have nothing to do.
    void ShowControl(user::HWND, int, bool) override {}
    void ShowDialog(user::HWND, bool) override {}
    kernel::LRESULT SendItemMessage(user::HWND, int, kernel::UINT, kernel::WPARAM,
                                    kernel::LPARAM) override {
        return 0;
    }
    void EndDialog(user::HWND, int) override {}
    void SetArrowCursor() override {}
};

}  // namespace

TEST(FontSelectTest, TheChosenFontBecomesTheObjects) {
    testkit::Desktop desktop;
    ScriptedFontDialog dialog;
    // The method reaches the dialog through this global pointer to a local, which is why it is
    // cleared before the test returns.
    host::SetFontDialog(&dialog);
    adt::BoundObject b(kObjectTextBox);
    const user::HWND screen = user::CreateWindow("STATIC", "", user::WS_OVERLAPPED, 0, 0, 200, 100,
                                                 user::HWND{}, user::HMENU{}, 0, nullptr);
    b.screen.window = screen.value;
    b.object.font_name = "Arial";
    b.object.font_size = 10;

    // The cancel comes first, while the font is still Arial and the screen unmodified; after a
    // choice, an unwanted change would be harder to tell.
    dialog.choose = false;
    EXPECT_EQ(OBJADTFONTSELECT(b.Ref()), -1);
    EXPECT_EQ(dialog.started_with, "Arial");
    EXPECT_EQ(b.object.font_name, "Arial");
    EXPECT_EQ(b.screen.modified, 0);

    dialog.choose = true;
    EXPECT_EQ(OBJADTFONTSELECT(b.Ref()), 0);
    EXPECT_EQ(b.object.font_name, "Courier New");
    EXPECT_EQ(b.object.font_size, 14);
    EXPECT_EQ(b.object.font_style, 1);  // bold
    EXPECT_EQ(b.screen.modified, 1);
    host::SetFontDialog(nullptr);
    user::DestroyWindow(screen);
}
