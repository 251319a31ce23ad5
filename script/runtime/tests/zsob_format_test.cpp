// The compiled module record stream: header bytes, chunking, and hostile streams refused.
#include <gtest/gtest.h>

#include "script/core/script_error.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/modules/zsob_format.h"
#include "testkit/testkit.h"

namespace merok::script {
namespace {

struct ImageModule {
    ScriptModule m;
    // Builds a module without a session. The code bytes 1, 2, 3 and so on are plain filler that
    // wraps to 0 after 255, while the six data bytes and compare mode 1 are values the header test
    // looks for.
    explicit ImageModule(std::string_view name, std::uint16_t code_bytes = 3) {
        InitModuleImage(nullptr, nullptr, 1024, 1024, 1024, 0, m);
        SetModuleName(m, name);
        for (std::uint16_t i = 0; i < code_bytes; ++i)
            EmitOpcode(static_cast<std::uint8_t>(i + 1), m);
        ReserveDataSpace(6, false, m);
        m.initialize = 0;
        m.text_compare_mode = 1;
    }
};

std::vector<ZsobRecord> Records(const ScriptModule& m, bool visible = false) {
    std::vector<ZsobRecord> out;
    WriteZsobRecords(m, visible, [&](const ZsobRecord& r) { out.push_back(r); });
    return out;
}

// The image read back from a byte stream, or the error number that refused it.
std::uint16_t ReadStatus(const std::vector<std::uint8_t>& bytes, ZsobImage* out = nullptr) {
    try {
        ByteReader in(bytes);
        // The reader pulls one record at a time through the callback, and `in` keeps the position
        // between the calls.
        ZsobImage image = ReadZsobRecords([&](ZsobRecord& r) { return NextZsobRecord(in, r); });
        if (out) *out = std::move(image);
        return 0;
    } catch (...) {
        // The number is taken inside the handler, while the exception is still current. `out`
        // stays untouched on this path.
        return CaughtErrorNumber();
    }
}

TEST(ZsobFormat, HeaderBytes) {
    ImageModule mod("Demo");
    auto recs = Records(mod.m, true);
    ASSERT_EQ(recs.front().type, kZsobHeader);
    const auto& h = recs.front().data;
    ASSERT_EQ(h.size(), kZsobHeaderSize);
    // magic, version 2, revision 34, 0, flags 3, name offset, symbol count 0, code used 3,
    // data used 6, symbols used 2, name pool used.
    std::vector<std::uint8_t> head(h.begin(), h.begin() + 20);
    // These two depend on how the name pool was filled, so they are read from the module. The
    // header stores them low byte first: 0x0123 becomes 23 01.
    std::uint16_t name = mod.m.name_offset, pool = mod.m.names.used;
    char expect[80];
    std::snprintf(expect, sizeof expect,
                  "5a534f42 02 22 00 03 %02x%02x 0000 0300 0600 0200 %02x%02x", name & 0xFF,
                  name >> 8, pool & 0xFF, pool >> 8);
    EXPECT_EQ(head, merok::testkit::hex(expect));
    EXPECT_EQ(std::vector<std::uint8_t>(h.begin() + 276, h.end()),
              merok::testkit::hex("01 00 00 00"));  // compare mode
    EXPECT_EQ(h[7] & kZsobFlagVisible, kZsobFlagVisible);
    // Only the visible bit follows the argument. The other flag is set either way, so byte 7 is 3
    // with the argument and the bare flag without it.
    EXPECT_EQ(Records(mod.m, false).front().data[7], kZsobFlagAlways);
    EXPECT_EQ(recs.back().type, kZsobEnd);
    EXPECT_TRUE(recs.back().data.empty());
}

TEST(ZsobFormat, ChunksSplitAt4090Bytes) {
    // A chunk record carries a two-byte block offset before at most 4090 bytes, so a full one is
    // 4092 long. 8181 code bytes split into 4090, 4090 and 1, hence the lengths 4092, 4092 and 3,
    // and empty code writes no chunk at all.
    struct Case {
        std::uint16_t code;
        std::vector<std::size_t> lengths;  // of the code chunks' records
    } cases[] = {{0, {}}, {4090, {4092}}, {4091, {4092, 3}}, {8181, {4092, 4092, 3}}};
    for (const Case& c : cases) {
        ImageModule mod("C", c.code);
        std::vector<std::size_t> lengths;
        std::vector<std::uint16_t> offsets;
        for (const auto& r : Records(mod.m))
            if (r.type == kZsobCodeChunk) {
                lengths.push_back(r.data.size());
                // The offset is stored low byte first and counts from the start of the block: FA
                // 0F is 4090, where the second chunk begins.
                offsets.push_back(static_cast<std::uint16_t>(r.data[0] | (r.data[1] << 8)));
            }
        EXPECT_EQ(lengths, c.lengths) << c.code;
        for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(offsets[i], i * kZsobChunkBytes);
        ZsobImage image;
        ASSERT_EQ(ReadStatus(EncodeZsobStream(mod.m, false), &image), 0);
        EXPECT_TRUE(std::equal(image.code.begin(), image.code.end(), mod.m.code.bytes().begin()));
        // The comparison above runs only as far as the image's code, so this size check is what
        // catches an image that came back too short.
        EXPECT_EQ(image.code.size(), c.code);
    }
}

TEST(ZsobFormat, RoundTripKeepsBlocksAndFields) {
    ImageModule mod("Round");
    ZsobImage image;
    ASSERT_EQ(ReadStatus(EncodeZsobStream(mod.m, true), &image), 0);
    EXPECT_EQ(image.header.name_offset, mod.m.name_offset);
    EXPECT_EQ(image.header.heads, mod.m.names.heads);
    EXPECT_EQ(image.header.data_used, 6);
    EXPECT_EQ(image.header.flags, kZsobFlagAlways | kZsobFlagVisible);
    EXPECT_TRUE(std::equal(image.names.begin(), image.names.end(), mod.m.names.block.begin()));
    EXPECT_EQ(image.symbols.size(), mod.m.symbols.used);
}

// Builds a stream from records given as (type, data).
std::vector<std::uint8_t> Stream(const std::vector<ZsobRecord>& recs) {
    // Lengths are taken from the data and nothing is checked, so a test can put together streams
    // that the module writer would not produce.
    ByteWriter w;
    for (const auto& r : recs)
        w.u16(r.type).u16(static_cast<std::uint16_t>(r.data.size())).bytes(r.data);
    return w.take();
}

TEST(ZsobFormat, VersionsAndRecordKinds) {
    ImageModule mod("V");
    auto base = Records(mod.m);
    auto with_header = [&](std::uint8_t version, std::uint8_t revision) {
        // Works on a copy, so that each version pair is tried on an otherwise sound stream.
        auto recs = base;
        recs[0].data[4] = version;
        recs[0].data[5] = revision;
        return ReadStatus(Stream(recs));
    };
    EXPECT_EQ(with_header(2, 34), 0);
    EXPECT_EQ(with_header(1, 7), 0);
    // A refused version has its own number, 37, apart from the 36 for malformed records and the 38
    // for a stream without its end record.
    EXPECT_EQ(with_header(2, 33), 37);
    EXPECT_EQ(with_header(3, 34), 37);

    auto foreign = base;  // a record of an unknown type between chunks is skipped
    foreign.insert(foreign.begin() + 2, ZsobRecord{9, {1, 2, 3}});
    EXPECT_EQ(ReadStatus(Stream(foreign)), 0);

    // `damage` gets a fresh copy of the records each time, so the cases do not add up. Record 0 is
    // the header and record 1 the first chunk, whose first two bytes are its block offset.
    struct Case {
        const char* what;
        std::function<void(std::vector<ZsobRecord>&)> damage;
        std::uint16_t status;
    } cases[] = {
        {"no header first", [](auto& r) { std::swap(r[0], r[1]); }, 36},
        {"bad magic", [](auto& r) { r[0].data[0] = 'X'; }, 36},
        {"short header", [](auto& r) { r[0].data.resize(279); }, 36},
        {"chunk past block", [](auto& r) { r[1].data[0] = 0xF0; }, 36},
        {"chunk without offset", [](auto& r) { r[1].data.resize(1); }, 36},
        {"type 32", [](auto& r) { r[1].type = 32; }, 36},
        {"name outside pool",
         [](auto& r) {
             // Together the two bytes give the offset 0x7FFF, or 32767, far past the names this
             // small module holds.
             r[0].data[8] = 0xFF;
             r[0].data[9] = 0x7F;
         },
         36},
        {"no end record", [](auto& r) { r.pop_back(); }, 38},
    };
    for (const Case& c : cases) {
        auto recs = base;
        c.damage(recs);
        EXPECT_EQ(ReadStatus(Stream(recs)), c.status) << c.what;
    }
}

TEST(ZsobFormat, TruncatedAndFlippedStreamsNeverCrash) {
    ImageModule mod("Fuzz", 40);
    auto bytes = EncodeZsobStream(mod.m, false);
    // Each proper prefix is tried, from the empty stream to the one that lacks just the last byte.
    // The end record comes last, so none of them can be complete.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(ReadStatus(cut), 0) << n;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            // One bit is changed per stream. The status is not compared, because a flip inside a
            // code byte may still leave a stream that can be read.
            auto flipped = bytes;
            flipped[i] ^= static_cast<std::uint8_t>(1 << bit);
            ReadStatus(flipped);  // refused or read; never out of bounds
        }
}

}  // namespace
}  // namespace merok::script
