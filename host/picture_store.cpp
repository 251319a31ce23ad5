// The stored forms of a picture: in a container value (a 4-byte head of kind, sizing and
// placement; a bitmap as the DIB made from it, a metafile as its mapping mode, extents, size
// and bits) and in a plain file (the kind byte, then for a picture its sizing and placement,
// and a bitmap's DIB). One writer and one reader serve the container, the plain file and
// memory.
#include <algorithm>

#include "host/picture_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_store.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;
using kernel::HGLOBAL;

namespace {

// The origins that LeftFrom passes to CONTAINERSEEK and STORAGESEEK.
constexpr std::uint16_t kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2;

// The stored DIB of a bitmap: its header, the colour table the header describes and the bits
// (so that a reader, which takes the table's size from the header, finds the bits in place).
bool WriteBitmapDib(ByteWriter& w, const Picture& p) {
    // The palette is built from the picture's table so that QLDDBTODIB can match the pixels to
    // those colours. A table of 2, 16 or 256 entries also fixes the depth; one of another size but
    // 0 passes depth 0, and QLDDBTODIB then goes by the bitmap.
    const HPALETTE palette = QLPALETTEFROMCOLORTABLE(p.color_table);
    const HGLOBAL dib =
        QLDDBTODIB(p.bitmap, palette, DibDepthForTable(UtilListCount(p.color_table)));
    if (palette) DeleteObject(palette);
    const std::vector<std::uint8_t> bytes = BlockBytes(dib);
    if (dib) kernel::GlobalFree(dib);
    // Also reached when no DIB was made, since BlockBytes gives nothing for a handle of 0. Nothing
    // has gone into the writer yet.
    if (bytes.empty()) return false;
    try {
        ByteReader r(bytes);
        const auto layout = CheckDibHeader(ReadDibHeader(r));
        if (!layout || layout->TotalBytes() > bytes.size()) return false;
        // A global block may be larger than was asked for, so just the length worked out from the
        // header is written. Extra bytes would shift whatever a reader looks for after the DIB.
        w.bytes(std::span(bytes).first(layout->TotalBytes()));
        return true;
    } catch (const ByteRangeError&) {
        return false;
    }
}

// Writes mapping mode, two extents and the size, 2 + 2 + 2 + 4 = 10 bytes, then the bits.
// ReadMetafile takes the same fields in the same order, so the two must change together.
bool WriteMetafile(ByteWriter& w, const Picture& p) {
    // GetMetaFileBits uses up the handle it is given, so it gets a copy and the picture keeps its
    // own metafile.
    const HMETAFILE copy = CopyMetaFile(p.metafile.metafile, nullptr);
    if (!copy) return false;
    const HGLOBAL bits = GetMetaFileBits(copy);  // ends the copy's handle
    const std::vector<std::uint8_t> bytes = BlockBytes(bits);
    if (bits) kernel::GlobalFree(bits);
    if (bytes.empty()) return false;
    w.i16(p.metafile.mapping_mode).i16(p.metafile.x_extent).i16(p.metafile.y_extent);
    w.u32(static_cast<std::uint32_t>(bytes.size()));
    w.bytes(bytes);
    return true;
}

// The count often comes from the stored data itself. Comparing it with what is left before the
// resize keeps a wrong length from asking for memory that the source could never fill.
bool ReadExactly(PictureSource& source, std::vector<std::uint8_t>& out, std::uint64_t count) {
    if (count > source.Remaining()) return false;
    out.resize(static_cast<std::size_t>(count));
    return source.Read(out);
}

// Takes a fixed-size head in one read, so a source that ends too soon is noticed here and not
// halfway through the fields.
template <std::size_t N>
std::optional<ByteReader> ReadFixed(PictureSource& source, std::array<std::uint8_t, N>& buffer) {
    if (!source.Read(buffer)) return std::nullopt;
    return ByteReader(buffer.data(), N);
}

// A stored DIB (header, table, bits) made into a bitmap with its colour table.
bool ReadBitmapDib(PictureSource& source, HBITMAP& bitmap, ColorTable& table) {
    std::array<std::uint8_t, kDibHeaderSize> head;
    auto r = ReadFixed(source, head);
    if (!r) return false;
    // The header alone says how many bytes follow. A 16 by 16 picture at 4 bits with a full table
    // has 16 * 4 = 64 bytes of table and 16 rows of 8 bytes, so 192 bytes are read after the 40 of
    // the header.
    const auto layout = CheckDibHeader(ReadDibHeader(*r));
    if (!layout) return false;
    std::vector<std::uint8_t> rest;
    if (!ReadExactly(source, rest, layout->TableBytes() + std::uint64_t{layout->image_size}))
        return false;
    ByteWriter w;
    // The checked header is written rather than the bytes read, so that an image size stored as 0
    // is now filled in.
    WriteDibHeader(w, layout->header);
    w.bytes(rest);
    const HGLOBAL dib = BlockOf(w.data());
    if (!dib) return false;
    // BitmapFromDib leaves the DIB to its caller, so the block is freed whether or not a bitmap
    // was made.
    const bool made = BitmapFromDib(dib, bitmap, table);
    kernel::GlobalFree(dib);
    return made;
}

bool ReadMetafile(PictureSource& source, MetafilePicture& m) {
    std::array<std::uint8_t, 10> head;
    auto r = ReadFixed(source, head);
    if (!r) return false;
    m.mapping_mode = r->i16();
    m.x_extent = r->i16();
    m.y_extent = r->i16();
    std::vector<std::uint8_t> bits;
    // The size that the metafile's own records give must equal the stored count exactly; both a
    // cut off metafile and one with bytes left over are refused.
    if (!ReadExactly(source, bits, r->u32()) || CheckedMetaFileSize(bits) != bits.size())
        return false;
    const HGLOBAL block = BlockOf(bits);
    if (!block) return false;
    // On success the block belongs to the metafile and must not be freed here. Only when no handle
    // comes back is it still ours.
    m.metafile = SetMetaFileBits(block);
    if (m.metafile) return true;
    kernel::GlobalFree(block);
    return false;
}

// What a reader took, put into the picture in place of its old contents.
struct Restored {
    std::uint8_t kind = kPictureNone;
    // Left unset when the stored form carries neither sizing nor placement; the picture then keeps
    // the values it had.
    std::optional<std::uint8_t> sizing;
    std::optional<std::uint16_t> placement;
    HBITMAP bitmap;
    ColorTable table = nullptr;
    MetafilePicture metafile{};

    // The release must come first: it clears the kind and the handles that are set next.
    // Afterwards the picture owns the bitmap, table or metafile, so this may run only once for
    // each Restored.
    void Into(Picture* p) const {
        ReleasePicture(p);
        p->kind = kind;
        if (sizing) p->sizing = *sizing;
        if (placement) p->placement = *placement;
        p->bitmap = bitmap;
        p->color_table = table;
        if (kind == kPictureMetafile) p->metafile = metafile;
    }
};

bool ReadSizingAndPlacement(PictureSource& source, Restored& out) {
    std::array<std::uint8_t, 3> rest;
    auto r = ReadFixed(source, rest);
    if (!r) return false;
    out.sizing = r->u8();
    out.placement = r->u16();
    return true;
}

// Keeps a view of the bytes and not a copy, so the memory must last as long as the source.
class MemorySource : public PictureSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Read(std::span<std::uint8_t> out) override {
        // at_ never passes the end, so the subtraction cannot wrap. A request for too much copies
        // nothing and leaves the position where it was.
        if (out.size() > bytes_.size() - at_) return false;
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), out.size(), out.begin());
        at_ += out.size();
        return true;
    }
    std::uint64_t Remaining() override { return bytes_.size() - at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The bytes left in a source that can tell its position and end.
template <class Seek>
std::uint64_t LeftFrom(Seek seek) {
    // The position is noted, the end is found, and the source is put back where it stood so that
    // the next read goes on from there.
    const std::int32_t here = seek(0, kSeekCurrent);
    const std::int32_t end = seek(0, kSeekEnd);
    seek(here, kSeekStart);
    // A failed seek shows as a negative position or as an end before it, and counts as nothing
    // left. Position 100 and end 350 give 250.
    return here < 0 || end < here ? 0 : static_cast<std::uint64_t>(end - here);
}

class ContainerSource : public PictureSource {
public:
    explicit ContainerSource(ContainerDataHandle value) : value_(value) {}
    bool Read(std::span<std::uint8_t> out) override {
        // CONTAINERREAD reports its count as a signed 16-bit number, so a piece may not pass
        // 32767. A read of 70000 bytes goes as 32767, 32767 and 4466; a short piece fails the
        // whole read.
        for (std::size_t at = 0; at < out.size();) {
            const auto piece = static_cast<std::uint16_t>(std::min(kPicturePiece, out.size() - at));
            const std::int16_t got = CONTAINERREAD(value_, out.data() + at, piece);
            if (got != static_cast<std::int16_t>(piece)) return false;
            at += piece;
        }
        // Before the first measurement left_ is 0 and stays 0. That does no harm, because
        // Remaining measures from the position reached by then.
        left_ = left_ >= out.size() ? left_ - out.size() : 0;
        return true;
    }
    std::uint64_t Remaining() override {
        // The value is measured by seeking once; after that Read keeps the count up to date.
        // Reading the value by another way in between would make the count wrong.
        if (!measured_) {
            left_ = LeftFrom([this](std::int32_t offset, std::uint16_t origin) {
                return CONTAINERSEEK(value_, offset, origin);
            });
            measured_ = true;
        }
        return left_;
    }

private:
    ContainerDataHandle value_;
    bool measured_ = false;
    std::uint64_t left_ = 0;
};

// Unlike the container's source this keeps no count, and each call of Remaining seeks in the file
// again.
class StorageSource : public PictureSource {
public:
    explicit StorageSource(StorageHandle file) : file_(file) {}
    bool Read(std::span<std::uint8_t> out) override {
        for (std::size_t at = 0; at < out.size();) {
            const auto piece = static_cast<std::uint16_t>(std::min(kPicturePiece, out.size() - at));
            if (STORAGEREAD(file_, out.data() + at, piece) != piece) return false;
            at += piece;
        }
        return true;
    }
    std::uint64_t Remaining() override {
        return LeftFrom([this](std::int32_t offset, std::uint16_t origin) {
            return STORAGESEEK(file_, offset, origin);
        });
    }

private:
    StorageHandle file_;
};

// The callback must return true only when the whole piece was taken. The first failure stops the
// loop, and pieces already written stay written; empty input succeeds without a call.
template <class WritePiece>
bool WriteInPieces(std::span<const std::uint8_t> bytes, WritePiece write) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto piece = static_cast<std::uint16_t>(std::min(kPicturePiece, bytes.size() - at));
        if (!write(bytes.data() + at, piece)) return false;
        at += piece;
    }
    return true;
}

}  // namespace

namespace merok::host {

// The form is built whole in memory before its callers write anything, so contents that cannot be
// taken leave the container or file untouched.
std::optional<std::vector<std::uint8_t>> StoredPictureBytes(const Picture& p, bool plain_file) {
    ByteWriter w;
    w.u8(p.kind);
    // In a plain file an empty picture is one byte, while in a container it has the full 4-byte
    // head. The readers make the same distinction.
    if (plain_file && p.kind == kPictureNone) return w.take();
    w.u8(p.sizing).u16(p.placement);
    if (p.kind == kPictureBitmap && !WriteBitmapDib(w, p)) return std::nullopt;
    // For a metafile a plain file gets just the 4 bytes of kind, sizing and placement, and reading
    // it back gives an empty picture with that sizing and placement.
    if (p.kind == kPictureMetafile && !plain_file && !WriteMetafile(w, p)) return std::nullopt;
    return w.take();
}

bool ReadStoredPicture(PictureSource& source, Picture* picture, std::uint16_t data_version) {
    std::array<std::uint8_t, 1> kind;
    if (!source.Read(kind)) return false;
    Restored got;
    got.kind = kind[0];
    // Written by the old version, an empty picture is its kind byte alone.
    const bool head_only = data_version <= kPictureOldDataVersion && got.kind == kPictureNone;
    // Every other form has these 3 bytes after the kind. Taking them for an old empty picture
    // would run past its end or into the data behind it.
    if (!head_only && !ReadSizingAndPlacement(source, got)) return false;
    if (got.kind == kPictureBitmap && !ReadBitmapDib(source, got.bitmap, got.table)) return false;
    if (got.kind == kPictureMetafile && !ReadMetafile(source, got.metafile)) return false;
    // Nothing before this line touches the picture, so each return above leaves it with its old
    // contents.
    got.Into(picture);
    return true;
}

bool ReadPlainFilePicture(PictureSource& source, Picture* picture) {
    std::array<std::uint8_t, 1> kind;
    if (!source.Read(kind)) return false;
    Restored got;
    if (kind[0] != kPictureNone) {
        if (!ReadSizingAndPlacement(source, got)) return false;
        // Only a bitmap has contents in a plain file; other kinds leave the picture empty.
        if (kind[0] == kPictureBitmap) {
            if (!ReadBitmapDib(source, got.bitmap, got.table)) return false;
            got.kind = kPictureBitmap;
        }
    }
    // For a lone kind byte of an empty picture this releases the old contents but keeps sizing and
    // placement, because neither was read.
    got.Into(picture);
    return true;
}

bool RestorePictureFromBytes(std::span<const std::uint8_t> bytes, Picture* picture,
                             std::uint16_t data_version) {
    MemorySource source(bytes);
    return picture && ReadStoredPicture(source, picture, data_version);
}

// Bytes after the picture are allowed, and used tells the caller where they begin: an empty
// picture uses 1 byte. On failure used is not written.
bool PictureFromStorageBytes(std::span<const std::uint8_t> bytes, Picture* picture,
                             std::size_t* used) {
    MemorySource source(bytes);
    if (!picture || !ReadPlainFilePicture(source, picture)) return false;
    if (used) *used = bytes.size() - static_cast<std::size_t>(source.Remaining());
    return true;
}

std::optional<std::vector<std::uint8_t>> PictureToStorageBytes(const Picture& picture) {
    return StoredPictureBytes(picture, true);
}

// The inverse of two to the power of the depth, for the depths with a table: 2, 16 and 256 entries
// give 1, 4 and 8 bits. QLDDBTODIB takes the 0 of the default case as leave to choose by the
// bitmap.
std::uint16_t DibDepthForTable(std::uint32_t entries) {
    switch (entries) {
        case 0:
            return 24;
        case 2:
            return 1;
        case 16:
            return 4;
        case 256:
            return 8;
        default:
            return 0;
    }
}

}  // namespace merok::host

extern "C" {

std::uint8_t QLSTOREPICTURE(ContainerDataHandle value, Picture* picture) {
    if (!value || !picture) return 0;
    const auto bytes = StoredPictureBytes(*picture, false);
    return bytes && WriteInPieces(*bytes, [value](const std::uint8_t* at, std::uint16_t n) {
               // CONTAINERWRITE returns a signed count, so n is cast to match. It fits, because no
               // piece is above 32767.
               return CONTAINERWRITE(value, at, n) == static_cast<std::int16_t>(n);
           });
}

std::uint8_t QLRESTOREPICTURE(ContainerDataHandle value, Picture* picture,
                              std::uint16_t data_version) {
    if (!value || !picture) return 0;
    ContainerSource source(value);
    return ReadStoredPicture(source, picture, data_version);
}

std::uint8_t QLPICTURETOSTORAGE(StorageHandle file, Picture* picture) {
    // 0 counts as a valid file handle here and only negative ones are refused, whereas a container
    // value of 0 is turned away.
    if (file < 0 || !picture) return 0;
    const auto bytes = StoredPictureBytes(*picture, true);
    return bytes && WriteInPieces(*bytes, [file](const std::uint8_t* at, std::uint16_t n) {
               return STORAGEWRITE(file, at, n) == n;
           });
}

std::uint8_t QLPICTUREFROMSTORAGE(StorageHandle file, Picture* picture) {
    if (file < 0 || !picture) return 0;
    StorageSource source(file);
    return ReadPlainFilePicture(source, picture);
}

}  // extern "C"
