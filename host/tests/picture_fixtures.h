// Helpers of the picture tests: the fixture files, a picture that must leave no object or
// list behind, pixels of bitmaps and rendered pictures as text rows, and stored pictures
// written to and read from real container values.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host/tests/container_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/canvas.h"
#include "qrlhost/pictures.h"

namespace merok::host::testing {

using gdi::COLORREF;
using gdi::RGB;

inline std::string FixturePath(const char* folder, const char* name) {
    return std::string(MEROK_TESTDATA) + "/pictures/" + folder + "/" + name;
}

inline std::vector<std::uint8_t> Fixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> Fixture(const char* folder, const char* name) {
    return Fixture(FixturePath(folder, name));
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The colours the rows name: white '.', black '#', red, green, blue, grey.
inline const std::map<COLORREF, char>& Legend() {
    static const std::map<COLORREF, char> legend{{RGB(255, 0, 0), 'r'},     {RGB(0, 255, 0), 'g'},
                                                 {RGB(0, 0, 255), 'b'},     {RGB(77, 77, 77), '7'},
                                                 {RGB(150, 150, 150), '5'}, {RGB(28, 28, 28), '2'}};
    return legend;
}

inline std::vector<std::string> BitmapRows(gdi::HBITMAP bitmap) {
    gdi::BITMAP bm;
    if (!gdi::GetObject(bitmap, &bm)) return {"<no bitmap>"};
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
    auto rows = gdi::testing::Picture(dc, {0, 0, bm.bmWidth, bm.bmHeight}, Legend());
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return rows;
}

inline std::vector<COLORREF> Colors(const UtilList* table) {
    std::vector<COLORREF> colors;
    for (const UtilListNode* n = table ? table->first : nullptr; n; n = n->next)
        colors.push_back(static_cast<COLORREF>(reinterpret_cast<std::uintptr_t>(n->element)));
    return colors;
}

// A white canvas with a Device bound to it.
class DeviceCanvas {
public:
    DeviceCanvas(int width, int height) : canvas_(width, height), width_(width), height_(height) {
        DEVICESETCONTEXT(&device_, nullptr, canvas_.dc());
    }
    ~DeviceCanvas() { DEVICESETCONTEXT(&device_, nullptr, gdi::HDC{}); }
    Device* device() { return &device_; }
    gdi::HDC dc() const { return canvas_.dc(); }
    std::vector<std::string> Rows() const {
        return gdi::testing::Picture(canvas_.dc(), {0, 0, width_, height_}, Legend());
    }

private:
    gdi::testing::Canvas canvas_;
    Device device_;
    int width_, height_;
};

// The picture stretched over a 10 x 6 canvas.
inline std::vector<std::string> Rendered(Picture picture) {
    DeviceCanvas canvas(10, 6);
    picture.sizing = kSizingStretched;
    const gdi::RECT rect{0, 0, 10, 6};
    QLRENDERPICTURE(&picture, canvas.device(), &rect, 0, 0, 0);
    return canvas.Rows();
}

// A test that owns an initialised picture, pic_, deleted at the end, and checks that no
// graphics object and no list outlives the test.
class PictureTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        objects_ = gdi::testing::LiveObjects();
        lists_ = UtilListLiveCount();
        QLINITPICTURE(&pic_);
    }
    void TearDown() override {
        QLDELETEPICTURE(&pic_);
        EXPECT_EQ(gdi::testing::LiveObjects(), objects_);
        EXPECT_EQ(UtilListLiveCount(), lists_);
    }

    // The bytes QLSTOREPICTURE writes into a fresh container value, then the trailer.
    std::vector<std::uint8_t> Stored(Picture& picture, std::vector<std::uint8_t> trailer = {}) {
        ContainerHandle c = CONTAINERNEW(NextFile().c_str(), kContainerWrite);
        ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectScreen, "S");
        ContainerDataHandle d = CONTAINERDATANEW(o, 1, 0);
        EXPECT_TRUE(QLSTOREPICTURE(d, &picture));
        if (!trailer.empty())
            CONTAINERWRITE(d, trailer.data(), static_cast<std::uint16_t>(trailer.size()));
        CONTAINERDATACLOSE(d);
        const std::string bytes = get(o, 1);
        CONTAINEROBJECTCLOSE(o);
        CONTAINERCLOSE(c, 1);
        return {bytes.begin(), bytes.end()};
    }

    // Restores one picture (or two in a row) from a container value holding the bytes, and
    // checks that what follows is the trailer.
    bool Restore(const std::vector<std::uint8_t>& bytes, Picture* picture, std::uint16_t version,
                 const std::vector<std::uint8_t>& trailer) {
        return RestoreInto(bytes, {picture}, version, trailer);
    }
    bool RestoreTwo(const std::vector<std::uint8_t>& bytes, Picture* first, Picture* second,
                    std::uint16_t version) {
        return RestoreInto(bytes, {first, second}, version, {});
    }

    Picture pic_;

private:
    bool RestoreInto(const std::vector<std::uint8_t>& bytes, std::vector<Picture*> pictures,
                     std::uint16_t version, const std::vector<std::uint8_t>& trailer) {
        ContainerHandle c = CONTAINERNEW(NextFile().c_str(), kContainerWrite);
        ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectScreen, "S");
        put(o, 1, std::string(bytes.begin(), bytes.end()));
        ContainerDataHandle d = CONTAINERDATAOPEN(o, 1, 0);
        bool all = true;
        for (Picture* p : pictures) all = QLRESTOREPICTURE(d, p, version) && all;
        if (all) {
            std::vector<std::uint8_t> rest(trailer.size() + 1);
            const std::int16_t n =
                CONTAINERREAD(d, rest.data(), static_cast<std::uint16_t>(rest.size()));
            rest.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            EXPECT_EQ(rest, trailer);
        }
        CONTAINERDATACLOSE(d);
        CONTAINEROBJECTCLOSE(o);
        CONTAINERCLOSE(c, 1);
        return all;
    }
    std::string NextFile() { return file(("p" + std::to_string(files_++) + ".app").c_str()); }

    std::array<std::size_t, 7> objects_{};
    std::uint32_t lists_ = 0;
    int files_ = 0;
};

}  // namespace merok::host::testing
