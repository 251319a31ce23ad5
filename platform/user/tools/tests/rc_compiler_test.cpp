/*
 * Compiles small resource sources held in the test and compares the results byte by byte with
 * templates written out in hex. Compile feeds a text through CompileText under the name test.rc,
 * and Only unwraps a result that should hold a single resource. The tests cover string tables,
 * menus, accelerators and pictures, then included files, fault messages and the generated C++
 * table. Multi-byte numbers in the expected bytes are little-endian, so 3674 (0x0E5A) appears as
 * 5A 0E.
 */
#include "platform/user/tools/rc_compiler.h"

#include <gtest/gtest.h>

#include "platform/kernel/resource_table.h"
#include "platform/user/tools/rc_output.h"
#include "testkit/testkit.h"

namespace merok::user::rc {
namespace {

using merok::testkit::hex;

// The fixed name test.rc is what the expected fault messages begin with; dir is the folder given
// for files the source names.
Compilation Compile(const std::string& text, const std::filesystem::path& dir = ".") {
    return CompileText(text, "test.rc", dir);
}

// The size check does not stop the test, so at() is used: with no resources it throws instead of
// reading past the end.
CompiledResource Only(const Compilation& c) {
    EXPECT_EQ(c.resources.size(), 1u);
    return c.resources.at(0);
}

// A string with id n goes to the block named n / 16 + 1: id 1 lands in block 1, ids 16 and 17 in
// block 2. A block holds sixteen entries, each a length byte and its characters, so an empty one
// is a single 00. The source gives 17 before 16 and leaves out one comma, and the block still
// comes out in id order.
TEST(ResourceCompiler, StringTablesGoInBlocksOfSixteen) {
    Compilation c = Compile(R"(
        #define IDS_B 17
        STRINGTABLE BEGIN
            1, "a"
            IDS_B, "Café"
            16 "bc"
        END)");
    ASSERT_EQ(c.resources.size(), 2u);
    EXPECT_EQ(c.resources[0].type, (Key{kernel::RT_STRING, {}}));
    EXPECT_EQ(c.resources[0].name, (Key{1, {}}));
    // Id 0 is empty, id 1 is "a", and fourteen empty entries follow: 1 + 2 + 14 = 17 bytes.
    EXPECT_EQ(c.resources[0].bytes, hex("00 01 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(c.resources[1].name, (Key{2, {}}));
    // 16 "bc", 17 "Café" in CP1252, the rest empty.
    EXPECT_EQ(c.resources[1].bytes,
              hex("02 62 63 04 43 61 66 E9 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

// After the 4-byte header, an item is a flags word, an id word and a zero-ended text; a pop-up has
// no id word. The flags add up: GRAYED 0x01 and CHECKED 0x08 give 09, while pop-up 0x10, MENUBREAK
// 0x40 and last-of-level 0x80 give D0. The last mark is set on each level by itself, here on "S",
// "x" and "H".
TEST(ResourceCompiler, MenuTemplateBytes) {
    const CompiledResource r = Only(Compile(R"(
        main MENU BEGIN
            POPUP "&F" BEGIN
                MENUITEM "&N", 0x800, GRAYED CHECKED
                MENUITEM SEPARATOR
                POPUP "S", MENUBREAK BEGIN MENUITEM "x", 2 END
            END
            MENUITEM "H", 3, HELP
        END)"));
    EXPECT_EQ(r.type, (Key{kernel::RT_MENU, {}}));
    // A named resource has its name put in upper case: main becomes MAIN.
    EXPECT_EQ(r.name, (Key{0, "MAIN"}));
    EXPECT_EQ(r.bytes, hex("00 00 00 00"           // header
                           "10 00 26 46 00"        // POPUP "&F"
                           "09 00 00 08 26 4E 00"  // "&N" 0x800 GRAYED CHECKED
                           "00 00 00 00 00"        // separator
                           "D0 00 53 00"           // POPUP "S" MENUBREAK, last of its level
                           "80 00 02 00 78 00"     // "x" 2, last
                           "80 40 03 00 48 00"));  // "H" 3 HELP, last of the bar
}

// An entry is five bytes: flags, key word, command word. "^P" becomes control character 0x10, and
// "p" with VIRTKEY becomes the key code 0x50, that of the capital. VIRTKEY 0x01, SHIFT 0x04 and
// CONTROL 0x08 make 0D, NOINVERT adds 0x02, ALT is 0x10, and 0x80 marks the last entry.
TEST(ResourceCompiler, AcceleratorEntries) {
    const CompiledResource r = Only(Compile(R"(
        keys ACCELERATORS BEGIN
            "^P", 3674
            "p", 3675, VIRTKEY, CONTROL, SHIFT
            VK_F1, 3876, VIRTKEY, NOINVERT
            "a", 5, ALT
            46, 6, ASCII
        END)"));
    EXPECT_EQ(r.type, (Key{kernel::RT_ACCELERATOR, {}}));
    EXPECT_EQ(r.bytes, hex("00 10 00 5A 0E"
                           "0D 50 00 5B 0E"
                           "03 70 00 24 0F"
                           "10 61 00 05 00"
                           "80 2E 00 06 00"));
}

// Three colours do not fit in one bit, so the picture takes 4 bits a pixel and a table of 16
// entries. Three pixels need 12 bits, which are padded to a 4-byte row, so two rows make the image
// size of 8 in the header.
TEST(ResourceCompiler, BitmapIsAPackedBottomUpDib) {
    const CompiledResource r = Only(Compile(R"(
        7 BITMAP BEGIN
            COLOR "a", 1, 2, 3
            COLOR "b", 255, 0, 0
            COLOR "c", 0, 0, 255
            "abc"
            "cba"
        END)"));
    EXPECT_EQ(r.type, (Key{kernel::RT_BITMAP, {}}));
    EXPECT_EQ(r.name, (Key{7, {}}));
    std::vector<std::uint8_t> want =
        hex("28 00 00 00 03 00 00 00 02 00 00 00 01 00 04 00"  // 40-byte header, 3 x 2, 4 bits
            "00 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // Table entries are blue, green, red and a zero, so COLOR 1, 2, 3 is stored as 03 02 01 00.
    std::vector<std::uint8_t> table = hex("03 02 01 00 00 00 FF 00 FF 00 00 00");
    want.insert(want.end(), table.begin(), table.end());
    want.resize(want.size() + 13 * 4, 0);                             // the unused colours
    // Pixels are indices in COLOR order, the left one in the high half of the byte: "cba" is 2, 1,
    // 0 and gives 21 00, "abc" gives 01 20.
    std::vector<std::uint8_t> rows = hex("21 00 00 00 01 20 00 00");  // "cba" first
    want.insert(want.end(), rows.begin(), rows.end());
    EXPECT_EQ(r.bytes, want);
}

// The header's height counts the XOR and AND rows together, so one row of pixels gives 2. For
// "#o~." the XOR bits are 0110 (0x60) and the AND bits 0011 (0x30). The image is 4 + 40 + 8 + 4 +
// 4 = 60 bytes, the 3C in the directory, whose last word is the number of the image it refers to.
TEST(ResourceCompiler, CursorIsAnImageAndItsDirectory) {
    Compilation c = Compile(R"(
        hand CURSOR BEGIN
            COLOR ".", TRANSPARENT
            COLOR "#", 0, 0, 0
            COLOR "o", 255, 255, 255
            COLOR "~", INVERT
            HOTSPOT 1, 0
            "#o~."
        END)");
    ASSERT_EQ(c.resources.size(), 2u);
    const CompiledResource& image = c.resources[0];
    EXPECT_EQ(image.type, (Key{kernel::RT_CURSOR, {}}));
    EXPECT_EQ(image.name, (Key{1, {}}));
    std::vector<std::uint8_t> want =
        hex("01 00 00 00"                                      // hot spot
            "28 00 00 00 04 00 00 00 02 00 00 00 01 00 01 00"  // 4 x (1 + 1), 1 bit
            "00 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
            "00 00 00 00 FF FF FF 00"  // black, white
            "60 00 00 00"              // XOR: white and inverted
            "30 00 00 00");            // AND: inverted and transparent
    EXPECT_EQ(image.bytes, want);
    const CompiledResource& group = c.resources[1];
    EXPECT_EQ(group.type, (Key{kernel::RT_GROUP_CURSOR, {}}));
    EXPECT_EQ(group.name, (Key{0, "HAND"}));
    EXPECT_EQ(group.bytes, hex("00 00 02 00 01 00 04 00 01 00 01 00 01 00 3C 00 00 00 01 00"));
}

// Each icon yields two resources, its image and then its directory, so two icons make four. Red is
// index 0 and the black added for the transparent pixel is index 1, so the colour row is 01. The
// mask row 0x40 has the bit of the second pixel set.
TEST(ResourceCompiler, IconDrawsTransparentPixelsWithBlack) {
    Compilation c = Compile(R"(
        1 ICON BEGIN COLOR "r", 255, 0, 0  COLOR ".", TRANSPARENT  "r." END
        2 ICON BEGIN COLOR "w", 255, 255, 255 "w" END)");
    ASSERT_EQ(c.resources.size(), 4u);
    const CompiledResource& image = c.resources[0];
    EXPECT_EQ(image.type, (Key{kernel::RT_ICON, {}}));
    // Header, sixteen 4-byte colours, one colour row and one mask row: 112 bytes, the 70 in the
    // directory below.
    ASSERT_EQ(image.bytes.size(), 40u + 64 + 4 + 4);
    EXPECT_EQ(image.bytes[8], 2);   // height: colour rows and mask
    EXPECT_EQ(image.bytes[14], 4);  // bits
    EXPECT_EQ(std::vector<std::uint8_t>(image.bytes.begin() + 40, image.bytes.begin() + 48),
              hex("00 00 FF 00 00 00 00 00"));  // red, then black for the transparent pixel
    EXPECT_EQ(std::vector<std::uint8_t>(image.bytes.end() - 8, image.bytes.end()),
              hex("01 00 00 00 40 00 00 00"));
    EXPECT_EQ(c.resources[1].bytes,
              hex("00 00 01 00 01 00 02 01 10 00 01 00 04 00 70 00 00 00 01 00"));
    EXPECT_EQ(c.resources[2].name, (Key{2, {}}));  // images are numbered in order
    EXPECT_EQ(c.resources[3].name, (Key{2, {}}));
}

// A #define value may be a sum, so IDB_DOT is 301. Including ids.rc twice raises no fault and
// lists it once, while dot.pix is listed for each of its two uses.
TEST(ResourceCompiler, PicturesAndDefinesFromFiles) {
    merok::testkit::TempDir dir;
    merok::testkit::write_file(dir / "ids.rc", "#define IDB_DOT 300 + 1\n#define IDB_TOO 0x10\n");
    merok::testkit::write_file(dir / "dot.pix", "COLOR \"x\", 9, 9, 9\n\"x\"\n");
    Compilation c = CompileText(
        "#include \"ids.rc\"\n#include \"ids.rc\"\nIDB_DOT BITMAP \"dot.pix\"\n"
        "IDB_TOO BITMAP \"dot.pix\"\n",
        "main.rc", dir.path());
    ASSERT_EQ(c.resources.size(), 2u);
    EXPECT_EQ(c.resources[0].name, (Key{301, {}}));
    EXPECT_EQ(c.resources[1].name, (Key{16, {}}));
    EXPECT_EQ(c.resources[0].bytes[14], 1);  // one colour: one bit
    ASSERT_EQ(c.files.size(), 3u);           // ids.rc once, dot.pix per use
    EXPECT_EQ(c.files[0], dir / "ids.rc");
}

TEST(ResourceCompiler, FaultsNameTheirLine) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"STRINGTABLE BEGIN\n1, \"a\"\n1, \"b\"\nEND", "test.rc:3: string 1 is defined twice"},
        {"STRINGTABLE BEGIN 70000, \"a\" END", "test.rc:1: a string id does not fit in 16 bits"},
        {"m MENU BEGIN\nPOPUP \"p\" BEGIN END\nEND", "test.rc:2: pop-up \"p\" has no items"},
        {"m MENU BEGIN END", "test.rc:1: a menu needs at least one item"},
        {"a ACCELERATORS BEGIN \"x\", 1, SHIFT END",
         "test.rc:1: SHIFT and CONTROL need VIRTKEY (a character already has them)"},
        {"a ACCELERATORS BEGIN \"^1\", 1 END", "test.rc:1: no control character ^1"},
        {"a ACCELERATORS BEGIN VK_NOPE, 1 END", "test.rc:1: unknown name VK_NOPE"},
        {"b BITMAP BEGIN COLOR \"a\", 1, 2, 3\n\"ab\" END", "test.rc:2: pixel 'b' has no COLOR"},
        {"b BITMAP BEGIN COLOR \"a\", 1, 2, 3 \"a\"\n\"aa\" END",
         "test.rc:2: pixel rows differ in width"},
        {"c CURSOR BEGIN COLOR \"r\", 255, 0, 0 \"r\" END",
         "test.rc:1: a cursor's colours are black, white, TRANSPARENT and INVERT"},
        {"c CURSOR BEGIN COLOR \"#\", 0, 0, 0 HOTSPOT 1, 0 \"#\" END",
         "test.rc:1: the hot spot lies outside the cursor"},
        {"m MENU BEGIN MENUITEM \"a\", 1 END\nm MENU BEGIN MENUITEM \"b\", 2 END",
         "test.rc:2: resource M of this type is defined twice"},
        {"x RCDATA BEGIN END", "test.rc:1: a resource type expected"},
        {"#define A\n1", "test.rc:2: #define needs a value"},
        {"STRINGTABLE BEGIN 1, \"a", "test.rc:1: unterminated string"},
        {"/* open", "test.rc:1: unterminated comment"},
        {"m MENU BEGIN MENUITEM \"a\", 1", "test.rc:1: END expected before the end of the file"},
        {"#include \"missing.rc\"", "test.rc:1: cannot read"},
        {"d DIALOG 0, 0, 10, 10 BEGIN CONTROL \"\", 1, \"\", 0, 0, 0, 1, 1 END",
         "test.rc:1: a control class is not empty"},
    };
    for (const Case& c : cases) {
        try {
            Compile(c.source);
            ADD_FAILURE() << "no fault for: " << c.source;
        } catch (const RcError& e) {
            // rfind from position 0 tests for a prefix, so a message may go on after the expected
            // part, as "cannot read" may with a path.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u)
                << e.what() << "\nfor: " << c.source;
        }
    }
}

// A table row holds type, name, data and size, with nullptr for a key that is a number. The menu's
// row comes first although the string table precedes it in the source. The sizes follow from the
// formats: the menu is 4 + 2 + 2 + 2 = 10 bytes, the string block 1 + 4 + 14 = 19.
TEST(ResourceCompiler, CppSourceDefinesTheTable) {
    Compilation c =
        Compile("STRINGTABLE BEGIN 1, \"q?\\\"\" END\nn MENU BEGIN MENUITEM \"a\", 1 END");
    std::string cpp = CppSource(c, "merok::x::kTable", "t.rc");
    EXPECT_NE(cpp.find("namespace merok::x {"), std::string::npos);
    EXPECT_NE(cpp.find("const merok::kernel::ResourceEntry kTable[] = {\n"
                       "    {{4, nullptr}, {0, \"N\"}, kData0, 10},\n"
                       "    {{6, nullptr}, {1, nullptr}, kData1, 19},\n};"),
              std::string::npos)
        << cpp;
    EXPECT_NE(cpp.find("const std::size_t kTableCount = 2;"), std::string::npos);
    EXPECT_EQ(DependencyFile(c, "out.cpp"), "out.cpp:\n");
}

}  // namespace
}  // namespace merok::user::rc
