// Message boxes as real dialogs: the box is a modal dialog of the owner with the style's
// buttons, answered by a press on one.
#include <gtest/gtest.h>

#include "platform/user/dialog.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/message_box_dialog.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/tests/control_fixture.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

using MessageBoxDialog = ControlTest;

TEST_F(MessageBoxDialog, AnswersThroughADialogOfTheOwner) {
    desktop_.ShowMessageBoxesAsDialogs(true);
    // The answer is set up beforehand, because MessageBox does not return until the box has been
    // answered.
    desktop_.AnswerMessageBoxes({IDNO});
    int idle = 0;
    // Counts the idle notices a modal dialog sends to its owner, and returns nullopt so that the
    // messages still get their usual handling.
    log().SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_ENTERIDLE && wParam == static_cast<WPARAM>(MSGF_DIALOGBOX)) ++idle;
        return std::nullopt;
    });
    EXPECT_EQ(MessageBox(HwndImage(holder_), "Save changes?", "Editor", MB_YESNOCANCEL), IDNO);
    EXPECT_GT(idle, 0);  // the owner waited on a modal dialog
    // A modal dialog disables its owner while it is up, so this shows that the owner was enabled
    // again at the end.
    EXPECT_TRUE(IsWindowEnabled(holder_));
    EXPECT_EQ(desktop_.MessageBoxesShown(), std::vector<std::string>{"Editor: Save changes?"});
    // The handler refers to the local idle and must be removed before that goes out of scope.
    log().SetHandler(nullptr);
}

TEST_F(MessageBoxDialog, ButtonsAndEscape) {
    // Esc answers Cancel, or OK on a box with OK alone; a box without either ignores it.
    struct Case {
        std::uint16_t style;
        int want;
    };
    const Case cases[] = {{MB_OKCANCEL, IDCANCEL}, {MB_OK, IDOK}, {MB_RETRYCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        // The step runs inside the box's own loop, when the box is the active window. Posting the
        // command, which is what Esc amounts to in a dialog, lets the step return before the box
        // closes.
        desktop_.WhenIdle([] {
            HWND box = GetActiveWindow();
            PostMessage(box, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(DialogMessageBox(holder_, "Text", "Caption", c.style), c.want) << c.style;
    }
    desktop_.WhenIdle([] {
        HWND box = GetActiveWindow();
        // The low word is the id of the default button, here No through MB_DEFBUTTON2; the high
        // word says that there is one.
        EXPECT_EQ(SendMessage(box, DM_GETDEFID, 0, 0), MAKELONG(IDNO, DC_HASDEFID));
        PostMessage(box, WM_COMMAND, IDCANCEL, 0);  // no Cancel: nothing
        // Posted after the ignored Cancel, so an answer of IDYES shows that the first command did
        // not end the box.
        PostMessage(box, WM_COMMAND, IDYES, 0);
    });
    EXPECT_EQ(DialogMessageBox(holder_, "Text", "Caption", MB_YESNO | MB_DEFBUTTON2), IDYES);
}

TEST_F(MessageBoxDialog, TheDefaultButtonTheStyleNamesHasTheFocusAndEnterAnswersIt) {
    const std::uint16_t types[] = {MB_OK,    MB_OKCANCEL,   MB_ABORTRETRYIGNORE,
                                   MB_YESNO, MB_YESNOCANCEL, MB_RETRYCANCEL};
    // Indexed by the button's place in the box. No type has more than three buttons, so i stays
    // within the array. For MB_YESNOCANCEL, i = 1 adds MB_DEFBUTTON2 and the wanted answer is
    // IDNO.
    const std::uint16_t defaults[] = {0, MB_DEFBUTTON2, MB_DEFBUTTON3};
    for (std::uint16_t type : types) {
        std::vector<MessageBoxButton> buttons = MessageBoxButtons(type);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const std::uint16_t style = type | defaults[i];
            const int want = buttons[i].id;
            // Capturing by reference works because the step runs during the DialogMessageBox call
            // below, while want and style still exist.
            desktop_.WhenIdle([&] {
                HWND box = GetActiveWindow();
                EXPECT_EQ(GetFocus(), GetDlgItem(box, want)) << style;
                EXPECT_EQ(SendMessage(box, DM_GETDEFID, 0, 0), MAKELONG(want, DC_HASDEFID))
                    << style;
                desktop_.Key(VK_RETURN);
            });
            EXPECT_EQ(DialogMessageBox(holder_, "Replace the existing file?", "Copy", style), want)
                << style;
        }
    }
}

TEST_F(MessageBoxDialog, ButtonsAnswerTheirMnemonics) {
    struct Case {
        std::uint16_t style;
        UINT key;
        int want;
    };
    const Case cases[] = {{MB_ABORTRETRYIGNORE, 'R', IDRETRY}, {MB_ABORTRETRYIGNORE, 'A', IDABORT},
                          {MB_ABORTRETRYIGNORE, 'I', IDIGNORE}, {MB_YESNO, 'N', IDNO},
                          {MB_YESNOCANCEL, 'Y', IDYES},        {MB_RETRYCANCEL, 'R', IDRETRY}};
    for (const Case& c : cases) {
        desktop_.WhenIdle([&] {
            char label[16];
            GetDlgItemText(GetActiveWindow(), c.want, label, sizeof label);
            // The ampersand in front makes the label's first letter the mnemonic, which is the key
            // each case presses.
            EXPECT_EQ(label[0], '&') << label;
            // The letter goes in without Alt: a button has the focus, and it does not take
            // characters for itself.
            desktop_.Key(c.key);
        });
        EXPECT_EQ(DialogMessageBox(holder_, "Disk error.", "Copy", c.style), c.want) << c.key;
    }
}

TEST_F(MessageBoxDialog, TheStylesIconStandsLeftOfTheText) {
    struct Case {
        std::uint16_t style;
        WORD icon;
    };
    const Case cases[] = {{MB_ICONHAND, IDI_HAND},
                          {MB_ICONQUESTION, IDI_QUESTION},
                          {MB_ICONEXCLAMATION, IDI_EXCLAMATION},
                          {MB_ICONASTERISK, IDI_ASTERISK},
                          {0, 0}};
    for (const Case& c : cases) {
        desktop_.WhenIdle([&] {
            HWND box = GetActiveWindow();
            // The text has the id 0xFFFF and the icon 0xFFFE, and the latter exists only when the
            // style names an icon.
            HWND text = GetDlgItem(box, 0xFFFF);
            HWND icon_static = GetDlgItem(box, 0xFFFE);
            if (!c.icon) {
                EXPECT_FALSE(icon_static);
            } else {
                ASSERT_TRUE(icon_static);
                HICON icon = LoadIcon(0, c.icon);
                EXPECT_EQ(SendMessage(icon_static, STM_GETICON, 0, 0),
                          static_cast<LRESULT>(icon.value));
                // As large as the icon, and painted with its opaque pixels.
                RECT r, t;
                GetWindowRect(icon_static, &r);
                GetWindowRect(text, &t);
                const IconImage* image = GetIconImage(icon);
                EXPECT_EQ(r.right - r.left, image->width);
                EXPECT_EQ(r.bottom - r.top, image->height);
                EXPECT_GE(t.left, r.right);
                gdi::Raster shown = WindowImage(icon_static);
                int opaque = 0, matching = 0;
                for (int y = 0; y < image->height; ++y)
                    for (int x = 0; x < image->width; ++x) {
                        // The masks and colours are stored row by row: in an image 32 wide, x = 3
                        // and y = 2 is entry 67.
                        auto at = static_cast<std::size_t>(y * image->width + x);
                        // A set mask entry is a transparent pixel, where the box's background
                        // shows through, so it has no colour to compare.
                        if (image->and_mask[at]) continue;
                        ++opaque;
                        if (shown.At(x, y) == gdi::PixelFromColor(image->colours[at])) ++matching;
                    }
                // Without this, an image with no opaque pixels would pass the next check as 0
                // equal to 0.
                EXPECT_GT(opaque, 0);
                EXPECT_EQ(matching, opaque);
            }
            PostMessage(box, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(DialogMessageBox(holder_, "Text", "Caption", c.style | MB_OK), IDOK);
    }
}

TEST_F(MessageBoxDialog, ALongTextWrapsWithinTheScreen) {
    std::string text;
    // Ten words of 6 characters and thirty of 7, trailing spaces counted, make 270, far too long
    // for one line.
    for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " ";
    desktop_.WhenIdle([&] {
        HWND box = GetActiveWindow();
        RECT r, t;
        GetWindowRect(box, &r);
        // A client rectangle starts at 0, so right and bottom are the width and height of the
        // text.
        GetClientRect(GetDlgItem(box, 0xFFFF), &t);
        const int screen = GetSystemMetrics(SM_CXSCREEN);
        // On a screen 640 wide the limit is 400 + 16 = 416.
        EXPECT_LE(t.right, screen * 5 / 8 + 16);
        EXPECT_LE(r.right - r.left, screen);
        // The lines the text breaks into all fit in the static.
        const int line = HIWORD(static_cast<std::uint64_t>(GetDialogBaseUnits()));
        EXPECT_GE(t.bottom, 3 * line);
        PostMessage(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(DialogMessageBox(holder_, text, "Caption", MB_OK), IDOK);
}

}  // namespace
}  // namespace merok::user
