/*
 * Checks resources on their way from a module to usable objects: found by name or number, loaded
 * into memory blocks, then decoded into strings, menus, accelerators, cursors, icons, bitmaps and
 * dialog templates. The tests share one built-in test module, loaded on first use, so a test that
 * changes a module setting puts it back. The last test feeds damaged pictures to the decoders and
 * expects a refusal rather than a partial result.
 */
#include "platform/user/resource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/objects.h"
#include "platform/user/accel.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/resource_images.h"
#include "platform/user/tests/resource_module.h"
#include "testkit/testkit.h"

namespace merok::user {
namespace {

using merok::testkit::hex;
using testing::TestInstance;

// Runs one full cycle of load, lock, copy, unlock and free, so each call sees a newly loaded
// block. If the resource cannot be locked, the result is empty; callers that index it need a
// resource known to exist.
std::vector<std::uint8_t> Loaded(HINSTANCE instance, HRSRC r) {
    HGLOBAL mem = LoadResource(instance, r);
    auto* p = static_cast<const std::uint8_t*>(LockResource(mem));
    std::vector<std::uint8_t> bytes;
    if (p) bytes.assign(p, p + kernel::GlobalSize(mem));
    UnlockResource(mem);
    FreeResource(mem);
    return bytes;
}

TEST(Resources, FoundByNameCaseBlindOrByNumber) {
    HINSTANCE inst = TestInstance();
    // LoadLibrary reports failure with values below 32, so this shows that the module was loaded.
    ASSERT_GE(inst, 32);
    struct Case {
        ResourceName name;
        ResourceName type;
        bool found;
    };
    // Names and types can each be given as text, as a number, or as "#" with decimal digits; "#2"
    // is the bitmap type. Anything after the digits, as in "#26567x", stops it from being a
    // number. Strings come in blocks of 16, so block 7 starts at (7 - 1) * 16 = 96.
    const Case cases[] = {
        {"ManagerMenu", kernel::RT_MENU, true},
        {"managermenu", MAKEINTRESOURCE(kernel::RT_MENU), true},
        {"#26567", kernel::RT_BITMAP, true},
        {MAKEINTRESOURCE(26567), "#2", true},
        {26567, kernel::RT_BITMAP, true},
        {"ManagerMenu", kernel::RT_DIALOG, false},
        {"NoSuchMenu", kernel::RT_MENU, false},
        {"#26567x", kernel::RT_BITMAP, false},
        {7, kernel::RT_STRING, true},  // the block of strings 96 to 111
    };
    for (const Case& c : cases) {
        HRSRC r = FindResource(inst, c.name, c.type);
        EXPECT_EQ(static_cast<bool>(r), c.found) << c.name.text << " " << c.name.id;
        if (r) {
            EXPECT_EQ(FindResource(inst, c.name, c.type), r);  // one handle per resource
        }
    }
    // An instance that stands for no loaded module finds nothing.
    EXPECT_FALSE(FindResource(0, "ManagerMenu", kernel::RT_MENU));
    EXPECT_FALSE(FindResource(1234, "ManagerMenu", kernel::RT_MENU));
}

TEST(Resources, LoadedIntoAWritableBlockOfTheirSize) {
    HINSTANCE inst = TestInstance();
    HRSRC r = FindResource(inst, "ManagerMenu", kernel::RT_MENU);
    ASSERT_TRUE(r);
    DWORD size = SizeofResource(inst, r);
    ASSERT_GT(size, 4u);
    HGLOBAL mem = LoadResource(inst, r);
    ASSERT_TRUE(mem);
    // The block is exactly as long as the resource, which is what lets Loaded take its length from
    // GlobalSize.
    EXPECT_EQ(kernel::GlobalSize(mem), size);
    auto* bytes = static_cast<std::uint8_t*>(LockResource(mem));
    ASSERT_NE(bytes, nullptr);
    HMENU menu = LoadMenuIndirect(bytes, size);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    DestroyMenu(menu);
    bytes[0] = 0x55;  // a copy: the next load has the resource's own bytes again
    EXPECT_EQ(Loaded(inst, r)[0], 0);
    UnlockResource(mem);
    // The result is inverted: kFalse means the block was freed. The second call below returns
    // kTrue because the handle no longer names a block.
    EXPECT_EQ(FreeResource(mem), kFalse);  // freed
    EXPECT_EQ(LockResource(mem), nullptr);
    EXPECT_EQ(FreeResource(mem), kTrue);
    EXPECT_FALSE(LoadResource(inst + 1, r));  // not that instance's resource
    EXPECT_EQ(SizeofResource(inst, HRSRC{}), 0u);
}

// A resource handler is a plain function pointer without a context argument, so the handler below
// shares its state with its test through these globals.
RSRCHDLRPROC g_previous = nullptr;
int g_calls = 0;

// Lets the previous handler make the block, then sets the top bit of its first byte. g_previous
// must be set before a load reaches this function. A block that cannot be locked is handed back
// unchanged.
HGLOBAL MarkingHandler(HGLOBAL memory, HINSTANCE instance, HRSRC resource) {
    ++g_calls;
    HGLOBAL block = g_previous(memory, instance, resource);
    if (auto* p = static_cast<std::uint8_t*>(LockResource(block))) {
        p[0] |= 0x80;
        UnlockResource(block);
    }
    return block;
}

TEST(Resources, HandlerOfATypeMakesItsBlocks) {
    HINSTANCE inst = TestInstance();
    // Setting a handler returns the one it replaces. That is stored before any dialog is loaded,
    // since the new handler calls it.
    g_previous = SetResourceHandler(inst, kernel::RT_DIALOG, MarkingHandler);
    EXPECT_EQ(g_previous, &DefaultResourceHandler);
    HRSRC dialog = FindResource(inst, "GoldenDialog", kernel::RT_DIALOG);
    HRSRC menu = FindResource(inst, "ManagerMenu", kernel::RT_MENU);
    EXPECT_EQ(Loaded(inst, dialog)[0], 0xC0 | 0x80);
    EXPECT_EQ(Loaded(inst, menu)[0], 0);  // other types keep the default
    // One call for two loads: the dialog went through the handler, the menu did not.
    EXPECT_EQ(g_calls, 1);
    // The module outlives this test, so the default handler is put back; the call returns the one
    // being removed.
    EXPECT_EQ(SetResourceHandler(inst, kernel::RT_DIALOG, g_previous), &MarkingHandler);
    EXPECT_EQ(Loaded(inst, dialog)[0], 0xC0);
    EXPECT_EQ(SetResourceHandler(1234, kernel::RT_DIALOG, MarkingHandler), nullptr);
}

// The dialog template of test.rc, field by field, as the three-dimensional dialog library reads
// and rewrites it.
TEST(Resources, DialogTemplateGoldenBytes) {
    HINSTANCE inst = TestInstance();
    // The string pieces join into one run of bytes. Numbers are stored low byte first, so the
    // width 160 is written A0 00.
    std::vector<std::uint8_t> golden =
        hex("C0 00 C8 80"  // DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
            "05"           // five controls
            "06 00 12 00 A0 00 50 00"                          // 6, 18, 160, 80
            "FF 07 00"                                         // menu 7
            "4D 65 72 6F 6B 44 69 61 6C 6F 67 4E 43 31 31 00"  // "MerokDialogNC11"
            "47 6F 20 54 6F 20 50 61 67 65 00"                 // "Go To Page"
            "08 00 4D 53 20 53 61 6E 73 20 53 65 72 69 66 00"  // 8, "MS Sans Serif"
            // LTEXT "Total Pages:", 101: static, SS_LEFT | WS_GROUP
            "04 00 06 00 32 00 08 00 65 00 00 00 02 50 82"
            "54 6F 74 61 6C 20 50 61 67 65 73 3A 00 00"
            // EDITTEXT 200: edit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP
            "3C 00 04 00 1E 00 0C 00 C8 00 80 00 81 50 81 00 00"
            // DEFPUSHBUTTON "&OK", IDOK: button, BS_DEFPUSHBUTTON | WS_TABSTOP
            "14 00 3C 00 28 00 0E 00 01 00 01 00 01 50 80 26 4F 4B 00 00"
            // CONTROL "&Cancel", IDCANCEL, "button": the class byte for the name
            "46 00 3C 00 28 00 0E 00 02 00 00 00 01 50 80 26 43 61 6E 63 65 6C 00 00"
            // CONTROL "", 300, "QL_DBEDIT", NOT WS_VISIBLE | WS_BORDER: a class by name
            "04 00 1E 00 64 00 0C 00 2C 01 00 00 80 40"
            "51 4C 5F 44 42 45 44 49 54 00 00 00");
    // Comparing whole vectors checks the length as well, so stray padding at the end would fail
    // too.
    EXPECT_EQ(Loaded(inst, FindResource(inst, "GoldenDialog", kernel::RT_DIALOG)), golden);

    // A menu by name; the default style; no class, caption or font.
    EXPECT_EQ(Loaded(inst, FindResource(inst, "PlainDialog", kernel::RT_DIALOG)),
              hex("00 00 88 80 00 00 00 00 00 28 00 14 00"
                  "41 75 74 68 6F 72 4D 65 6E 75 00 00 00"));
}

TEST(Resources, Strings) {
    HINSTANCE inst = TestInstance();
    struct Case {
        UINT id;
        int size;
        const char* text;
    };
    // The size counts the closing NUL, so 5 leaves room for the four letters of "conn". The id
    // 0x10068 has 104 in its low 16 bits; cutting it down would wrongly find "connection".
    const Case cases[] = {
        {104, 64, "connection"},
        {105, 64, "Lines && &Color..."},
        {111, 64, "the last string of its block"},
        {104, 5, "conn"},
        {106, 64, ""},
        {0x10068, 64, ""},  // no 16-bit id
    };
    for (const Case& c : cases) {
        // Starting from other text shows that a missing string also writes an empty result, not
        // just a length of 0.
        char buf[64] = "junk";
        EXPECT_EQ(LoadString(inst, c.id, buf, c.size), static_cast<int>(std::strlen(c.text)))
            << c.id;
        EXPECT_STREQ(buf, c.text);
    }
}

TEST(Resources, MenusAreNewEachTime) {
    HINSTANCE inst = TestInstance();
    HMENU a = LoadMenu(inst, "managermenu");
    HMENU b = LoadMenu(inst, "ManagerMenu");
    ASSERT_TRUE(a);
    // Both spellings name the same resource, but each load builds a menu of its own, which the
    // caller must destroy.
    EXPECT_NE(a, b);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(a, 0), 1), 2058u);
    // A search by command id also looks into submenus: 2058 sits in the first popup, not in the
    // bar itself.
    EXPECT_EQ(GetMenuState(a, 2058, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_FALSE(LoadMenu(inst, "NoSuchMenu"));
    DestroyMenu(a);
    DestroyMenu(b);
}

TEST(Resources, AcceleratorTablesAreShared) {
    HINSTANCE inst = TestInstance();
    HACCEL a = LoadAccelerators(inst, "PrintPreviewAccel");
    ASSERT_TRUE(a);
    // Unlike a menu, a loaded table is shared: asking again, in any letter case, gives the same
    // handle.
    EXPECT_EQ(LoadAccelerators(inst, "printpreviewaccel"), a);
    std::vector<ACCEL> entries = AcceleratorEntries(a);
    ASSERT_EQ(entries.size(), 9u);
    // Without FVIRTKEY the key is a character code; the two entries below use virtual key codes.
    EXPECT_EQ(entries[0], (ACCEL{0, 0x10, 3674}));
    EXPECT_EQ(entries[3], (ACCEL{FVIRTKEY | FCONTROL, VK_SUBTRACT, 3775}));
    EXPECT_EQ(entries[8], (ACCEL{FVIRTKEY | FNOINVERT, VK_F1, 3876}));
    EXPECT_FALSE(LoadAccelerators(inst, "NoSuchAccel"));
}

TEST(Resources, CursorsFromTheModuleAndTheSystem) {
    HINSTANCE inst = TestInstance();
    HCURSOR c = LoadCursor(inst, "NetworkCursor");
    ASSERT_TRUE(c);
    // Cursors are shared like accelerator tables, so a repeated load gives the same handle.
    EXPECT_EQ(LoadCursor(inst, "NETWORKCURSOR"), c);
    const IconImage* img = GetCursorImage(c);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 4);
    EXPECT_EQ(img->height, 4);
    EXPECT_EQ(img->hotspot, (POINT{1, 2}));
    // "#o.~" "oo.." "..#." "~..#": black, white, transparent, inverted.
    const std::uint8_t mask[] = {0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0};
    // The same picture as the mask above, one character per pixel in reading order. The mask says
    // whether the screen shows through, and the colour is then XORed on: white over a kept pixel
    // inverts it, black leaves it as it is.
    const char* colour = "#o.~oo....#.~..#";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(img->and_mask[static_cast<std::size_t>(i)], mask[i]) << i;
        bool white = colour[i] == 'o' || colour[i] == '~';
        EXPECT_EQ(img->colours[static_cast<std::size_t>(i)], white ? RGB(255, 255, 255) : 0) << i;
    }
    EXPECT_FALSE(LoadCursor(inst, "NoSuchCursor"));

    for (WORD id : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZE, IDC_ICON,
                    IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS}) {
        HCURSOR sys = LoadCursor(0, MAKEINTRESOURCE(id));
        ASSERT_TRUE(sys) << id;
        // A plain number and MAKEINTRESOURCE lead to the same shared system cursor.
        EXPECT_EQ(LoadCursor(0, id), sys);
        EXPECT_EQ(GetCursorImage(sys)->width, 32);
    }
    EXPECT_EQ(GetCursorImage(LoadCursor(0, IDC_ARROW))->hotspot, (POINT{0, 0}));
    // Instance 0 stands for the system, which does not search the loaded modules.
    EXPECT_FALSE(LoadCursor(0, "NetworkCursor"));
    EXPECT_FALSE(LoadCursor(0, MAKEINTRESOURCE(IDI_HAND + 100)));
    EXPECT_EQ(GetCursorImage(HCURSOR{}), nullptr);
}

TEST(Resources, IconsFromTheModuleAndTheSystem) {
    HINSTANCE inst = TestInstance();
    HICON icon = LoadIcon(inst, "DraviJorIcon");
    ASSERT_TRUE(icon);
    const IconImage* img = GetIconImage(icon);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 4);
    // The colours are already looked up as RGB values, so users of the image need no palette.
    EXPECT_EQ(img->colours[0], RGB(255, 0, 0));
    EXPECT_EQ(img->colours[1], RGB(0, 0, 128));
    EXPECT_EQ(img->and_mask[0], 0);
    EXPECT_EQ(img->and_mask[2], 1);
    EXPECT_EQ(img->colours[2], 0u);  // transparent: nothing XORed on
    EXPECT_EQ(img->colours[15], RGB(255, 0, 0));
    for (WORD id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        HICON sys = LoadIcon(0, id);
        ASSERT_TRUE(sys) << id;
        EXPECT_EQ(GetIconImage(sys)->height, 32);
    }
    // A cursor is not an icon.
    EXPECT_EQ(GetIconImage(HICON{LoadCursor(0, IDC_ARROW).value}), nullptr);
}

TEST(Resources, BitmapsBecomeScreenBitmaps) {
    HINSTANCE inst = TestInstance();
    // "#####" "#w..#" "#####": black, white and light grey.
    gdi::HBITMAP b = LoadBitmap(inst, "db_tb_title");
    ASSERT_TRUE(b);
    gdi::BITMAP info;
    ASSERT_GT(gdi::GetObject(b, &info), 0);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    // Whatever depth the resource has, the loaded bitmap is in the screen's 32-bit format.
    EXPECT_EQ(info.bmBitsPixel, 32);
    std::vector<std::uint8_t> bits(5 * 3 * 4);
    // Five pixels by three rows at four bytes each make 60 bytes, with no padding between rows.
    EXPECT_EQ(gdi::GetBitmapBits(b, static_cast<long>(bits.size()), bits.data()), 60);
    // Each pixel is stored as blue, green, red and a fourth byte, so the order is turned round for
    // RGB. Pixel (2, 1), for example, starts at byte (1 * 5 + 2) * 4 = 28.
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &bits[static_cast<std::size_t>((y * 5 + x) * 4)];
        return RGB(p[2], p[1], p[0]);
    };
    EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(pixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(pixel(2, 1), RGB(192, 192, 192));
    EXPECT_EQ(pixel(4, 2), RGB(0, 0, 0));
    EXPECT_NE(LoadBitmap(inst, 26567), b);  // a new bitmap each time
    gdi::DeleteObject(b);
    EXPECT_FALSE(LoadBitmap(inst, "NoSuchBitmap"));
}

TEST(Resources, MalformedPicturesAreRefused) {
    HINSTANCE inst = TestInstance();
    // This is the picture itself, found by number; the name "NetworkCursor" leads to a directory
    // that points to such pictures.
    HRSRC r = FindResource(inst, MAKEINTRESOURCE(1), kernel::RT_CURSOR);
    ASSERT_TRUE(r);
    const std::vector<std::uint8_t> good = Loaded(inst, r);
    // The untouched bytes must decode first, or the refusals below would prove nothing about the
    // changes.
    ASSERT_TRUE(DecodeCursorImage(good));
    struct Mutation {
        const char* what;
        std::size_t at;  // offset in the image
        std::uint8_t value;
    };
    // The offsets include the four bytes of hot spot before the bitmap header, so the header
    // starts at 4 and its width is at 8. A hot spot x of 4 lies just outside a picture 4 pixels
    // wide. The height must be even because it counts the colour rows and the mask rows together.
    const Mutation mutations[] = {
        {"header size", 4, 12}, {"width 0", 8, 0},       {"odd height", 12, 7},
        {"two planes", 16, 2},  {"24 bits", 18, 24},     {"compressed", 20, 1},
        {"hot spot x", 0, 4},   {"colours used", 36, 9},
    };
    for (const Mutation& m : mutations) {
        // Works on a new copy each time, so every case has exactly one wrong byte.
        std::vector<std::uint8_t> bad = good;
        bad[m.at] = m.value;
        EXPECT_FALSE(DecodeCursorImage(bad)) << m.what;
    }
    // Tries lengths 0, 7, 14 and so on below the full size; a picture cut short must be refused
    // wherever it ends.
    for (std::size_t cut = 0; cut < good.size(); cut += 7)
        EXPECT_FALSE(DecodeCursorImage(std::span(good).first(cut))) << cut;
    EXPECT_FALSE(PointerImageId(hex("00 00 02 00 00 00"), true));  // no entries
    EXPECT_FALSE(PointerImageId(hex("00 00 01 00 01 00"), true));  // an icon directory
    // The header promises one entry, but the data stops two bytes into it.
    EXPECT_FALSE(PointerImageId(hex("00 00 02 00 01 00 20 00"), true));
}

}  // namespace
}  // namespace merok::user
