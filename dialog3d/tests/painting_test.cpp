// The drawing side: the colour cache, the check-box cells, and the draw operations of the
// frame, buttons, check boxes, radio buttons, group boxes and statics against golden lists in
// testdata/dialog3d (MEROK_UPDATE_GOLDENS set in the environment writes them anew).
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "dialog3d/button_paint.h"
#include "dialog3d/colours.h"
#include "dialog3d/control_classes.h"
#include "dialog3d/frame_paint.h"
#include "dialog3d/static_paint.h"
#include "dialog3d/tests/dialog3d_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/recording_dc.h"
#include "platform/user/controls.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/sys_colors.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::dialog3d::testing {
namespace {

using namespace merok::user;

// Most painting is tested without looking at pixels: the library draws into a recording device
// context, the recorded calls are taken as text, handles in them are replaced by names, and the
// lines are compared with a golden list. Normalised and ExpectGoldenCalls do the last two steps
// for the fixture's tests. The grey-text rule and the choice of check-box cell are plain functions
// and are tested from tables without a window. The colour cache is tested on the real bitmap, by
// changing system colours and reading pixels back.
std::string Hex(std::uint32_t v) {
    std::ostringstream os;
    os << "#" << std::hex << v;
    return os.str();
}

// The calls with the cache's objects named and every other handle as "#".
std::vector<std::string> Normalised(HDC hdc, HWND font_of = HWND{}) {
    // Handle values can differ from run to run, so a golden list holds names for the cache's
    // objects; what matters is which brush is used and not its number.
    const ColourCache& c = Lib().drawing.cache;
    std::vector<std::pair<std::string, std::string>> names = {
        {Hex(c.face_brush.value), "face"},
        {Hex(c.highlight_brush.value), "highlight"},
        {Hex(c.shadow_brush.value), "shadow"},
        {Hex(c.check_boxes.value), "checks"},
    };
    // The font is named only when a window is given to ask for it.
    if (font_of)
        names.push_back(
            {Hex(static_cast<std::uint32_t>(SendMessage(font_of, WM_GETFONT, 0, 0))), "font"});
    // Matches handles in the form Hex writes them, a # and lower-case digits; the two must stay
    // alike or no name would be found.
    const std::regex handle("#[0-9a-f]+");
    std::vector<std::string> out;
    for (std::string line : gdi::RecordedCalls(hdc)) {
        std::string named;
        std::sregex_iterator it(line.begin(), line.end(), handle), end;
        std::size_t at = 0;
        // Copies the text between matches and puts a name in place of each handle. With a face
        // brush of 0x2a, "a #2a b" becomes "a face b"; a handle not in the list becomes a bare
        // "#".
        for (; it != end; ++it) {
            named += line.substr(at, static_cast<std::size_t>(it->position()) - at);
            std::string h = it->str(), name = "#";
            // The search does not stop at the first hit, so if two entries have the same value,
            // the later name is used.
            for (const auto& [value, n] : names)
                if (value == h) name = n;
            named += name;
            at = static_cast<std::size_t>(it->position() + it->length());
        }
        // The rest of the line after the last handle, or the whole line when it had none.
        out.push_back(named + line.substr(at));
    }
    return out;
}

void ExpectGoldenCalls(const std::vector<std::string>& calls, const std::string& name) {
    const std::string path = std::string(MEROK_TESTDATA) + "/dialog3d/" + name + ".txt";
    // When the golden is written anew, the comparison below still runs on the file just written.
    if (std::getenv("MEROK_UPDATE_GOLDENS")) {
        std::ofstream out(path);
        for (const auto& c : calls) out << c << "\n";
    }
    // A file that cannot be opened gives an empty list, so recorded calls then fail the
    // comparison.
    std::ifstream in(path);
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);) golden.push_back(line);
    EXPECT_EQ(calls, golden) << name << " differs from " << path;
}

TEST(ColourCache, GreyTextThatCannotShowIsReplaced) {
    // A grey that is black or equal to the face is replaced by 0x808080, or by 0xC0C0C0 when the
    // face itself is 0x808080. Black on a face of 0x808080 thus becomes 0xC0C0C0, while 0x404040
    // on the same face is kept.
    struct Case {
        COLORREF grey, face, used;
    } cases[] = {
        {0x808080, 0xC0C0C0, 0x808080}, {0x000000, 0xC0C0C0, 0x808080},
        {0xC0C0C0, 0xC0C0C0, 0x808080}, {0x808080, 0x808080, 0xC0C0C0},
        {0x000000, 0x808080, 0xC0C0C0}, {0x404040, 0x808080, 0x404040},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsableGreyText(c.grey, c.face), c.used) << std::hex << c.grey;
}

TEST(CheckBoxCells, FollowTypeAndState) {
    // The row follows the type, with the third row for the indeterminate state of three-state
    // boxes alone. For an enabled box the column is 1 for checked plus 2 for pushed, so both give
    // 3, and the focus bit adds nothing. A disabled box uses column 2 when unchecked and is held
    // at 4 otherwise.
    struct Case {
        DWORD type;
        WORD state;
        bool enabled;
        int row, column;
    } cases[] = {
        {BS_CHECKBOX, BST_UNCHECKED, true, 0, 0},
        {BS_AUTOCHECKBOX, BST_CHECKED, true, 0, 1},
        {BS_AUTOCHECKBOX, BST_PUSHED, true, 0, 2},
        {BS_CHECKBOX, BST_CHECKED | BST_PUSHED | BST_FOCUS, true, 0, 3},
        {BS_CHECKBOX, BST_UNCHECKED, false, 0, 2},
        {BS_CHECKBOX, BST_CHECKED, false, 0, 4},
        {BS_CHECKBOX, BST_CHECKED | BST_PUSHED, false, 0, 4},  // would be column 6
        {BS_CHECKBOX, BST_PUSHED, false, 0, 4},
        {BS_RADIOBUTTON, BST_CHECKED, true, 1, 1},
        {BS_AUTORADIOBUTTON, BST_UNCHECKED, false, 1, 2},
        {BS_3STATE, BST_INDETERMINATE, true, 2, 1},
        {BS_AUTO3STATE, BST_INDETERMINATE | BST_PUSHED, true, 2, 3},
        {BS_AUTO3STATE, BST_CHECKED, true, 0, 1},
        {BS_CHECKBOX, BST_INDETERMINATE, true, 0, 1},  // not a three-state box
    };
    for (const Case& c : cases) {
        CheckCell cell = CheckBoxCell(c.type, c.state, c.enabled);
        EXPECT_EQ(cell.row, c.row) << c.type << " " << c.state << " " << c.enabled;
        EXPECT_EQ(cell.column, c.column) << c.type << " " << c.state << " " << c.enabled;
    }
}

class PaintingTest : public Dialog3dTest {
protected:
    void SetUp() override {
        Dialog3dTest::SetUp();
        holder_ = MakeHolder();
        ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
        // The template has no items; each test adds the controls it needs through Control.
        auto bytes = TemplateBuilder(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, "Paint",
                                     "", 200, 120)
                         .Bytes();
        dlg_ = CreateDialogIndirect(1, bytes, holder_, nullptr);
        MEROKDIALOGSETUP(dlg_);
        SubclassWith(dlg_, &MRK3DDLGPROC);
    }
    void TearDown() override {
        DestroyWindow(dlg_);
        // One test changes the system colours, and they must not reach the tests that follow.
        ResetSysColors();
        Dialog3dTest::TearDown();
    }
    HWND Control(const char* cls, const char* text, DWORD style, int cx, int cy) {
        HWND w = CreateWindow(cls, text, style | WS_CHILD | WS_VISIBLE, 10, 10, cx, cy, dlg_,
                              ChildId(300), 1, nullptr);
        // A window made by CreateWindow does not take over the dialog's font, so it is passed on
        // here; Normalised later finds it by asking the control.
        SendMessage(w, WM_SETFONT, SendMessage(dlg_, WM_GETFONT, 0, 0), 0);
        SubclassControl(w, kAllKinds);
        return w;
    }
    // Paints the button at its client size into a recording context. State and parts come from the
    // caller and not from the button, so a pushed or focused look needs no real input. Whether the
    // button is enabled is not an argument; tests set it on the window.
    std::vector<std::string> ButtonCalls(HWND button, WORD state, WORD parts) {
        RECT r;
        GetClientRect(button, &r);
        HDC hdc = gdi::CreateRecordingDC(r.right, r.bottom);
        PaintButton(button, hdc, state, parts);
        auto calls = Normalised(hdc, button);
        gdi::DeleteDC(hdc);
        return calls;
    }
    HWND holder_;
    HWND dlg_;
};

TEST_F(PaintingTest, TheCacheFollowsTheSystemColours) {
    // A reference, so that later reads see the renewed cache; the two handles below are copies,
    // kept to compare with.
    ColourCache& cache = Lib().drawing.cache;
    const gdi::HBRUSH face = cache.face_brush;
    const gdi::HBITMAP checks = CheckBoxes();
    ASSERT_TRUE(checks);
    EXPECT_EQ(CheckBoxes(), checks);           // made once
    EXPECT_TRUE(MEROKDIALOGSYSCOLORCHANGE());  // nothing changed: nothing is made again
    EXPECT_EQ(cache.face_brush, face);
    EXPECT_EQ(cache.check_boxes, checks);
    // Window, grey text and face change together, and the last two become equal on purpose to
    // bring the grey-text rule into play.
    const int indexes[] = {COLOR_WINDOW, COLOR_GRAYTEXT, COLOR_BTNFACE};
    const COLORREF colours[] = {0x00FF00, 0x808080, 0x808080};
    SetSysColors(3, indexes, colours);
    // The library renews its cache on this call; the bitmap is dropped now and built again by the
    // next CheckBoxes.
    EXPECT_TRUE(MEROKDIALOGSYSCOLORCHANGE());
    EXPECT_FALSE(cache.check_boxes);  // the old colours' bitmap is gone; the next is made when drawn
    EXPECT_EQ(cache.colours[kWindow], 0x00FF00u);
    EXPECT_EQ(cache.colours[kGreyText], 0xC0C0C0u);  // grey text equal to the face
    // The check-box bitmap took the new colours into its palette.
    HDC memory = gdi::CreateCompatibleDC(HDC{});
    // A bitmap's pixels can be read only through a device context it is selected into.
    gdi::HGDIOBJ old = gdi::SelectObject(memory, CheckBoxes());
    EXPECT_EQ(gdi::GetPixel(memory, 5, 5), 0x00FF00u);           // unchecked: window
    // Cells are 14 pixels apart, so column n starts at x = 14 * n: 14 + 5 = 19 lies in the checked
    // cell and 2 * 14 + 5 = 33 in the pushed one.
    EXPECT_EQ(gdi::GetPixel(memory, 14 + 5, 7), 0x000000u);      // the check: window text
    EXPECT_EQ(gdi::GetPixel(memory, 0, 0), 0x808080u);           // shadow
    EXPECT_EQ(gdi::GetPixel(memory, 2 * 14 + 5, 5), 0x808080u);  // pushed: the face
    // The former bitmap goes back in before the context is deleted, so that the cache's bitmap is
    // not left selected.
    gdi::SelectObject(memory, old);
    gdi::DeleteDC(memory);
}

TEST_F(PaintingTest, EdgeLinesAreOnePixelInsideTheRectangle) {
    HDC hdc = gdi::CreateRecordingDC(40, 40);
    EdgeLines(hdc, RECT{2, 3, 20, 30}, kShadow, kHighlight, kAllSides | kBottomShort);
    // Asks for two of the four sides, so the golden also shows that the other two are left out.
    SunkenBorder(hdc, RECT{5, 5, 15, 15}, kSideLeft | kSideBottom);
    ExpectGoldenCalls(Normalised(hdc), "edge_lines");
    gdi::DeleteDC(hdc);
}

TEST_F(PaintingTest, DialogFrames) {
    HDC hdc = gdi::CreateRecordingDC(300, 200);
    DrawDialogFrame(hdc, SIZE{300, 200}, WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    ExpectGoldenCalls(Normalised(hdc), "frame_caption");
    // Without this the second golden would also contain the calls of the first frame.
    gdi::ClearRecordedCalls(hdc);
    DrawDialogFrame(hdc, SIZE{300, 200}, WS_POPUP | WS_DLGFRAME | DS_MODALFRAME);
    ExpectGoldenCalls(Normalised(hdc), "frame_plain");
    gdi::DeleteDC(hdc);
}

TEST_F(PaintingTest, PushButtons) {
    HWND push = Control(kButtonClass, "&Push", BS_PUSHBUTTON, 60, 22);
    ExpectGoldenCalls(ButtonCalls(push, 0, kPartImage | kPartText), "push");
    ExpectGoldenCalls(
        ButtonCalls(push, BST_PUSHED | BST_FOCUS, kPartImage | kPartText | kPartFocus),
        "push_pushed_focus");
    HWND def = Control(kButtonClass, "OK", BS_DEFPUSHBUTTON, 60, 22);
    ExpectGoldenCalls(ButtonCalls(def, 0, kPartImage | kPartText), "push_default");
    // The same state and parts as in the call before, so the differences between the two goldens
    // come from the disabled window alone.
    EnableWindow(def, kFalse);
    ExpectGoldenCalls(ButtonCalls(def, 0, kPartImage | kPartText), "push_default_disabled");
}

TEST_F(PaintingTest, CheckBoxesAndRadioButtons) {
    HWND check = Control(kButtonClass, "&Check", BS_AUTOCHECKBOX, 80, 16);
    ExpectGoldenCalls(ButtonCalls(check, BST_CHECKED | BST_FOCUS,
                                  kPartErase | kPartImage | kPartText | kPartFocus),
                      "check_checked_focus");
    EnableWindow(check, kFalse);
    // Only the image part is asked for, which keeps erasing, text and focus out of the list.
    ExpectGoldenCalls(ButtonCalls(check, BST_CHECKED, kPartImage), "check_disabled_image");
    HWND radio = Control(kButtonClass, "Radio", BS_AUTORADIOBUTTON, 80, 16);
    ExpectGoldenCalls(ButtonCalls(radio, BST_CHECKED, kPartImage | kPartText), "radio_checked");
}

TEST_F(PaintingTest, GroupBoxes) {
    HWND group = Control(kButtonClass, "Group", BS_GROUPBOX, 120, 60);
    ExpectGoldenCalls(ButtonCalls(group, 0, kPartErase | kPartImage | kPartText), "group");
    // An empty caption is a case of its own, as there is no text for the frame to leave room for.
    HWND empty = Control(kButtonClass, "", BS_GROUPBOX, 120, 60);
    ExpectGoldenCalls(ButtonCalls(empty, 0, kPartImage), "group_empty");
}

TEST_F(PaintingTest, Statics) {
    // Frames and rectangles are given no text. The text cases cover a literal ampersand under
    // SS_NOPREFIX, a tab without word wrap, and an empty string.
    struct Case {
        DWORD style;
        const char* text;
        const char* golden;
    } cases[] = {
        {SS_BLACKFRAME, "", "static_black_frame"},
        {SS_GRAYRECT, "", "static_gray_rect"},
        {SS_WHITEFRAME, "", "static_white_frame"},
        {SS_CENTER | SS_NOPREFIX, "A & B", "static_text"},
        {SS_LEFTNOWORDWRAP, "Left\tTab", "static_nowrap"},
        {SS_LEFT, "", "static_empty"},
    };
    for (const Case& c : cases) {
        HWND s = Control(kStaticClass, c.text, c.style, 60, 20);
        HDC hdc = gdi::CreateRecordingDC(60, 20);
        PaintStatic(s, hdc);
        ExpectGoldenCalls(Normalised(hdc, s), c.golden);
        gdi::DeleteDC(hdc);
        DestroyWindow(s);
    }
}

TEST_F(PaintingTest, LongStaticTextsAreDrawnWhole) {
    // With its terminating null the first text takes exactly 512 bytes; the second is well past
    // that.
    for (std::size_t length : {511u, 600u}) {
        const std::string text(length, 'w');
        HWND s = Control(kStaticClass, text.c_str(), SS_LEFT, 60, 20);
        HDC hdc = gdi::CreateRecordingDC(60, 20);
        PaintStatic(s, hdc);
        auto calls = Normalised(hdc, s);
        // Looks for one call with the complete text and the full client rectangle, whatever calls
        // come before or after it; a shortened text would not match.
        EXPECT_NE(
            std::find(calls.begin(), calls.end(), "DrawText(\"" + text + "\",{0,0,60,20},0x150)"),
            calls.end())
            << length;
        gdi::DeleteDC(hdc);
        DestroyWindow(s);
    }
}

}  // namespace
}  // namespace merok::dialog3d::testing
