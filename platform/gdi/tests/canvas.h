// Test helpers of graphics: a memory context over a colour bitmap, pictures of its pixels as
// text rows for hand-drawn expectations, and live-object counts to find leaks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace merok::gdi::testing {

// A white colour bitmap of the size in a memory context; both end with the canvas.
class Canvas {
public:
    Canvas(int width, int height, bool mono = false) {
        dc_ = CreateCompatibleDC(HDC{});
        bitmap_ = mono ? CreateBitmap(width, height, 1, 1, nullptr)
                       : CreateCompatibleBitmap(HDC{}, width, height);
        old_ = SelectObject(dc_, bitmap_);
        PatBlt(dc_, 0, 0, width, height, WHITENESS);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// One character a pixel: '.' white, '#' black, and the legend's characters for other colours
// ('?' for any colour not named).
inline std::vector<std::string> Picture(HDC dc, const RECT& area,
                                        const std::map<COLORREF, char>& legend = {}) {
    std::vector<std::string> rows;
    for (int y = area.top; y < area.bottom; ++y) {
        std::string row;
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            if (auto it = legend.find(c); it != legend.end())
                row += it->second;
            else if (c == RGB(255, 255, 255))
                row += '.';
            else if (c == RGB(0, 0, 0))
                row += '#';
            else
                row += '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Live objects of every graphics kind, to compare before and after.
inline std::array<std::size_t, 7> LiveObjects() {
    GetStockObject(WHITE_BRUSH);  // stock objects exist from the first call on
    return {LiveHandleCount(HandleKind::kDC),     LiveHandleCount(HandleKind::kPen),
            LiveHandleCount(HandleKind::kBrush),  LiveHandleCount(HandleKind::kFont),
            LiveHandleCount(HandleKind::kBitmap), LiveHandleCount(HandleKind::kRegion),
            LiveHandleCount(HandleKind::kPalette)};
}

// Selects an object for a scope, then puts the displaced one back and deletes it.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
    ~Selected() {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
};

// Compares a bitmap with the golden PNG testdata/<name>.png; with MEROK_UPDATE_GOLDENS set in
// the environment the file is written anew instead (look at it before committing).
inline void ExpectGolden(HBITMAP bitmap, const std::string& name) {
    const std::string path = std::string(MEROK_TESTDATA) + "/" + name + ".png";
    const auto raster = BitmapRaster(bitmap);
    ASSERT_TRUE(raster);
    if (std::getenv("MEROK_UPDATE_GOLDENS")) {
        ASSERT_TRUE(SaveBitmapPng(bitmap, path));
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto golden = DecodePng(bytes);
    ASSERT_TRUE(golden) << path;
    EXPECT_TRUE(*golden == *raster) << name << " differs from " << path;
}

}  // namespace merok::gdi::testing
