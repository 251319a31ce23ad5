/*
 * Tests the percentage and path-shortening functions on their own, then the progress dialog, the
 * new-disk prompt and the shared-file prompt on a headless desktop, and last the prompts' terminal
 * form. A prompt does not return until it is answered, so a test first queues steps with WhenIdle
 * and answers for message boxes, then calls the prompt and checks what the steps recorded.
 * Dialogs, copy list and the scratch buffer with the typed path are reached through the library's
 * shared state.
 */
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/progress.h"
#include "install/mcomstf/tests/mcomstf_fixture.h"
#include "mcomstf.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::mcomstf::testing {
namespace {

using namespace merok::user;
namespace gdi = merok::gdi;

TEST(Gauge, Percentages) {
    // An empty range gives 0 and values outside the range are held at 0 or 100. The range may run
    // downwards: from 100 to 0, the value 25 is 75 of 100 steps along, so 75. Fractions are
    // dropped, 333 of 1000 giving 33. The large cases need more than 32 bits, as 50000000 times
    // 100 is already 5000000000.
    struct Case {
        std::int32_t low, high, value;
        int percent;
    } cases[] = {
        {0, 0, 0, 0},
        {0, 0, 7, 0},
        {0, 1000, 500, 50},
        {0, 1000, 333, 33},
        {0, 1000, 1500, 100},
        {0, 1000, -5, 0},
        {100, 0, 25, 75},
        {100, 0, 200, 0},
        {0, 100000000, 50000000, 50},
        {0, 0x7FFFFFFF, 0x7FFFFFFF, 100},
        {-100, 100, 0, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GaugePercent(c.low, c.high, c.value), c.percent)
            << c.low << " " << c.high << " " << c.value;
}

TEST(Gauge, PathShortening) {
    const std::string path = "c:\\app\\samples\\reports\\data\\file.dat";
    // Widths as a proportional font has them: a full stop is narrower than the others.
    auto width = [](const std::string& t) {
        // Two units a character and one for a full stop: the whole path has 36 characters and one
        // stop, so 71.
        return 2 * t.size() - static_cast<std::size_t>(std::count(t.begin(), t.end(), '.'));
    };
    // Each room from 70 to 35 is one unit too small for the form before it. The full path is 71
    // wide; replacing "app" with "..." keeps 36 characters but makes it 68, which fits in 70. The
    // next forms are 52, 36 and 26 wide. With a room of 5 nothing fits, and the shortest form is
    // returned all the same.
    struct Case {
        std::size_t room;
        const char* shown;
    } cases[] = {
        {100, "c:\\app\\samples\\reports\\data\\file.dat"},
        {70, "c:\\...\\samples\\reports\\data\\file.dat"},
        {67, "c:\\...\\reports\\data\\file.dat"},
        {51, "c:\\...\\data\\file.dat"},
        {35, "c:\\...\\file.dat"},
        {5, "c:\\...\\file.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenPath(path, [&](const std::string& t) { return width(t) <= c.room; }),
                  c.shown)
            << c.room;
    // A test that refuses every text shows where shortening ends: the drive and the file name
    // stay, and a path with no directory between them comes back unchanged.
    auto never = [](const std::string&) { return false; };
    EXPECT_EQ(ShortenPath("c:\\file.dat", never), "c:\\file.dat");
    EXPECT_EQ(ShortenPath("file.dat", never), "file.dat");
    EXPECT_EQ(ShortenPath("c:\\a\\bb\\file", never), "c:\\...\\file");
}

class ProgressTest : public WindowedTest {
protected:
    static RECT Rect(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    // A step that presses a button of the dialog that is active when the step runs.
    void PressWhenIdle(int id) {
        // The command is posted, not sent, so the step is over before the dialog acts on the
        // button and perhaps closes.
        desktop().WhenIdle([id] {
            HWND dialog = GetActiveWindow();
            PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id),
                        CommandLParam(GetDlgItem(dialog, id), BN_CLICKED));
        });
    }
    // Hides the fixture's Text, which formats message strings, for all tests of this class.
    std::string Text(HWND dialog, int id) {
        char buf[256] = {};
        GetDlgItemText(dialog, id, buf, sizeof buf);
        return buf;
    }
};

TEST_F(ProgressTest, DialogWithItsGaugePlacedOverTheFrame) {
    // With a total of 1000, a progress of 250 is expected to show as 25 percent.
    Lib().copy_list.total_time = 1000;
    HWND dialog = CreateProgressDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Lib().progress.dialog, dialog);
    HWND gauge = GetDlgItem(dialog, kIdGaugePlace);
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge, Lib().progress.gauge);
    char name[32];
    GetClassName(gauge, name, sizeof name);
    EXPECT_STREQ(name, kGaugeClass);
    EXPECT_FALSE(IsWindowVisible(dialog)) << "shown by the engine unless silent";

    // Centred, two thirds of the free height down the frame.
    RECT frame = Rect(frame_), r = Rect(dialog);
    int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(r.left, frame.left + (400 - w) / 2);
    // For a dialog 150 high this would be 2 * 150 / 3 = 100 pixels below the frame's top.
    EXPECT_EQ(r.top, frame.top + 2 * (300 - h) / 3);

    // The gauge's range is the copy list's time.
    SetProgress(250);
    // The gauge keeps its percentage in the window's extra bytes at offset 4, where it can be read
    // without painting.
    EXPECT_EQ(GetWindowWord(gauge, 4), 25);
    SetProgress(5000);
    EXPECT_EQ(GetWindowWord(gauge, 4), 100);
    // Half way puts the end of the bar in the middle of the gauge, under the text, so both
    // background colours lie behind it.
    SetProgress(500);
    ShowWindow(dialog, SW_SHOW);
    // Painting is forced here because the pixels are read straight afterwards.
    UpdateWindow(dialog);
    UpdateWindow(gauge);
    // Bar on the left, white on the right; the text is exclusive-or'd over the middle.
    RECT client{};
    GetClientRect(gauge, &client);
    gdi::HDC hdc = GetDC(gauge);
    // Colour values hold blue in the high byte, so 0xFF0000 is blue and not red.
    EXPECT_EQ(gdi::GetPixel(hdc, 3, 2), 0xFF0000u);
    EXPECT_EQ(gdi::GetPixel(hdc, client.right - 3, 2), 0xFFFFFFu);
    // One pixel in the middle 40 columns that is neither bar nor background is enough to show that
    // the text was drawn; its exact shape depends on the font.
    bool inverted = false;
    for (int x = client.right / 2 - 20; x < client.right / 2 + 20; ++x)
        for (int y = 0; y < client.bottom; ++y) {
            COLORREF c = gdi::GetPixel(hdc, x, y);
            inverted = inverted || (c != 0xFF0000u && c != 0xFFFFFFu);
        }
    ReleaseDC(gauge, hdc);
    EXPECT_TRUE(inverted);

    // PROSETPOS: kept 5 pixels inside the frame, never left of or above it.
    CloseProgressDialog();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(Lib().progress.dialog);
    // The position is used by the next dialog that is created, so each check below creates one
    // after setting it.
    EXPECT_EQ(PROSETPOS(1000, 1000), 1000);
    r = Rect(CreateProgressDialog());
    // The frame covers 100 to 500 across and 50 to 350 down, which puts the dialog's right and
    // bottom edges at 495 and 345.
    EXPECT_EQ(r.right, frame.right - 5);
    EXPECT_EQ(r.bottom, frame.bottom - 5);
    PROSETPOS(-50, 60);
    r = Rect(CreateProgressDialog());
    EXPECT_EQ(r.left, frame.left) << "never left of the frame";
    // 60 lies below the frame's top of 50 and is kept, while the left edge was moved: each
    // direction is limited by itself.
    EXPECT_EQ(r.top, 60);
    PROSETPOS(-1, 0);
    r = Rect(CreateProgressDialog());
    EXPECT_EQ(r.top, frame.top);
}

TEST_F(ProgressTest, ShowsTheDiskAndTheShortenedPath) {
    ASSERT_EQ(Open(std::string(kMedia) + "[Files]\r\n" + Line("2", "file.dat")), 1);
    FileDescriptionEntry& e = *Lib().model.all_entries;
    // The destination is made long enough that the full path cannot fit the control, otherwise no
    // "..." would appear.
    ASSERT_TRUE(AddToCopyList(
        e, "d:\\src", "c:\\app\\samples\\reports\\data\\more\\deeper\\still\\deeper\\than\\that"));
    HWND dialog = CreateProgressDialog();
    ASSERT_TRUE(dialog);
    ShowFile(e);
    EXPECT_EQ(Text(dialog, kIdDiskText), "Disk 2");
    std::string shown = Text(dialog, kIdPathText);
    EXPECT_EQ(shown.substr(0, 7), "c:\\...\\") << shown;
    // The last nine characters are the backslash and the eight of the file name, which shortening
    // must leave whole.
    EXPECT_EQ(shown.substr(shown.size() - 9), "\\file.dat");
    // It fits the control.
    HWND control = GetDlgItem(dialog, kIdPathText);
    RECT r{};
    GetClientRect(control, &r);
    gdi::HDC hdc = GetDC(control);
    // The control's own font has to be selected first; a fresh device context would measure with
    // its default font and give another width.
    gdi::SelectObject(
        hdc, gdi::HFONT{static_cast<std::uint32_t>(SendMessage(control, WM_GETFONT, 0, 0))});
    EXPECT_LE(LOWORD(gdi::GetTextExtent(hdc, shown)), r.right);
    ReleaseDC(control, hdc);
}

TEST_F(ProgressTest, CancelAsksBeforeTheUserLeaves) {
    Lib().copy_list.total_time = 10;
    HWND dialog = CreateProgressDialog();
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    // The answers are used in order: No for the Cancel button, Yes for the Esc key further down.
    desktop().AnswerMessageBoxes({IDNO, IDYES});
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    desktop().Pump();
    EXPECT_TRUE(IsWindow(dialog)) << "No keeps the copy going";
    EXPECT_FALSE(Lib().engine.user_exit);
    ASSERT_EQ(desktop().MessageBoxesShown().size(), 1u);
    // The desktop records a box as its caption, a colon and its text.
    EXPECT_EQ(desktop().MessageBoxesShown()[0],
              "Merok Install Message: Install is not yet complete.\n\nIf you exit now, this "
              "software will not be correctly installed for use.\n\nExit Install?");
    // Esc goes through the dialog manager of the engine's message pump to Cancel.
    SetFocus(dialog);
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
    PumpMessages();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(Lib().progress.dialog);
    EXPECT_TRUE(Lib().engine.user_exit);
}

TEST_F(ProgressTest, DialogColours) {
    HWND dialog = CreateProgressDialog();
    ASSERT_TRUE(dialog);
    gdi::HDC hdc = GetDC(dialog);
    auto colour = [&](WORD kind) {
        // The answer to WM_CTLCOLOR is a brush handle. The high word of the last argument names
        // the kind of control; the control's own handle in the low word is left at 0.
        return static_cast<std::uint32_t>(
            SendMessage(dialog, WM_CTLCOLOR, static_cast<WPARAM>(hdc.value), MAKELONG(0, kind)));
    };
    for (WORD kind : {CTLCOLOR_MSGBOX, CTLCOLOR_EDIT, CTLCOLOR_LISTBOX})
        EXPECT_EQ(colour(kind), gdi::GetStockObject(gdi::WHITE_BRUSH).value) << kind;
    for (WORD kind : {CTLCOLOR_BTN, CTLCOLOR_DLG, CTLCOLOR_SCROLLBAR, CTLCOLOR_STATIC}) {
        // Set to opaque before each message, so that a transparent mode afterwards can only come
        // from the dialog's handler.
        gdi::SetBkMode(hdc, gdi::OPAQUE);
        EXPECT_EQ(colour(kind), gdi::GetStockObject(gdi::LTGRAY_BRUSH).value) << kind;
        EXPECT_EQ(gdi::GetBkMode(hdc), gdi::TRANSPARENT);
    }
    ReleaseDC(dialog, hdc);
}

TEST_F(ProgressTest, NewDiskPrompt) {
    ASSERT_EQ(Open(std::string(kMedia) + "[Files]\r\n" + Line("2", "a.txt")), 1);
    FileDescriptionEntry& e = *Lib().model.all_entries;
    ASSERT_TRUE(AddToCopyList(e, "d:\\Src", "d:\\dst"));
    // Takes away beeps from earlier steps, so the later check sees just the one from the prompt.
    TakeMessageBeeps();
    std::string edit, disk;
    // Both start as the opposite of what is expected, so a step that never ran fails the test.
    bool ok_enabled = false, ok_after_clearing = true;
    RECT placed{};
    desktop().WhenIdle([&] {
        HWND dialog = GetActiveWindow();
        edit = Text(dialog, kIdSourceEdit);
        disk = Text(dialog, kIdNewDiskText);
        ok_enabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        placed = Rect(dialog);
        InjectKey(VK_DELETE, true);  // the text is selected: it goes
        InjectKey(VK_DELETE, false);
    });
    // A separate step, so that the dialog has handled the Delete key before the OK button is
    // looked at.
    desktop().WhenIdle([&] {
        ok_after_clearing = IsWindowEnabled(GetDlgItem(GetActiveWindow(), IDOK));
        desktop().Type("E:\\NEW");
        desktop().Key(VK_RETURN);
    });
    EXPECT_EQ(AskForDisk(e), PromptAnswer::kOk);
    EXPECT_EQ(edit, "D:\\SRC");
    EXPECT_EQ(disk, "Disk 2");
    EXPECT_TRUE(ok_enabled);
    EXPECT_FALSE(ok_after_clearing) << "OK needs a text";
    // The edit field shows the path in capitals, but the answer is stored in small letters:
    // "E:\NEW" becomes "e:\new".
    EXPECT_STREQ(Lib().scratch.data(), "e:\\new");
    EXPECT_EQ(TakeMessageBeeps(), std::vector<UINT>{MB_ICONHAND});
    RECT frame = Rect(frame_);
    int w = placed.right - placed.left, h = placed.bottom - placed.top;
    EXPECT_EQ(placed.left, frame.left + (400 - w) / 2);
    // A third of the free height here, where the progress dialog is placed two thirds down.
    EXPECT_EQ(placed.top, frame.top + (300 - h) / 3);

    // Cancel asks; No returns to the prompt, Yes leaves.
    desktop().AnswerMessageBoxes({IDNO, IDYES});
    PressWhenIdle(IDCANCEL);
    PressWhenIdle(IDCANCEL);
    EXPECT_EQ(AskForDisk(e), PromptAnswer::kExit);
    EXPECT_EQ(desktop().MessageBoxesShown().size(), 2u);
}

std::string AnsiUpperName(std::string name) {
    // The cast to unsigned char is required: toupper is undefined for negative values other than
    // EOF, which a signed char above 127 would give.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The new-disk prompt's one-line labels are wide enough for their text in the dialog's font.
TEST_F(ProgressTest, NewDiskLabelsFit) {
    ASSERT_EQ(Open(std::string(kMedia) + "[Files]\r\n" + Line("2", "a.txt")), 1);
    FileDescriptionEntry& e = *Lib().model.all_entries;
    ASSERT_TRUE(AddToCopyList(e, "d:\\src", "d:\\dst"));
    std::vector<std::string> cut;
    int labels = 0;
    desktop().WhenIdle([&] {
        HWND dialog = GetActiveWindow();
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[32] = {}, text[128] = {};
            GetClassName(c, cls, sizeof cls);
            GetWindowText(c, text, sizeof text);
            std::string label(text);
            // An ampersand marks the access key and is not drawn, so it must not add to the
            // measured width.
            label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
            if (AnsiUpperName(cls) != "STATIC" || label.empty()) continue;
            ++labels;
            RECT r{};
            GetClientRect(c, &r);
            gdi::HDC hdc = GetDC(c);
            const auto font =
                gdi::HFONT{static_cast<std::uint32_t>(SendMessage(c, WM_GETFONT, 0, 0))};
            // The previous font is remembered and selected again before the device context is
            // released; without a font of its own the control is measured with the default one.
            const gdi::HGDIOBJ old = font ? gdi::SelectObject(hdc, font) : gdi::HGDIOBJ{};
            if (LOWORD(gdi::GetTextExtent(hdc, label)) > r.right - r.left) cut.push_back(label);
            if (font) gdi::SelectObject(hdc, old);
            ReleaseDC(c, hdc);
        }
    });
    PressWhenIdle(IDOK);
    EXPECT_EQ(AskForDisk(e), PromptAnswer::kOk);
    // Without this count the test would also pass if the walk found no labels at all.
    EXPECT_EQ(labels, 4);
    EXPECT_EQ(cut, std::vector<std::string>{});
}

// Where no screen shows dialogs the prompts ask at the terminal, and with nobody there they
// write the question and answer Exit Install.
TEST_F(ProgressTest, PromptsWithoutAScreen) {
    ASSERT_EQ(Open(std::string(kMedia) + "[Files]\r\n" + Line("2", "a.txt")), 1);
    FileDescriptionEntry& e = *Lib().model.all_entries;
    ASSERT_TRUE(AddToCopyList(e, "d:\\src", "d:\\dst"));
    struct Streams {
        // The typed text is written to a temporary file and rewound, so the prompt reads it from
        // the start and then meets the end of input.
        explicit Streams(const std::string& typed) : in(std::tmpfile()), out(std::tmpfile()) {
            std::fputs(typed.c_str(), in);
            std::rewind(in);
        }
        ~Streams() {
            std::fclose(in);
            std::fclose(out);
        }
        std::string Written() const {
            // Rewinding on each call lets a test ask for the output more than once, as the failure
            // messages do.
            std::rewind(out);
            std::string text;
            for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
            return text;
        }
        std::FILE* in;
        std::FILE* out;
    };
    {
        Streams t("E:\\DISK2\n");
        EXPECT_EQ(AskForDiskAtTerminal(e, t.in, t.out, true), PromptAnswer::kOk);
        EXPECT_STREQ(Lib().scratch.data(), "e:\\disk2");
        EXPECT_NE(t.Written().find("Insert Disk: Disk 2\n"), std::string::npos) << t.Written();
        EXPECT_NE(t.Written().find("Source Path [D:\\SRC]"), std::string::npos) << t.Written();
    }
    {
        Streams t("\n");  // an empty line keeps the source path
        EXPECT_EQ(AskForDiskAtTerminal(e, t.in, t.out, true), PromptAnswer::kOk);
        EXPECT_STREQ(Lib().scratch.data(), "d:\\src");
    }
    // The input is empty both times; the flag tells whether somebody is there to answer. Either
    // way the question is written before the prompt gives up.
    for (bool person : {true, false}) {
        Streams t("");  // the end of input, or nobody at all
        EXPECT_EQ(AskForDiskAtTerminal(e, t.in, t.out, person), PromptAnswer::kExit);
        EXPECT_NE(t.Written().find("Insert Disk: Disk 2"), std::string::npos);
        Streams u("");
        EXPECT_EQ(AskAboutSharedFileAtTerminal("c:\\x.dll", u.in, u.out, person),
                  PromptAnswer::kExit);
        EXPECT_NE(u.Written().find("c:\\x.dll\nThis file is in use"), std::string::npos);
    }
    // An empty line or "o" means OK, and "x" means exit even after a blank.
    for (const auto& [typed, answer] :
         {std::pair{"\n", PromptAnswer::kOk}, {"o\n", PromptAnswer::kOk}, {" x\n", PromptAnswer::kExit}}) {
        Streams t(typed);
        EXPECT_EQ(AskAboutSharedFileAtTerminal("c:\\x.dll", t.in, t.out, true), answer) << typed;
    }
    // Through the prompts themselves: no provider, and standard input at its end.
    SetMessageBoxProvider({});
    std::FILE* empty = std::tmpfile();
    // Standard input belongs to the whole process, so it is kept here and put back after the two
    // prompts, before the empty file is closed.
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(::fileno(empty), STDIN_FILENO);
    EXPECT_EQ(AskForDisk(e), PromptAnswer::kExit);
    EXPECT_EQ(AskAboutSharedFile("c:\\x.dll"), PromptAnswer::kExit);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    std::fclose(empty);
}

TEST_F(ProgressTest, SharedFilePrompt) {
    std::string shown;
    // Queued before the OK press, because the text can be read only while the dialog is still
    // open.
    desktop().WhenIdle([&] { shown = Text(GetActiveWindow(), kIdPathText); });
    PressWhenIdle(IDOK);
    EXPECT_EQ(AskAboutSharedFile("c:\\windows\\system\\ctl3d.dll"), PromptAnswer::kOk);
    EXPECT_EQ(shown, "c:\\windows\\system\\ctl3d.dll");
    // Cancel in this prompt also asks whether to leave; the Yes queued here turns it into an exit.
    desktop().AnswerMessageBoxes({IDYES});
    PressWhenIdle(IDCANCEL);
    EXPECT_EQ(AskAboutSharedFile("c:\\x.dll"), PromptAnswer::kExit);
}

}  // namespace
}  // namespace merok::mcomstf::testing
