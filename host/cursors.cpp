// Custom cursors of screen objects: made from ".cur" files and cursor DIBs, stored in
// container values, copied and destroyed. A cursor DIB must be 32 x 32 pixels, at 1, 4, 8 or
// 24 bits a pixel, and every part of it must lie inside its block; the DIB a record keeps
// (and stores) is always the one-bit form with both planes.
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

// The bytes of colour image and mask a stored cursor header promises (its image size, or both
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

// Where a cursor DIB of any depth keeps its parts: the colour table, then the colour image,
// whose size follows from depth and width (the header's image size is often that of the
// colour image alone), then the mask of one bit a pixel.
struct CursorParts {
    std::size_t colours = 0;       // entries of the colour table
    std::size_t image_bytes = 0;   // the colour image
    std::size_t ImageAt() const { return host::kDibHeaderSize + 4 * colours; }
    std::size_t MaskAt() const { return ImageAt() + image_bytes; }
    std::size_t Total() const { return MaskAt() + kPlaneBytes; }
};

std::optional<CursorParts> PartsOf(const BITMAPINFOHEADER& h) {
    const std::uint16_t bits = h.biBitCount;
    if (h.biSize != host::kDibHeaderSize || h.biWidth != kSide || h.biHeight != 2 * kSide ||
        h.biPlanes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24) ||
        h.biCompression != BI_RGB || h.biSizeImage > kMaxImage)
        return std::nullopt;
    CursorParts p;
    const std::size_t depth_colours = bits == 24 ? 0 : std::size_t{1} << bits;
    if (h.biClrUsed > depth_colours) return std::nullopt;
    p.colours = h.biClrUsed ? h.biClrUsed : depth_colours;
    p.image_bytes = (std::size_t{bits} * kSide + 31) / 32 * 4 * kSide;
    return p;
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

namespace {

// The cursor DIB's colour image reduced to one bit a pixel by setting it into a monochrome
// bitmap: its bits, top row first (1 is white); nullopt when graphics cannot do it.
std::optional<std::vector<std::uint8_t>> OneBitImage(std::span<const std::uint8_t> dib,
                                                     const BITMAPINFOHEADER& header,
                                                     const CursorParts& parts) {
    BITMAPINFO info;
    info.bmiHeader = header;
    info.bmiHeader.biHeight = kSide;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(parts.image_bytes);
    info.bmiHeader.biClrUsed = static_cast<DWORD>(parts.colours);
    for (std::size_t i = 0; i < parts.colours; ++i) {
        const std::size_t at = kDibHeaderSize + 4 * i;
        info.bmiColors[i] = {dib[at], dib[at + 1], dib[at + 2], 0};
    }
    const HDC memory = CreateCompatibleDC(HDC{});
    const HBITMAP mono = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(BitmapRowBytes(kSide, 1)) * kSide);
    const bool made =
        memory && mono &&
        SetDIBits(memory, mono, 0, kSide, dib.subspan(parts.ImageAt(), parts.image_bytes), info,
                  DIB_RGB_COLORS) &&
        GetBitmapBits(mono, static_cast<long>(bits.size()), bits.data()) ==
            static_cast<long>(bits.size());
    if (mono) DeleteObject(mono);
    if (memory) DeleteDC(memory);
    if (!made) return std::nullopt;
    return bits;
}

// Rows stored from the bottom, as the DIB keeps them, turned top row first (or back).
std::vector<std::uint8_t> FlippedRows(std::span<const std::uint8_t> plane) {
    std::vector<std::uint8_t> out(kPlaneBytes);
    for (std::size_t row = 0; row < static_cast<std::size_t>(kSide); ++row)
        std::copy_n(plane.begin() + static_cast<std::ptrdiff_t>(row * kRowBytes), kRowBytes,
                    out.begin() + static_cast<std::ptrdiff_t>((kSide - 1 - row) * kRowBytes));
    return out;
}

}  // namespace

HCURSOR CursorFromDibBytes(std::span<const std::uint8_t> dib, std::int16_t hot_x,
                           std::int16_t hot_y) {
    const auto header = HeaderOf(dib);
    const auto parts = header ? PartsOf(*header) : std::nullopt;
    if (!parts || dib.size() < parts->Total()) return HCURSOR{};
    const auto bits = OneBitImage(dib, *header, *parts);
    if (!bits) return HCURSOR{};
    const std::vector<std::uint8_t> and_plane =
        FlippedRows(dib.subspan(parts->MaskAt(), kPlaneBytes));
    return user::CreateCursor(UtilGetMainInstance(), hot_x, hot_y, kSide, kSide, and_plane.data(),
                              bits->data());
}

// The cursor DIB a record keeps: 32 x 32 at one bit a pixel, black and white, both planes
// whole. A colour cursor is reduced to one bit as its cursor was made.
std::optional<std::vector<std::uint8_t>> MonochromeCursorDib(std::span<const std::uint8_t> dib) {
    const auto header = HeaderOf(dib);
    const auto parts = header ? PartsOf(*header) : std::nullopt;
    if (!parts || dib.size() < parts->Total()) return std::nullopt;
    BITMAPINFOHEADER mono = *header;
    mono.biBitCount = 1;
    mono.biSizeImage = 2 * kPlaneBytes;
    mono.biClrUsed = 0;
    mono.biClrImportant = 0;
    ByteWriter w;
    WriteDibHeader(w, mono);
    if (header->biBitCount == 1 && parts->colours == 2) {
        w.bytes(dib.subspan(kDibHeaderSize, kTableBytes + kPlaneBytes));
    } else {
        const auto bits = OneBitImage(dib, *header, *parts);
        if (!bits) return std::nullopt;
        w.u32(0x00000000).u32(0x00FFFFFF);
        w.bytes(FlippedRows(*bits));
    }
    w.bytes(dib.subspan(parts->MaskAt(), kPlaneBytes));
    return w.take();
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
    const auto kept = MonochromeCursorDib(image);
    if (!kept) return false;
    std::uint8_t* dib = HeapCopy(*kept);
    if (!dib) return false;
    const HCURSOR cursor = CursorFromDibBytes(*kept, hot_x, hot_y);
    if (!cursor) {
        QLFREE(dib);
        return false;
    }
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
