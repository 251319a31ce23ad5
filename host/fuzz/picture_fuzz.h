// What the picture fuzz targets share: a bound on the bitmaps they let the readers make, so
// that the replay of every cut and flip stays quick, a canvas to draw on, and the check that
// what is stored reads back.
#pragma once

#include <cstdint>
#include <span>

#include "host/picture_internal.h"
#include "merok/bytes.h"
#include "platform/gdi/gdi.h"
#include "qrlhost/device.h"

namespace merok::host::fuzzing {

inline constexpr long long kMaxFuzzPixels = 1 << 16;

// False when the 40-byte header at the offset names a bitmap larger than the bound (headers
// that are cut or of another size are left to the readers).
inline bool SmallDib(std::span<const std::uint8_t> data, std::size_t header_at) {
    if (data.size() < header_at + 12) return true;
    ByteReader r(data.subspan(header_at));
    if (r.u32() != 40) return true;
    const long long width = r.i32(), height = r.i32();
    return width * (height < 0 ? -height : height) <= kMaxFuzzPixels;
}

// A small white canvas with a Device bound to it.
class FuzzCanvas {
public:
    FuzzCanvas() {
        dc_ = gdi::CreateCompatibleDC(gdi::HDC{});
        bitmap_ = gdi::CreateCompatibleBitmap(gdi::HDC{}, 16, 16);
        old_ = gdi::SelectObject(dc_, bitmap_);
        DEVICESETCONTEXT(&device_, nullptr, dc_);
    }
    ~FuzzCanvas() {
        DEVICESETCONTEXT(&device_, nullptr, gdi::HDC{});
        gdi::SelectObject(dc_, old_);
        gdi::DeleteObject(bitmap_);
        gdi::DeleteDC(dc_);
    }
    FuzzCanvas(const FuzzCanvas&) = delete;
    FuzzCanvas& operator=(const FuzzCanvas&) = delete;
    Device* device() { return &device_; }

private:
    gdi::HDC dc_;
    gdi::HBITMAP bitmap_;
    gdi::HGDIOBJ old_;
    Device device_;
};

// Stores the picture in the form given and reads it back; a stored picture that does not read
// stops the run.
inline void ExpectStoredFormReads(const Picture& picture, bool plain_file) {
    const auto stored = StoredPictureBytes(picture, plain_file);
    if (!stored) return;
    Picture back;
    QLINITPICTURE(&back);
    const bool read = plain_file ? PictureFromStorageBytes(*stored, &back)
                                 : RestorePictureFromBytes(*stored, &back, kPictureDataVersion);
    if (!read) __builtin_trap();
    QLDELETEPICTURE(&back);
}

}  // namespace merok::host::fuzzing
