// Pictures: bitmaps, cursors and icons drawn as rows of characters, written as Windows 3.1
// device-independent bitmaps (a 40-byte header, the colour table, the rows bottom up, each
// padded to 4 bytes). A cursor is its hot spot and a two-colour image of twice the height
// (the XOR rows, then the AND mask); an icon is a 16-colour image with its AND mask. Each
// cursor and icon image is numbered and found through a one-entry directory of its name.
#include <array>
#include <map>
#include <optional>

#include "merok/bytes.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/tools/rc_parser.h"

namespace merok::user::rc {
namespace {

// Defaults to opaque black, which ColourTable relies on for its unused entries. The parser sets at
// most one of transparent and invert, and leaves r, g and b at 0 when it does.
struct Colour {
    bool transparent = false;
    bool invert = false;
    std::uint8_t r = 0, g = 0, b = 0;
    bool Opaque() const { return !transparent && !invert; }
    // Tests Opaque first, since a transparent or inverted colour also holds 0, 0, 0 and would
    // otherwise pass for black.
    bool Is(std::uint8_t rr, std::uint8_t gg, std::uint8_t bb) const {
        return Opaque() && r == rr && g == gg && b == bb;
    }
};

// Width and Height read rows[0], so they need at least one row; ReadPicture refuses a picture
// without any. A bits of 0 means no BITS statement was given.
struct Picture {
    Token at;
    std::vector<std::pair<char, Colour>> colours;  // in the order declared
    std::vector<std::string> rows;
    int bits = 0;
    int hot_x = 0, hot_y = 0;
    int Width() const { return static_cast<int>(rows[0].size()); }
    int Height() const { return static_cast<int>(rows.size()); }
    // The declared index of the pixel's character.
    std::size_t IndexAt(int x, int y) const {
        char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        for (std::size_t i = 0; i < colours.size(); ++i)
            if (colours[i].first == c) return i;
        return 0;  // checked when the rows were read
    }
};

// Checks the range before narrowing; otherwise 256 would silently become 0.
std::uint8_t Channel(Parser& p) {
    const Token& at = p.Peek();
    std::uint32_t v = p.Expression();
    if (v > 255) Fail(at, "a colour channel is 0 to 255");
    return static_cast<std::uint8_t>(v);
}

// Reads statements up to END for an inline block (until_end), or up to the last token for a
// picture file. In a file, END is thus a fault like any other unexpected token.
void PictureStatements(Parser& p, Picture& pic, bool until_end) {
    for (;;) {
        if (until_end ? p.AcceptEnd() : p.AtEnd()) return;
        const Token& at = p.Peek();
        if (p.AcceptKeyword("COLOR")) {
            std::string key = p.ExpectString();
            if (key.size() != 1) Fail(at, "a colour is named by one character");
            for (const auto& c : pic.colours)
                if (c.first == key[0]) Fail(at, "colour '" + key + "' is declared twice");
            p.ExpectPunct(',');
            Colour c;
            if (p.AcceptKeyword("TRANSPARENT")) {
                c.transparent = true;
            } else if (p.AcceptKeyword("INVERT")) {
                c.invert = true;
            } else {
                c.r = Channel(p);
                p.ExpectPunct(',');
                c.g = Channel(p);
                p.ExpectPunct(',');
                c.b = Channel(p);
            }
            pic.colours.emplace_back(key[0], c);
        } else if (p.AcceptKeyword("HOTSPOT")) {
            pic.hot_x = p.Word("a hot spot");
            p.ExpectPunct(',');
            pic.hot_y = p.Word("a hot spot");
        } else if (p.AcceptKeyword("BITS")) {
            std::uint32_t b = p.Expression();
            if (b != 1 && b != 4 && b != 8) Fail(at, "BITS is 1, 4 or 8");
            pic.bits = static_cast<int>(b);
        } else if (at.kind == TokenKind::kString) {
            std::string row = p.ExpectString();
            if (row.empty()) Fail(at, "a pixel row is not empty");
            if (!pic.rows.empty() && row.size() != pic.rows[0].size())
                Fail(at, "pixel rows differ in width");
            // A COLOR has to come before the first row that uses it. Checking here is what lets
            // IndexAt assume that its search succeeds.
            for (char c : row) {
                bool known = false;
                for (const auto& col : pic.colours) known = known || col.first == c;
                if (!known) Fail(at, std::string("pixel '") + c + "' has no COLOR");
            }
            pic.rows.push_back(row);
        } else {
            Fail(at, "COLOR, HOTSPOT, BITS or a pixel row expected");
        }
    }
}

Picture ReadPicture(Parser& p, const std::filesystem::path& dir, Compilation& out) {
    Picture pic;
    pic.at = p.Peek();
    if (p.Peek().kind == TokenKind::kString) {
        std::filesystem::path file = dir / p.ExpectString();
        out.files.push_back(file);
        // The file gets a parser of its own with no defines, so names #define'd in the enclosing
        // source are unknown inside it; built-in names still work.
        Parser inner(Scan(ReadSource(file, pic.at), file.string()));
        PictureStatements(inner, pic, false);
    } else {
        p.ExpectBegin();
        PictureStatements(p, pic, true);
    }
    if (pic.rows.empty()) Fail(pic.at, "a picture needs pixel rows");
    if (pic.Width() > 4096 || pic.Height() > 4096) Fail(pic.at, "a picture is at most 4096 wide");
    return pic;
}

std::size_t Stride(int width, int bits) {
    // Rounds up to whole 32-bit units before turning them into bytes: 33 pixels at 1 bit give (33
    // + 31) / 32 = 2 units, so 8 bytes.
    return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

// The height is the one stored in the header, which cursors and icons double to cover both sets of
// rows. image_bytes counts the rows alone, without header or colour table. The zero colour count
// near the end means a full table of 2^bits entries, which ColourTable supplies.
void InfoHeader(ByteWriter& w, int width, int height, int bits, std::size_t image_bytes) {
    w.u32(40).i32(width).i32(height).u16(1).u16(static_cast<std::uint16_t>(bits));
    w.u32(0).u32(static_cast<std::uint32_t>(image_bytes)).i32(0).i32(0).u32(0).u32(0);
}

// Writes 2^bits entries in blue, green, red, 0 order, filling up with black when fewer colours are
// declared.
void ColourTable(ByteWriter& w, const std::vector<Colour>& table, int bits) {
    for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
        Colour c = i < table.size() ? table[i] : Colour{};
        w.u8(c.b).u8(c.g).u8(c.r).u8(0);
    }
}

// The rows bottom up, each pixel value from value(x, y), packed at bits per pixel.
template <class Value>
void Rows(ByteWriter& w, int width, int height, int bits, Value value) {
    std::size_t stride = Stride(width, bits);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            unsigned v = value(x, y);
            int bit = x * bits;
            // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
            // 0, sharing byte 0; at 1 bit, x = 10 lands in byte 1 with a shift of 5. A value wider
            // than bits would spill into its neighbour, so callers must keep it in range.
            row[static_cast<std::size_t>(bit / 8)] |=
                static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
        }
        w.bytes(row);
    }
}

}  // namespace

// Pixel values are the declaration indices themselves, so the table must keep the order of the
// COLOR statements.
void CompileBitmap(Parser& p, const Key& name, const std::filesystem::path& dir, Compilation& out) {
    Picture pic = ReadPicture(p, dir, out);
    std::vector<Colour> table;
    for (const auto& [key, c] : pic.colours) {
        if (!c.Opaque()) Fail(pic.at, "a bitmap has no TRANSPARENT or INVERT colours");
        table.push_back(c);
    }
    int bits = pic.bits;
    // The smallest depth that fits: 2 colours need 1 bit, 3 need 4 and 17 need 8. More than 256
    // also yields 8 here, which is why the next check is separate. A larger BITS than needed is
    // accepted.
    int need = table.size() <= 2 ? 1 : table.size() <= 16 ? 4 : 8;
    if (table.size() > 256) Fail(pic.at, "a bitmap has at most 256 colours");
    if (bits == 0) bits = need;
    if (bits < need) Fail(pic.at, "BITS is too few for the colours declared");
    ByteWriter w;
    InfoHeader(w, pic.Width(), pic.Height(), bits, Stride(pic.Width(), bits) * pic.rows.size());
    ColourTable(w, table, bits);
    Rows(w, pic.Width(), pic.Height(), bits,
         [&](int x, int y) { return static_cast<unsigned>(pic.IndexAt(x, y)); });
    out.resources.push_back({Key{kernel::RT_BITMAP, {}}, name, w.take()});
}

void CompileCursor(Parser& p, const Key& name, const std::filesystem::path& dir,
                   std::uint16_t& next_image, Compilation& out) {
    Picture pic = ReadPicture(p, dir, out);
    for (const auto& [key, c] : pic.colours)
        if (c.Opaque() && !c.Is(0, 0, 0) && !c.Is(255, 255, 255))
            Fail(pic.at, "a cursor's colours are black, white, TRANSPARENT and INVERT");
    // Hot spot coordinates count from 0, so in a cursor 32 wide the last valid x is 31.
    if (pic.hot_x >= pic.Width() || pic.hot_y >= pic.Height())
        Fail(pic.at, "the hot spot lies outside the cursor");
    int w = pic.Width(), h = pic.Height();
    auto colour = [&](int x, int y) { return pic.colours[pic.IndexAt(x, y)].second; };
    ByteWriter image;
    image.u16(static_cast<std::uint16_t>(pic.hot_x)).u16(static_cast<std::uint16_t>(pic.hot_y));
    // Both planes are 1 bit deep and equally large: 32 by 32 gives 2 * 4 * 32 = 256 bytes.
    InfoHeader(image, w, 2 * h, 1, 2 * Stride(w, 1) * static_cast<std::size_t>(h));
    // Black at 0 and white at 1 match the values the XOR rows use below.
    ColourTable(image, {Colour{}, Colour{false, false, 255, 255, 255}}, 1);
    // XOR and AND bits together select the effect: black is 0 and 0, white 1 and 0, transparent 0
    // and 1, inverted 1 and 1. The XOR rows must be written first.
    Rows(image, w, h, 1, [&](int x, int y) {
        Colour c = colour(x, y);
        return c.invert || c.Is(255, 255, 255) ? 1u : 0u;
    });
    Rows(image, w, h, 1, [&](int x, int y) {
        Colour c = colour(x, y);
        return c.Opaque() ? 0u : 1u;
    });
    std::vector<std::uint8_t> bytes = image.take();
    // The number is taken after the checks on the picture, and the directory below repeats it to
    // lead from the cursor's name to this image.
    std::uint16_t id = next_image++;
    out.resources.push_back({Key{kernel::RT_CURSOR, {}}, Key{id, {}}, bytes});
    ByteWriter group;
    // Directory header: a reserved 0, type 2 for cursors, and one entry.
    group.u16(0).u16(2).u16(1);
    group.u16(static_cast<std::uint16_t>(w)).u16(static_cast<std::uint16_t>(h)).u16(1).u16(1);
    // The size covers the whole image resource, including the 4 hot spot bytes: 4 + 40 + 8 + 256 =
    // 308 for a 32 by 32 cursor.
    group.u32(static_cast<std::uint32_t>(bytes.size())).u16(id);
    out.resources.push_back({Key{kernel::RT_GROUP_CURSOR, {}}, name, group.take()});
}

void CompileIcon(Parser& p, const Key& name, const std::filesystem::path& dir,
                 std::uint16_t& next_image, Compilation& out) {
    Picture pic = ReadPicture(p, dir, out);
    // The directory entry stores width and height in one byte each.
    if (pic.Width() > 255 || pic.Height() > 255) Fail(pic.at, "an icon is at most 255 wide");
    std::vector<Colour> table;
    // Finds or adds an opaque colour, so characters with equal colours share one palette entry,
    // and transparent pixels share the entry of a declared black.
    auto index_of = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) -> std::size_t {
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].Is(r, g, b)) return i;
        table.push_back(Colour{false, false, r, g, b});
        return table.size() - 1;
    };
    // The palette index each declared colour draws with: transparent pixels XOR black, inverted
    // pixels XOR white, over a set AND mask.
    std::vector<std::size_t> drawn;
    for (const auto& [key, c] : pic.colours)
        drawn.push_back(c.transparent ? index_of(0, 0, 0)
                        : c.invert    ? index_of(255, 255, 255)
                                      : index_of(c.r, c.g, c.b));
    // Counted after merging, and including the black or white added for TRANSPARENT or INVERT: 16
    // distinct colours without black plus TRANSPARENT make 17 and are refused.
    if (table.size() > 16) Fail(pic.at, "an icon has at most 16 colours");
    int w = pic.Width(), h = pic.Height();
    ByteWriter image;
    // Each picture row costs one 4-bit row and one mask row: at 32 by 32, (16 + 4) * 32 = 640
    // bytes.
    InfoHeader(image, w, 2 * h, 4, (Stride(w, 4) + Stride(w, 1)) * static_cast<std::size_t>(h));
    ColourTable(image, table, 4);
    Rows(image, w, h, 4,
         [&](int x, int y) { return static_cast<unsigned>(drawn[pic.IndexAt(x, y)]); });
    // The AND mask follows the colour rows: 0 lets the colour replace the screen, 1 keeps the
    // screen for the XOR to act on.
    Rows(image, w, h, 1,
         [&](int x, int y) { return pic.colours[pic.IndexAt(x, y)].second.Opaque() ? 0u : 1u; });
    std::vector<std::uint8_t> bytes = image.take();
    std::uint16_t id = next_image++;
    out.resources.push_back({Key{kernel::RT_ICON, {}}, Key{id, {}}, bytes});
    ByteWriter group;
    // Same directory header as for a cursor, but with type 1 for icons.
    group.u16(0).u16(1).u16(1);
    group.u8(static_cast<std::uint8_t>(w)).u8(static_cast<std::uint8_t>(h)).u8(16).u8(0);
    group.u16(1).u16(4).u32(static_cast<std::uint32_t>(bytes.size())).u16(id);
    out.resources.push_back({Key{kernel::RT_GROUP_ICON, {}}, name, group.take()});
}

}  // namespace merok::user::rc
