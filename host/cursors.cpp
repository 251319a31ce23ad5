// Custom cursors of screen objects: made from ".cur" files and cursor DIBs, stored in
// container values, copied and destroyed. A cursor DIB must be exactly what a cursor is here,
// 32 x 32 pixels at 1 bit a pixel, and every size in it must lie inside its block.
#include "qrlhost/cursors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "host/picture_internal.h"
#include "merok/bytes.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/cursor_create.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"

using namespace merok;
using namespace merok::gdi;
using merok::host::kDibHeaderSize;
using merok::user::HCURSOR;

namespace {

constexpr int kSide = user::kCursorSize;  // 32 pixels each way
constexpr std::size_t kRowBytes = 4;      // 32 pixels at 1 bit
constexpr std::size_t kPlaneBytes = kRowBytes * kSide;
constexpr std::size_t kTableBytes = 8;  // black and white
constexpr std::size_t kHeadBytes = host::kDibHeaderSize + kTableBytes;
constexpr std::uint32_t kMaxImage = 60000;
constexpr std::uint16_t kCursorFileType = 2;

// The bytes of colour image and mask a cursor header promises (its image size, or both
// planes when it gives none); nullopt for any header that is not a 32 x 32 monochrome one.
std::optional<std::uint32_t> CursorImageBytes(const BITMAPINFOHEADER& h) {
    if (h.biSize != host::kDibHeaderSize || h.biWidth != kSide || h.biHeight != 2 * kSide ||
        h.biPlanes != 1 || h.biBitCount != 1 || h.biCompression != BI_RGB ||
        (h.biClrUsed != 0 && h.biClrUsed != 2) || h.biSizeImage > kMaxImage)
        return std::nullopt;
    const std::uint32_t image = h.biSizeImage ? h.biSizeImage : 2 * kPlaneBytes;
    if (image < 2 * kPlaneBytes) return std::nullopt;
    return image;
}

std::optional<BITMAPINFOHEADER> HeaderOf(std::span<const std::uint8_t> dib) {
    try {
        ByteReader r(dib);
        return ReadDibHeader(r);
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

std::uint16_t BlockSize(const void* block) {
    std::uint16_t size = 0;
    return block && QLQUERYSIZE(const_cast<void*>(block), &size) == 0 ? size : 0;
}

// A copy of the bytes in a new default-heap block (null when none can be had).
std::uint8_t* HeapCopy(std::span<const std::uint8_t> bytes) {
    void* block = nullptr;
    if (bytes.size() > 0xFFFF ||
        QLALLOC(QLQUERYDEFHEAP(), static_cast<std::uint16_t>(bytes.size()), &block) != 0)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    return static_cast<std::uint8_t*>(block);
}

// Releases a custom cursor's cursor and DIB, leaving the kind alone.
void ReleaseCustom(CustomCursor* record) {
    if (record->kind != kCursorCustom) return;
    if (record->cursor) user::DestroyCursor(record->cursor);
    if (record->dib) QLFREE(record->dib);
    record->cursor = HCURSOR{};
    record->dib = nullptr;
}

// The record becomes the custom cursor, its old one released.
void InstallCustom(CustomCursor* record, HCURSOR cursor, std::uint8_t* dib, std::int16_t x,
                   std::int16_t y) {
    ReleaseCustom(record);
    record->kind = kCursorCustom;
    record->cursor = cursor;
    record->dib = dib;
    record->hot_x = x;
    record->hot_y = y;
}

}  // namespace

namespace merok::host {

HCURSOR CursorFromDibBytes(std::span<const std::uint8_t> dib, std::int16_t hot_x,
                           std::int16_t hot_y) {
    const auto header = HeaderOf(dib);
    const auto image = header ? CursorImageBytes(*header) : std::nullopt;
    if (!image || dib.size() < kHeadBytes + *image) return HCURSOR{};
    const auto colour = dib.subspan(kHeadBytes, kPlaneBytes);
    const auto mask = dib.subspan(kHeadBytes + kPlaneBytes, kPlaneBytes);

    // The colour image set into a monochrome bitmap comes out as one bit a pixel.
    BITMAPINFO info;
    info.bmiHeader = *header;
    info.bmiHeader.biHeight = kSide;
    info.bmiHeader.biSizeImage = kPlaneBytes;
    info.bmiHeader.biClrUsed = 0;
    for (std::size_t i = 0; i < 2; ++i)
        info.bmiColors[i] = {dib[kDibHeaderSize + 4 * i], dib[kDibHeaderSize + 4 * i + 1],
                             dib[kDibHeaderSize + 4 * i + 2], 0};
    const HDC memory = CreateCompatibleDC(HDC{});
    const HBITMAP mono = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(BitmapRowBytes(kSide, 1)) * kSide);
    const bool made = memory && mono &&
                      SetDIBits(memory, mono, 0, kSide, colour, info, DIB_RGB_COLORS) &&
                      GetBitmapBits(mono, static_cast<long>(bits.size()), bits.data()) ==
                          static_cast<long>(bits.size());
    if (mono) DeleteObject(mono);
    if (memory) DeleteDC(memory);
    if (!made) return HCURSOR{};
    // The mask's rows are stored from the bottom.
    std::vector<std::uint8_t> and_plane(kPlaneBytes);
    for (std::size_t row = 0; row < static_cast<std::size_t>(kSide); ++row)
        std::copy_n(mask.begin() + static_cast<std::ptrdiff_t>(row * kRowBytes), kRowBytes,
                    and_plane.begin() + static_cast<std::ptrdiff_t>((kSide - 1 - row) * kRowBytes));
    return user::CreateCursor(UtilGetMainInstance(), hot_x, hot_y, kSide, kSide, and_plane.data(),
                              bits.data());
}

bool CursorFromFileBytes(std::span<const std::uint8_t> file, CustomCursor* record) {
    if (!record) return false;
    std::span<const std::uint8_t> image;
    std::int16_t hot_x = 0, hot_y = 0;
    try {
        ByteReader r(file);
        r.skip(2);  // reserved
        const std::uint16_t type = r.u16(), count = r.u16();
        if (type != kCursorFileType || count == 0) return false;
        r.skip(3);  // width, height, colours
        if (r.u8() != 0) return false;
        hot_x = r.i16();
        hot_y = r.i16();
        const std::uint32_t size = r.u32(), offset = r.u32();
        if (size > kMaxImage) return false;
        r.seek(offset);
        image = r.bytes(size);
    } catch (const ByteRangeError&) {
        return false;
    }
    std::uint8_t* dib = HeapCopy(image);
    if (!dib) return false;
    const HCURSOR cursor = CursorFromDibBytes(image, hot_x, hot_y);
    if (!cursor) {
        QLFREE(dib);
        return false;
    }
    // A header that gave no image size gets it, so that the stored form carries the image.
    if (load_u32(dib + 20) == 0) store_u32(dib + 20, 2 * kPlaneBytes);
    InstallCustom(record, cursor, dib, hot_x, hot_y);
    return true;
}

}  // namespace merok::host

extern "C" {

std::uint8_t QLCURSORFROMFILE(const char* path, CustomCursor* record) {
    if (!path || !record) return 0;
    const auto file = host::ReadPictureFile(path);
    return file && host::CursorFromFileBytes(*file, record);
}

HCURSOR QLCURSORFROMDIB(const void* dib, std::uint32_t hot_spot) {
    const std::uint16_t size = BlockSize(dib);
    if (!size) return HCURSOR{};
    return host::CursorFromDibBytes({static_cast<const std::uint8_t*>(dib), size},
                                    static_cast<std::int16_t>(hot_spot & 0xFFFF),
                                    static_cast<std::int16_t>(hot_spot >> 16));
}

void QLSTORECUSTOMCURSOR(ContainerDataHandle value, CustomCursor* record) {
    if (!value || !record || record->kind != kCursorCustom || !record->dib) return;
    const std::span<const std::uint8_t> dib(record->dib, BlockSize(record->dib));
    const auto header = HeaderOf(dib);
    const auto image = header ? CursorImageBytes(*header) : std::nullopt;
    if (!image || dib.size() < kHeadBytes + *image) return;
    ByteWriter w;
    w.i16(record->hot_x).i16(record->hot_y);
    BITMAPINFOHEADER stored = *header;
    stored.biSizeImage = *image;
    WriteDibHeader(w, stored);
    w.bytes(dib.subspan(kDibHeaderSize, kTableBytes + *image));
    const auto& bytes = w.data();
    for (std::size_t at = 0; at < bytes.size();) {
        const auto piece =
            static_cast<std::uint16_t>(std::min(host::kPicturePiece, bytes.size() - at));
        if (CONTAINERWRITE(value, bytes.data() + at, piece) != piece) return;
        at += piece;
    }
}

std::uint32_t QLRESTORECUSTOMCURSOR(ContainerDataHandle value, CustomCursor* record) {
    if (!value || !record) return 0;
    std::array<std::uint8_t, 4 + kDibHeaderSize> head;
    if (CONTAINERREAD(value, head.data(), head.size()) != static_cast<std::int16_t>(head.size()))
        return 0;
    ByteReader r(head.data(), head.size());
    const std::int16_t hot_x = r.i16(), hot_y = r.i16();
    const BITMAPINFOHEADER header = ReadDibHeader(r);
    const auto image = CursorImageBytes(header);
    if (!image) return 0;
    void* block = nullptr;
    if (QLALLOC(QLQUERYDEFHEAP(), static_cast<std::uint16_t>(kHeadBytes + *image), &block) != 0) {
        ReleaseCustom(record);
        record->kind = 0;
        return kCursorNoMemory;
    }
    auto* dib = static_cast<std::uint8_t*>(block);
    std::copy(head.begin() + 4, head.end(), dib);
    const auto rest = static_cast<std::uint16_t>(kTableBytes + *image);
    HCURSOR cursor;
    if (CONTAINERREAD(value, dib + kDibHeaderSize, rest) == static_cast<std::int16_t>(rest))
        cursor = host::CursorFromDibBytes({dib, kHeadBytes + *image}, hot_x, hot_y);
    if (!cursor) {
        QLFREE(dib);
        return 0;
    }
    // The caller sets the kind; a custom cursor the record held is released.
    const std::int16_t kind = record->kind;
    InstallCustom(record, cursor, dib, hot_x, hot_y);
    record->kind = kind;
    return cursor.value;
}

void QLDESTROYCURSOR(CustomCursor* record) {
    if (!record || record->kind != kCursorCustom) return;
    ReleaseCustom(record);
    record->kind = 0;
    record->hot_x = record->hot_y = 0;
}

std::uint8_t QLCOPYCURSOR(ScreenObjectRecord* target_object, CustomCursor* target,
                          CustomCursor* source) {
    if (!target || !source) return 0;
    if (source->kind != kCursorCustom) {
        // A standard cursor: the target's own custom cursor, if any, goes first.
        const std::int16_t code = source->kind;
        QLDESTROYCURSOR(target);
        target->kind = code;
        DrawSetObjectCursor(target_object, code);
        return 1;
    }
    const std::span<const std::uint8_t> dib(source->dib, BlockSize(source->dib));
    if (dib.empty()) return 0;
    std::uint8_t* copy = HeapCopy(dib);
    if (!copy) return 0;
    const HCURSOR cursor = host::CursorFromDibBytes(dib, source->hot_x, source->hot_y);
    if (!cursor) {
        QLFREE(copy);
        return 0;
    }
    // Made before the target's old cursor goes: target and source may be one record.
    InstallCustom(target, cursor, copy, source->hot_x, source->hot_y);
    return 1;
}

}  // extern "C"
