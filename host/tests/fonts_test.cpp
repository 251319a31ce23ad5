/*
 * Exercises the font services end to end on a headless screen and on registered printers. A font
 * list turns face names into positions, an id packs such a position with size and styles, and a
 * device bound to a context and a list turns the id into a GDI font. Ids mean something only
 * together with their list, so storage goes through face names and changes to a list must keep
 * existing positions. The dialog cases replace the common font dialog with a scripted one. Most
 * cases share a fixture that also checks that no GDI objects are left behind.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/tests/container_fixture.h"
#include "host/tests/scripted_font_dialog.h"
#include "merok/bytes.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/user/window.h"
#include "qrlhost/fonts.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace {

using namespace merok::gdi;
using merok::gdi::testing::Canvas;
using merok::gdi::testing::LiveObjects;
using merok::host::testing::ScriptedFontDialog;

// Packs an id as the services do: face index from bit 16, size in bits 8 to 15, styles in the low
// byte. Id(3, 12, 3) is 0x00030C03. Nothing is masked here, so a size above 255 would spill into
// the face index.
constexpr std::uint32_t Id(std::uint32_t index, std::uint32_t size, std::uint32_t styles) {
    return (index << 16) | (size << 8) | styles;
}

// A font list made from the screen's faces, and a device bound to a canvas with it.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        // The baseline is taken before the canvas exists, so TearDown can compare only after the
        // canvas is gone again.
        before_ = LiveObjects();
        canvas_ = std::make_unique<Canvas>(40, 20);
        list_ = _QLFONTCREATELIST(nullptr, canvas_->dc());
        ASSERT_NE(list_, nullptr);
        DEVICESETCONTEXT(&device_, list_, canvas_->dc());
    }
    void TearDown() override {
        // The device points at both the list and the canvas's context, so it is unbound before
        // either goes. The loading case ends with a font still loaded, and the object count below
        // holds only if this call releases it.
        DEVICESETCONTEXT(&device_, nullptr, HDC{});
        EXPECT_EQ(_QLFONTDESTROYLIST(list_), 0);
        canvas_.reset();
        EXPECT_EQ(LiveObjects(), before_);
    }
    // Ignores the status: an index that names no face yields an empty string. Id 0 must not be
    // passed, because that call answers -1 and nothing here shows that it fills the buffer.
    std::string Face(std::uint32_t font_id) {
        char name[kFontFaceNameSize];
        _QLFONTGETFACENAME(font_id, list_, name);
        return name;
    }
    // Positions count from 1; 0 means that the list has no such face.
    std::int16_t Index(const char* face) { return _QLFONTLISTGETFACEINDEX(list_, face); }

    Device device_;
    FontList* list_ = nullptr;
    std::unique_ptr<Canvas> canvas_;

private:
    std::array<std::size_t, 7> before_;
};

TEST_F(FontTest, TheListHoldsTheScreensFacesInOrderWithTheirTypes) {
    // Later cases rely on these nine faces: the first face they add gets index 10.
    EXPECT_EQ(UtilListCount(list_->faces), 9u);
    EXPECT_EQ(Index("Arial"), 1);
    EXPECT_EQ(Index("MS Sans Serif"), 5);
    EXPECT_EQ(Index("arial"), 0);  // names match exactly
    const FontFace* arial = static_cast<FontFace*>(UtilListFirst(list_->faces));
    EXPECT_EQ(arial->raster, 0);
    EXPECT_EQ(arial->present, 1);
    const std::uint32_t sans = Id(5, 8, 0);
    EXPECT_TRUE(QLFONTISSUPPORTED(&device_, sans));
    EXPECT_EQ(Face(sans), "MS Sans Serif");
}

TEST_F(FontTest, FontIdsPackStylesSizeAndFace) {
    EXPECT_EQ(_QLFONTCREATE(list_, "Times New Roman", 12, kFontBold | kFontItalic), Id(3, 12, 3));
    // The size field has eight bits. Creating an id refuses 256 outright, whereas adding a face
    // and setting a size keep the low byte of an oversized value.
    EXPECT_EQ(_QLFONTCREATE(list_, "Times New Roman", 256, 0), 0u);
    EXPECT_EQ(_QLFONTCREATE(list_, "Times New Roman", 0, 0), 0u);
    // An unknown face falls back to the first one, Arial at index 1, and the list does not grow.
    EXPECT_EQ(_QLFONTCREATE(list_, "Unknown Face", 12, 0), Id(1, 12, 0));
    EXPECT_EQ(_QLFONTCREATE(nullptr, "Arial", 12, 0), 0u);
    EXPECT_EQ(QLFONTCREATE(nullptr, "Arial", 12, 0), 0u);
    // All six style bits are set, so clearing one at a time shows that each test reads its own bit
    // and no other.
    const std::uint32_t id = Id(2, 10, 0x3F);
    const std::pair<std::uint8_t (*)(std::uint32_t), std::uint32_t> bits[] = {
        {QLFONTISBOLD, 0x01},      {QLFONTISITALIC, 0x02}, {QLFONTISUNDERLINE, 0x04},
        {QLFONTISSTRIKEOUT, 0x08}, {QLFONTISRASTER, 0x10}, {QLFONTISDEVICE, 0x20}};
    for (const auto& [test, bit] : bits) {
        EXPECT_EQ(test(id), 1) << bit;
        EXPECT_EQ(test(id & ~bit), 0) << bit;
        EXPECT_EQ(test(0), 0);
    }
    EXPECT_EQ(QLFONTGETSIZE(id), 10);
    EXPECT_EQ(QLFONTGETSIZE(0), 0);
    // 0x118 is cut to its low byte, 0x18 or 24 points, while face and styles stay as they were.
    EXPECT_EQ(QLFONTSETSIZE(id, 0x118), Id(2, 0x18, 0x3F));
    // A size of zero turns the whole id into 0, the value for no font.
    EXPECT_EQ(QLFONTSETSIZE(id, 0), 0u);
    EXPECT_EQ(QLFONTSETSIZE(0, 12), 0u);
}

TEST_F(FontTest, AddingAppendsUnknownFacesOnceAndCutsLongNames) {
    // The size 0x10C keeps only its low byte, 0x0C, so the id says 12 points.
    const std::uint32_t added = _QLFONTADD(list_, "Wingdings", 0x10C, kFontBold);
    EXPECT_EQ(added, Id(10, 0x0C, kFontBold));
    // The face is found again at index 10; size and styles come from this call, not from the first
    // one.
    EXPECT_EQ(_QLFONTADD(list_, "Wingdings", 9, 0), Id(10, 9, 0));
    EXPECT_FALSE(QLFONTISSUPPORTED(&device_, added));  // known by name only
    const std::string long_name(40, 'L');
    // Names hold at most 32 characters, so the last eight of the 40 are dropped.
    const std::uint32_t cut = _QLFONTADD(list_, long_name.c_str(), 8, 0);
    EXPECT_EQ(cut >> 16, 11u);
    EXPECT_EQ(Face(cut), std::string(32, 'L'));
    // The full name must match the entry stored under the cut one. If the search compared all 40
    // characters, every call would append another entry.
    EXPECT_EQ(_QLFONTADD(list_, long_name.c_str(), 8, 0), cut);
    // A null list answers -1, unlike the 0 for a name that is not found.
    EXPECT_EQ(QLFONTLISTGETFACEINDEX(nullptr, "Arial"), -1);
    EXPECT_EQ(_QLFONTADD(nullptr, "Arial", 8, 0), 0u);
}

TEST_F(FontTest, IndexesThatNameNoFaceAreNoFace) {
    const std::uint32_t stray = Id(99, 10, 0);
    // Filled beforehand, so the empty string below proves that the call wrote to the buffer.
    char name[kFontFaceNameSize] = "x";
    EXPECT_EQ(_QLFONTGETFACENAME(stray, list_, name), 0);
    EXPECT_STREQ(name, "");
    // Id 0 is an error, while an index past the end of the list answers 0 with an empty name.
    EXPECT_EQ(_QLFONTGETFACENAME(0, list_, name), -1);
    EXPECT_FALSE(QLFONTISSUPPORTED(&device_, stray));
    EXPECT_FALSE(QLFONTCONFIGURE(&device_, stray));
    EXPECT_EQ(QLFONTLOAD(stray, &device_), -1);
    EXPECT_EQ(QLFONTGETPRINTERDIM(stray, &device_, nullptr, nullptr), -1);
}

TEST_F(FontTest, ReenumeratingKeepsIndexesAndClearsWhatADeviceLacks) {
    RegisterPrinterDriver({"FONTPRN", 2400, 3300, 300, 300, {"Courier", "Line Printer"}});
    const HDC printer = CreateIC("FONTPRN", nullptr, nullptr, nullptr);
    // Given an existing list, the call updates it in place and returns the same pointer, so the
    // device stays bound to it.
    ASSERT_EQ(_QLFONTCREATELIST(list_, printer), list_);
    // Courier is already listed at 4, so only Line Printer is appended, as the tenth face.
    EXPECT_EQ(Index("Line Printer"), 10);
    EXPECT_EQ(Index("MS Sans Serif"), 5);
    // The printer lacks this face, so it loses its support mark but keeps position 5. Removing the
    // entry would shift later faces and make ids already handed out name the wrong ones.
    EXPECT_FALSE(QLFONTISSUPPORTED(&device_, Id(5, 10, 0)));
    EXPECT_TRUE(QLFONTISSUPPORTED(&device_, Id(4, 10, 0)));  // Courier, a printer face now
    const FontFace* line = static_cast<FontFace*>(list_->faces->last->element);
    EXPECT_EQ(line->device, 1);
    EXPECT_EQ(line->raster, 0);
    // No context to enumerate with: nothing changes.
    EXPECT_EQ(_QLFONTCREATELIST(list_, HDC{}), nullptr);
    DeleteDC(printer);
    UnregisterPrinterDriver("FONTPRN");
}

TEST_F(FontTest, AFailedEnumerationKeepsTheCallersListAndEndsOnlyAListMadeForIt) {
    // Every allocation fails: the first new face cannot be stored.
    _QLFONTADD(list_, "Kept", 8, 0);
    RegisterPrinterDriver({"FAILPRN", 100, 100, 300, 300, {"Brand New Face"}});
    const HDC printer = CreateIC("FAILPRN", nullptr, nullptr, nullptr);
    // Fails from the very next allocation on, for up to 1000 of them; the pair -1, 0 switches this
    // off again.
    QLMEMFORCEALLOCFAIL(0, 1000);
    EXPECT_EQ(_QLFONTCREATELIST(list_, printer), nullptr);
    QLMEMFORCEALLOCFAIL(-1, 0);
    EXPECT_EQ(Index("Kept"), 10);  // the list lives on
    const std::uint32_t allocs = QLMEMQUERYTOTALALLOCS();
    QLMEMFORCEALLOCFAIL(4, 1000);  // the list is made, then a face fails
    EXPECT_EQ(_QLFONTCREATELIST(nullptr, printer), nullptr);
    QLMEMFORCEALLOCFAIL(-1, 0);
    EXPECT_GE(QLMEMQUERYTOTALALLOCS(), allocs);
    DeleteDC(printer);
    UnregisterPrinterDriver("FAILPRN");
    // The device form keeps its list as well.
    EXPECT_EQ(QLFONTCREATELIST(&device_), 0);
    EXPECT_EQ(device_.font_list, list_);
}

TEST_F(FontTest, LogicalFontsFollowSizeResolutionAndScale) {
    // The expected height is size x scale x 96 / 72, rounded and negated. A negative lfHeight asks
    // GDI for a character height, a positive one for a cell height. For 72 points that is exactly
    // 96 pixels.
    const std::tuple<std::uint32_t, double, int, int> cases[] = {
        {Id(1, 10, 0), 1.0, -13, FW_NORMAL},     // 10 x 96 / 72 = 13.33
        {Id(1, 10, 1), 2.0, -27, FW_BOLD},       // 26.67
        {Id(1, 1, 0), 0.1, -1, FW_NORMAL},       // 0.13: never below one pixel
        {Id(3, 72, 0x0E), 1.0, -96, FW_NORMAL},  // italic, underline, strike-out
    };
    for (const auto& [id, scale, height, weight] : cases) {
        const HFONT font = QLFONTCONFIGUREWITHSCALE(&device_, id, scale);
        ASSERT_TRUE(font);
        LOGFONT lf;
        GetObject(font, &lf);
        EXPECT_EQ(lf.lfHeight, height) << std::hex << id;
        EXPECT_EQ(lf.lfWeight, weight);
        EXPECT_EQ(lf.lfItalic, (id & kFontItalic) ? 1 : 0);
        EXPECT_EQ(lf.lfUnderline, (id & kFontUnderline) ? 1 : 0);
        EXPECT_EQ(lf.lfStrikeOut, (id & kFontStrikeOut) ? 1 : 0);
        // A zero width leaves it to GDI to choose the width that suits the height.
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_STREQ(lf.lfFaceName, Face(id).c_str());
        DeleteObject(font);
    }
    // Width 7 and height 15 reach the logical font unchanged: no device takes part, so there is no
    // scaling and no change of sign.
    const HFONT direct = QLFONTCONFIGUREDIRECT("Courier New", 7, 15, kFontUnderline, 1);
    LOGFONT lf;
    GetObject(direct, &lf);
    EXPECT_EQ(lf.lfHeight, 15);
    EXPECT_EQ(lf.lfWidth, 7);
    EXPECT_EQ(lf.lfUnderline, 1);
    DeleteObject(direct);
    EXPECT_FALSE(QLFONTCONFIGUREDIRECT(nullptr, 0, 0, 0, 0));
}

TEST_F(FontTest, LoadingMakesAFontOnlyWhenTheEffectiveSizeChanges) {
    // Counted before the first load, so the checks below see just the fonts that loading creates
    // and deletes.
    const std::size_t fonts = LiveHandleCount(HandleKind::kFont);
    const std::uint32_t id = Id(1, 10, 0);
    const HGDIOBJ own = GetCurrentObject(canvas_->dc(), OBJ_FONT);
    EXPECT_EQ(QLFONTLOAD(id, &device_), 0);
    EXPECT_EQ(QLFONTLOAD(id, &device_), 0);
    EXPECT_EQ(LiveHandleCount(HandleKind::kFont), fonts + 1);
    // The first load remembers the font that the context came with, because releasing has to
    // select it again.
    EXPECT_EQ(device_.initial_font, HFONT{own.value});
    // Tells whether a load would have to make a font, not whether the font is loaded: false just
    // after loading this id, true below once a reload is forced.
    EXPECT_FALSE(QLFONTISLOAD(&device_, id));
    const HFONT first = device_.font;
    EXPECT_EQ(QLFONTLOADWITHSCALE(id, &device_, 1.04), 0);  // 10.4 rounds to 10: the same
    EXPECT_EQ(device_.font, first);
    // 10 points at scale 2 have an effective size of 20, which differs from the loaded 10, so a
    // new font is made.
    EXPECT_EQ(QLFONTLOADWITHSCALE(id, &device_, 2.0), 0);
    EXPECT_NE(device_.font, first);
    EXPECT_EQ(LiveHandleCount(HandleKind::kFont), fonts + 1);  // the displaced one went
    // Makes the next load build a font even though 10 x 2 is still the loaded size of 20. That
    // load clears the flag.
    QLFONTFORCELOAD(&device_);
    EXPECT_TRUE(QLFONTISLOAD(&device_, Id(1, 20, 0)));
    const HFONT scaled = device_.font;
    EXPECT_EQ(QLFONTLOADWITHSCALE(id, &device_, 2.0), 0);
    EXPECT_NE(device_.font, scaled);
    EXPECT_EQ(device_.force_load, 0);
    EXPECT_EQ(QLFONTGETCURRENTSYSFONT(&device_), device_.font);
    EXPECT_EQ(QLFONTLOAD(0, &device_), 0);  // release: the context's font is back
    EXPECT_EQ(GetCurrentObject(canvas_->dc(), OBJ_FONT), own);
    EXPECT_EQ(device_.current_font_id, 0xFFFFFFFFu);
    EXPECT_EQ(LiveHandleCount(HandleKind::kFont), fonts);
    Device no_list;
    EXPECT_EQ(QLFONTLOAD(id, &no_list), -1);

    // The caller's id is recorded as given and not looked up in the list; the face name and
    // measures describe the font.
    EXPECT_EQ(QLFONTLOADDIRECT(0x77, &device_, "Arial", 0, 20, kFontBold), 0);
    EXPECT_EQ(device_.current_font_id, 0x77u);
    EXPECT_EQ(QLFONTGETCURRENTATTRS(canvas_->dc()), kFontBold);
    EXPECT_EQ(QLFONTGETCURRENTATTRS(HDC{}), kFontBold);  // the display's System font
}

TEST_F(FontTest, PrinterDimensionsScaleTheMetricsTo67PerInch) {
    RegisterPrinterDriver({"DIMPRN", 2400, 3300, 300, 300, {}});
    const HDC printer = CreateIC("DIMPRN", nullptr, nullptr, nullptr);
    Device on_printer;
    DEVICESETCONTEXT(&on_printer, list_, printer);
    const std::uint32_t id = Id(2, 12, 0);  // Courier New 12 points: 50 pixels at 300
    const HFONT font = QLFONTCONFIGURE(&on_printer, id);
    // The measuring font is deselected before it is deleted, since GDI does not delete an object
    // that is still selected into a context.
    const HGDIOBJ old = SelectObject(printer, font);
    TEXTMETRIC tm;
    GetTextMetrics(printer, &tm);
    SelectObject(printer, old);
    DeleteObject(font);
    std::int16_t w = 0, h = 0;
    EXPECT_EQ(QLFONTGETPRINTERDIM(id, &on_printer, &w, &h), 0);
    // Pixels at 300 an inch become units of 67 an inch, rounded by adding a half and cutting. An
    // extent of 50 pixels gives 11.17 + 0.5, cut to 11.
    EXPECT_EQ(w, static_cast<std::int16_t>(67.0 / 300 * tm.tmAveCharWidth + 0.5));
    EXPECT_EQ(h, static_cast<std::int16_t>(67.0 / 300 * tm.tmHeight + 0.5));
    // Either result may be left out by passing null.
    EXPECT_EQ(QLFONTGETPRINTERDIM(id, &on_printer, nullptr, nullptr), 0);
    DEVICESETCONTEXT(&on_printer, nullptr, HDC{});
    DeleteDC(printer);
    UnregisterPrinterDriver("DIMPRN");
}

class FontStoreTest : public ContainerTest {};

TEST_F(FontStoreTest, FontsAreStoredByNameAndMappedIntoTheReadersList) {
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    FontList* writer = _QLFONTCREATELIST(nullptr, ic);
    ASSERT_NE(writer, nullptr);
    // This face takes index 10 in the writer's list only; the reader has to get it from the stored
    // name.
    const std::uint32_t added = _QLFONTADD(writer, "Private Face", 14, kFontItalic);
    ContainerHandle c = CONTAINERNEW(file("fonts.app").c_str(), kContainerWrite);
    ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectScreen, "S");
    ContainerDataHandle d = CONTAINERDATANEW(o, 1, 0);
    EXPECT_EQ(_QLFONTSAVE(d, writer, Id(3, 12, kFontBold)), 0);
    EXPECT_EQ(_QLFONTSAVE(d, writer, added), 0);
    EXPECT_EQ(_QLFONTSAVE(d, writer, Id(77, 9, 1)), 0);  // names no face: an empty name
    // Id 0 is refused and must leave no bytes behind, or the marker written next would not follow
    // the third record.
    EXPECT_EQ(_QLFONTSAVE(d, writer, 0), -1);
    // A marker after the records: it reads back correctly only if every restore consumed exactly
    // what its save wrote.
    const std::uint8_t end[2] = {0xAB, 0xCD};
    CONTAINERWRITE(d, end, 2);
    CONTAINERDATACLOSE(d);

    // A reader whose list has only the display's faces.
    FontList* reader = _QLFONTCREATELIST(nullptr, ic);
    d = CONTAINERDATAOPEN(o, 1, 0);
    EXPECT_EQ(_QLFONTRESTORE(d, 0, reader), Id(3, 12, kFontBold));
    // The reader does not know this face, so restoring appends it to the reader's list as the
    // tenth.
    EXPECT_EQ(_QLFONTRESTORE(d, 0, reader), Id(10, 14, kFontItalic));
    // The empty name gives no font, but its record must still be consumed for the marker to
    // follow.
    EXPECT_EQ(_QLFONTRESTORE(d, 0, reader), 0u);
    std::uint8_t after[2] = {};
    EXPECT_EQ(CONTAINERREAD(d, after, 2), 2);
    EXPECT_EQ(after[0], 0xAB);
    EXPECT_EQ(_QLFONTRESTORE(nullptr, 0, reader), 0u);
    CONTAINERDATACLOSE(d);
    CONTAINEROBJECTCLOSE(o);
    CONTAINERCLOSE(c, 1);
    _QLFONTDESTROYLIST(writer);
    _QLFONTDESTROYLIST(reader);
    DeleteDC(ic);
}

// A top-level window on a headless desktop, to own the font dialog.
struct OwnerWindow {
    // Declared before the window handle and destroyed after the destructor's body, so the desktop
    // exists for the window's whole life.
    merok::testkit::Desktop desktop{200, 100};
    merok::user::HWND hwnd;
    OwnerWindow() {
        merok::testkit::RegisterLoggingClass("FontOwner");
        hwnd = merok::user::CreateWindow("FontOwner", "Owner", merok::user::WS_POPUP, 0, 0, 50, 30,
                                         merok::user::HWND{}, merok::user::HMENU{}, 1, nullptr);
    }
    ~OwnerWindow() { merok::user::DestroyWindow(hwnd); }
};

TEST_F(FontTest, SelectingAFontRunsTheDialogWithItsHook) {
    ScriptedFontDialog dialog;
    // Static so that the lambda below can reach it without a capture; it outlives the test, hence
    // the clear.
    static std::vector<std::uint32_t> contexts;
    contexts.clear();
    // Answers 42 as the previous help context. The sequence 8595, 42 checked below therefore shows
    // the dialog's context being set and the old one put back afterwards.
    merok::host::SetHelpCalls({[](std::uint32_t c) {
                                   contexts.push_back(c);
                                   return std::uint32_t{42};
                               },
                               nullptr});
    const std::uint32_t current = _QLFONTADD(list_, "Gone Face", 11, 0);  // not on the device
    std::uint8_t cancelled = 0;
    OwnerWindow window;
    const merok::user::HWND owner = window.hwnd;
    ASSERT_TRUE(owner);
    // The script cancels unless told otherwise, and a cancelled selection hands back the current
    // id.
    EXPECT_EQ(QLFONTSELECT(owner, &device_, current, 1, &cancelled), current);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(dialog.seen.Flags, 0x00012149u);
    EXPECT_EQ(dialog.seen.nFontType, merok::host::SCREEN_FONTTYPE);
    // The limits match what the eight-bit size field of an id can hold, without 0.
    EXPECT_EQ(dialog.seen.nSizeMin, 1);
    EXPECT_EQ(dialog.seen.nSizeMax, 255);
    // 11 x 96 / 72 is 14.67, rounded to 15.
    EXPECT_EQ(dialog.seen_font.lfHeight, -15);  // 11 points at 96 pixels an inch
    EXPECT_STREQ(dialog.seen_font.lfFaceName, "Gone Face");
    EXPECT_EQ(dialog.hidden_controls, (std::set<int>{1091, 1139}));
    // The current face shows although the device lacks it.
    EXPECT_EQ(dialog.combos[1136].back(), "Gone Face");
    EXPECT_EQ(dialog.selections[1136], 3);
    EXPECT_EQ(contexts, (std::vector<std::uint32_t>{8595, 42}));

    // OK with a face the list lacks: the face is added, not taken for the first one.
    dialog.answer_ok = true;
    std::strcpy(dialog.chosen.lfFaceName, "Chosen Face");
    dialog.chosen.lfWeight = FW_BOLD;
    dialog.chosen.lfUnderline = 1;
    dialog.chosen_points = 16;
    cancelled = 0;
    const std::uint32_t picked = QLFONTSELECT(owner, &device_, current, 0, &cancelled);
    EXPECT_EQ(cancelled, 0);
    // Passing 0 instead of 1 as the fourth argument changes only the two lowest flag bits, from 1
    // to 2.
    EXPECT_EQ(dialog.seen.Flags, 0x0001214Au);
    EXPECT_EQ(Face(picked), "Chosen Face");
    // Size and styles come from the dialog's answer, so nothing of the current id's 11 points
    // remains.
    EXPECT_EQ(picked & 0xFFFF, (16u << 8) | kFontBold | kFontUnderline);
    // Without an owner window the current id comes back, and the cancel flag may be null.
    EXPECT_EQ(QLFONTSELECT(merok::user::HWND{}, &device_, current, 0, nullptr), current);
    // Removes the lambda again so that later tests do not run with this case's help calls.
    merok::host::SetHelpCalls({});
}

TEST_F(FontTest, TheHiddenDialogGathersTheFirstListWanted) {
    ScriptedFontDialog dialog;
    // Asks for styles and sizes together, but one run fills one list: the styles arrive and the
    // sizes stay null.
    FontInfo* info =
        QLFONTGETCURRENTINFO(&device_, Id(1, 10, 0), 1, kFontInfoStyles | kFontInfoSizes);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(dialog.dialog_hidden);
    EXPECT_TRUE(dialog.arrow_cursor);
    EXPECT_EQ(dialog.ended_with, 1);
    EXPECT_EQ(dialog.seen.Flags, 0x49u);
    EXPECT_EQ(info->faces, nullptr);
    EXPECT_EQ(info->sizes, nullptr);
    ASSERT_NE(info->styles, nullptr);
    EXPECT_EQ(UtilListCount(info->styles), 4u);
    EXPECT_STREQ(static_cast<const char*>(UtilListFirst(info->styles)), "Regular");
    EXPECT_EQ(info->style_selection, 2);
    // A list that was not gathered has -1 as its selection.
    EXPECT_EQ(info->face_selection, -1);
    // The caller owns the result and has to destroy it.
    EXPECT_EQ(QLFONTDESTROYINFO(info), 0);
    EXPECT_EQ(QLFONTDESTROYINFO(nullptr), -1);
    EXPECT_EQ(QLFONTGETCURRENTINFO(&device_, Id(1, 10, 0), 1, 0), nullptr);
}

// No scripted dialog is installed here, so a dialog that cannot run must look like a cancel: the
// id is unchanged, the flag is set, and there is no info.
TEST_F(FontTest, WithoutADialogTheSelectionIsCancelled) {
    OwnerWindow window;
    std::uint8_t cancelled = 0;
    EXPECT_EQ(QLFONTSELECT(window.hwnd, &device_, Id(1, 10, 0), 1, &cancelled), Id(1, 10, 0));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(QLFONTGETCURRENTINFO(&device_, Id(1, 10, 0), 1, kFontInfoFaces), nullptr);
}

}  // namespace
