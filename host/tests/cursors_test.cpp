#include "qrlhost/cursors.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/tests/container_fixture.h"
#include "host/tests/picture_fixtures.h"
#include "merok/bytes.h"
#include "platform/kernel/handles.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/cursor_create.h"
#include "platform/user/resource.h"

namespace {

using namespace merok::host::testing;
using merok::user::HCURSOR;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kImageAt = 22;  // the fixture's image follows header and one entry

// The fixture's cursor as rows: '.' transparent, 'w' white, '#' black (the first 12 of each).
std::vector<std::string> Shape(HCURSOR cursor, int rows = 12, int columns = 12) {
    const merok::user::IconImage* image = merok::user::GetCursorImage(cursor);
    if (!image) return {"<no cursor>"};
    std::vector<std::string> out;
    for (int y = 0; y < rows; ++y) {
        std::string row;
        for (int x = 0; x < columns; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * image->width + x);
            row += image->and_mask[i] ? '.' : image->colours[i] == RGB(255, 255, 255) ? 'w' : '#';
        }
        out.push_back(row);
    }
    return out;
}

const std::vector<std::string> kArrow = [] {
    std::vector<std::string> rows;
    for (int y = 0; y < 12; ++y) rows.push_back(y < 8 ? "wwwwwwww...." : "####........");
    return rows;
}();

// Each test ends with as many cursors alive as it began with.
class CursorTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        live_ = merok::kernel::LiveHandleCount(merok::kernel::HandleKind::kCursor);
    }
    void TearDown() override {
        QLDESTROYCURSOR(&record_);
        EXPECT_EQ(merok::kernel::LiveHandleCount(merok::kernel::HandleKind::kCursor), live_);
    }
    std::string Write(const char* name, const Bytes& bytes) {
        const std::string path = (dir / name).string();
        WriteFile(path, bytes);
        return path;
    }
    // The bytes QLSTORECUSTOMCURSOR writes into a fresh value.
    Bytes Stored(CustomCursor& record) {
        ContainerHandle c = CONTAINERNEW(file("c.app").c_str(), kContainerWrite);
        ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectScreen, "S");
        ContainerDataHandle d = CONTAINERDATANEW(o, 1, 0);
        QLSTORECUSTOMCURSOR(d, &record);
        CONTAINERDATACLOSE(d);
        const std::string bytes = get(o, 1);
        CONTAINEROBJECTCLOSE(o);
        CONTAINERCLOSE(c, 1);
        return {bytes.begin(), bytes.end()};
    }
    // fail_allocation: the restore's first allocation fails.
    std::uint32_t Restore(const Bytes& bytes, CustomCursor& record, bool fail_allocation = false) {
        ContainerHandle c = CONTAINERNEW(file("r.app").c_str(), kContainerWrite);
        ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectScreen, "S");
        put(o, 1, std::string(bytes.begin(), bytes.end()));
        ContainerDataHandle d = CONTAINERDATAOPEN(o, 1, 0);
        if (fail_allocation) QLMEMFORCEALLOCFAIL(0, 1);
        const std::uint32_t result = QLRESTORECUSTOMCURSOR(d, &record);
        QLMEMFORCEALLOCFAIL(-1, 0);
        CONTAINERDATACLOSE(d);
        CONTAINEROBJECTCLOSE(o);
        CONTAINERCLOSE(c, 1);
        return result;
    }

    CustomCursor record_{};
    std::size_t live_ = 0;
};

TEST_F(CursorTest, ACursorFileGivesImageMaskAndHotSpot) {
    ASSERT_TRUE(QLCURSORFROMFILE(FixturePath("cur", "arrow.cur").c_str(), &record_));
    EXPECT_EQ(record_.kind, kCursorCustom);
    EXPECT_EQ(record_.hot_x, 3);
    EXPECT_EQ(record_.hot_y, 5);
    ASSERT_TRUE(record_.dib);
    EXPECT_EQ(Shape(record_.cursor), kArrow);
    const merok::user::IconImage* image = merok::user::GetCursorImage(record_.cursor);
    EXPECT_EQ(image->hotspot.x, 3);
    EXPECT_EQ(image->hotspot.y, 5);
    EXPECT_EQ(Shape(record_.cursor, 32, 32).back(), std::string(32, '.'));

    // Loading again releases the cursor made before (the fixture counts them).
    ASSERT_TRUE(QLCURSORFROMFILE(FixturePath("cur", "arrow.cur").c_str(), &record_));
}

TEST_F(CursorTest, FilesAndDibsThatAreNoSmallCursorAreRefused) {
    const Bytes good = Fixture("cur", "arrow.cur");
    const auto with = [&](std::size_t at, Bytes bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const std::size_t h = kImageAt;  // the DIB header in the file
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"an icon file", Fixture("cur_refused", "icon.ico")},
        {"a first image of 60001 bytes", Fixture("cur_refused", "huge.cur")},
        {"no entries", with(4, {0, 0})},
        {"entry's reserved byte set", with(9, {1})},
        {"image past the end", with(18, {0x20, 0, 0, 0})},
        {"cut in the mask", Bytes(good.begin(), good.end() - 1)},
        {"cut in the header", Bytes(good.begin(), good.begin() + 10)},
        {"width 16", with(h + 4, {16, 0, 0, 0})},
        {"width 64", with(h + 4, {64, 0, 0, 0})},
        {"height 32: no room for a mask", with(h + 8, {32, 0, 0, 0})},
        {"height 128", with(h + 8, {128, 0, 0, 0})},
        {"4 bits a pixel, with no room for the colour image", with(h + 14, {4, 0})},
        {"5 bits a pixel", with(h + 14, {5, 0})},
        {"2 planes", with(h + 12, {2, 0})},
        {"compressed", with(h + 16, {1, 0, 0, 0})},
        {"image size above 60000", with(h + 20, {0x61, 0xEA, 0, 0})},
        {"3 colours used", with(h + 32, {3, 0, 0, 0})},
        {"a core header", with(h, {12, 0, 0, 0})},
    };
    record_.kind = 7;  // a standard cursor stays as it is
    for (const auto& c : cases) {
        EXPECT_FALSE(QLCURSORFROMFILE(Write("bad.cur", c.file).c_str(), &record_)) << c.what;
        EXPECT_EQ(record_.kind, 7) << c.what;
    }
    EXPECT_FALSE(QLCURSORFROMFILE(nullptr, &record_));
    EXPECT_FALSE(QLCURSORFROMFILE((dir / "missing.cur").string().c_str(), &record_));
    EXPECT_FALSE(QLCURSORFROMDIB(nullptr, 0));
}

// Whatever image size a monochrome header gives (here the colour image's 128 bytes, or more
// than there is), and at 4 bits a pixel: the same cursor, kept and stored in the one-bit form
// with both planes.
TEST_F(CursorTest, AnyImageSizeAndColourCursorsGiveTheOneBitCursor) {
    ASSERT_TRUE(QLCURSORFROMFILE(FixturePath("cur", "arrow.cur").c_str(), &record_));
    const Bytes golden = Stored(record_);
    Bytes larger = Fixture("cur", "arrow.cur");
    larger[kImageAt + 21] = 2;  // an image size of 512
    for (const std::string& path :
         {FixturePath("cur", "arrow128.cur"), FixturePath("cur", "arrow4.cur"),
          Write("larger.cur", larger)}) {
        CustomCursor record{};
        ASSERT_TRUE(QLCURSORFROMFILE(path.c_str(), &record)) << path;
        EXPECT_EQ(Shape(record.cursor), kArrow) << path;
        EXPECT_EQ(Stored(record), golden) << path;
        QLDESTROYCURSOR(&record);
    }
    // A colour cursor DIB in a heap block makes its cursor too.
    const Bytes file = Fixture("cur", "arrow4.cur");
    void* block = nullptr;
    ASSERT_EQ(QLALLOC(QLQUERYDEFHEAP(), static_cast<std::uint16_t>(file.size() - kImageAt), &block),
              0);
    std::memcpy(block, file.data() + kImageAt, file.size() - kImageAt);
    const HCURSOR cursor = QLCURSORFROMDIB(block, 0);
    EXPECT_EQ(Shape(cursor), kArrow);
    merok::user::DestroyCursor(cursor);
    QLFREE(block);
}

TEST_F(CursorTest, ADibInAHeapBlockMakesACursorCheckedAgainstTheBlock) {
    const Bytes file = Fixture("cur", "arrow.cur");
    const Bytes dib(file.begin() + kImageAt, file.end());
    void* block = nullptr;
    ASSERT_EQ(QLALLOC(QLQUERYDEFHEAP(), static_cast<std::uint16_t>(dib.size()), &block), 0);
    std::memcpy(block, dib.data(), dib.size());
    const HCURSOR cursor = QLCURSORFROMDIB(block, 3 | (5u << 16));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(Shape(cursor), kArrow);
    EXPECT_EQ(merok::user::GetCursorImage(cursor)->hotspot.y, 5);
    merok::user::DestroyCursor(cursor);
    QLFREE(block);
    // A block too short for its mask.
    ASSERT_EQ(QLALLOC(QLQUERYDEFHEAP(), static_cast<std::uint16_t>(dib.size() - 4), &block), 0);
    std::memcpy(block, dib.data(), dib.size() - 4);
    EXPECT_FALSE(QLCURSORFROMDIB(block, 0));
    QLFREE(block);
}

TEST_F(CursorTest, StoredCursorsAreHotSpotHeaderTableAndImage) {
    ASSERT_TRUE(QLCURSORFROMFILE(FixturePath("cur", "arrow.cur").c_str(), &record_));
    const Bytes file = Fixture("cur", "arrow.cur");
    // The file's header gave no image size; the stored one says 256.
    merok::ByteWriter golden;
    golden.i16(3).i16(5);
    Bytes dib(file.begin() + kImageAt, file.end());
    ASSERT_EQ(merok::load_u32(dib.data() + 20), 0u);
    merok::store_u32(dib.data() + 20, 256);
    golden.bytes(dib);
    const Bytes stored = Stored(record_);
    EXPECT_EQ(stored, golden.data());
    EXPECT_EQ(stored.size(), 4u + 40 + 8 + 256);

    // Restored: the same cursor; the kind is the caller's to set.
    CustomCursor back{};
    const std::uint32_t made = Restore(stored, back);
    ASSERT_NE(made, 0u);
    ASSERT_NE(made, kCursorNoMemory);
    EXPECT_EQ(back.cursor.value, made);
    EXPECT_EQ(back.kind, 0);
    EXPECT_EQ(back.hot_x, 3);
    EXPECT_EQ(Shape(back.cursor), kArrow);
    back.kind = kCursorCustom;
    EXPECT_EQ(Stored(back), stored);
    // Restoring over a custom cursor releases it (the fixture counts cursors).
    EXPECT_NE(Restore(stored, back), 0u);
    EXPECT_EQ(back.kind, kCursorCustom);
    QLDESTROYCURSOR(&back);
    EXPECT_EQ(back.kind, 0);
    EXPECT_FALSE(back.dib);

    // Damaged values make nothing; a failed allocation answers its code and kind 0.
    EXPECT_EQ(Restore(Bytes(stored.begin(), stored.end() - 1), back), 0u);
    Bytes narrow = stored;
    narrow[8] = 16;  // width
    EXPECT_EQ(Restore(narrow, back), 0u);
    EXPECT_EQ(Restore(Bytes(stored.begin(), stored.begin() + 20), back), 0u);
    back.kind = 5;
    EXPECT_EQ(Restore(stored, back, true), kCursorNoMemory);
    EXPECT_EQ(back.kind, 0);
}

TEST_F(CursorTest, CopiesTakeStandardCodesOrMakeTheirOwnCustomCursor) {
    auto& drawn = merok::outside::DrawCalls();
    drawn.clear();
    ScreenObjectRecord object;
    const std::string key = std::to_string(ScrnObjectKey(&object));
    ASSERT_TRUE(QLCURSORFROMFILE(FixturePath("cur", "arrow.cur").c_str(), &record_));

    // Custom onto empty: a DIB of its own, the same cursor.
    CustomCursor copy{};
    ASSERT_TRUE(QLCOPYCURSOR(&object, &copy, &record_));
    EXPECT_EQ(copy.kind, kCursorCustom);
    EXPECT_NE(copy.dib, record_.dib);
    EXPECT_NE(copy.cursor, record_.cursor);
    EXPECT_EQ(copy.hot_y, 5);
    EXPECT_EQ(Shape(copy.cursor), kArrow);
    EXPECT_TRUE(drawn.empty());
    // Onto itself: still the cursor.
    ASSERT_TRUE(QLCOPYCURSOR(&object, &copy, &copy));
    EXPECT_EQ(Shape(copy.cursor), kArrow);

    // A standard cursor onto an object with a custom one: the code, told to the drawing
    // module; the custom cursor is released.
    CustomCursor standard{};
    standard.kind = 4;
    ASSERT_TRUE(QLCOPYCURSOR(&object, &copy, &standard));
    EXPECT_EQ(copy.kind, 4);
    EXPECT_FALSE(copy.dib);
    EXPECT_EQ(drawn, std::vector<std::string>{"cursor " + key + " 4"});
    // Destroying a standard cursor changes nothing.
    QLDESTROYCURSOR(&copy);
    EXPECT_EQ(copy.kind, 4);
    CustomCursor broken{};
    broken.kind = kCursorCustom;  // no DIB to copy
    EXPECT_FALSE(QLCOPYCURSOR(&object, &copy, &broken));
    ScrnForgetObject(&object);
}

}  // namespace
