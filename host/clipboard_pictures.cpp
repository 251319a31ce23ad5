// Pictures on the clipboard: read as bitmap, DIB or metafile, put in one of those forms, and
// converted between the picture kinds.
#include <cstring>

#include "host/clipboard_internal.h"
#include "host/picture_internal.h"

#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palettes.h"
#include "qrlhost/color_tables.h"
#include "qrlhost/pictures.h"

using namespace merok;
using namespace merok::host::clip;

namespace {

// Fills the picture from the clipboard's bitmap. GetClipboardData handles stay the clipboard's
// property, so the bitmap is only lent to a local source picture for QLCOPYDDB and is never
// deleted here. The caller must hold the clipboard open.
bool ReadBitmap(Picture* picture) {
    gdi::HBITMAP bitmap = user::GetClipboardData(user::CF_BITMAP).Bitmap();
    if (!bitmap) return false;
    ColorTable table = nullptr;
    if (user::IsClipboardFormatAvailable(user::CF_PALETTE)) {
        gdi::HPALETTE own = user::GetClipboardData(user::CF_PALETTE).Palette();
        // QLNORMALIZEPALETTE has three outcomes: the same handle when the entry count already fits
        // the bitmap, a new palette when it had to be resized, or null. Null falls back to the
        // clipboard's own palette, and only a handle that differs from it is deleted, because
        // deleting the clipboard's would take it away from its owner.
        gdi::HPALETTE normal = QLNORMALIZEPALETTE(own, bitmap);
        table = QLCOLORTABLEFROMPALETTE(normal ? normal : own);
        if (normal && normal != own) gdi::DeleteObject(normal);
    } else {
        table = QLGETDDBCOLORTABLE(bitmap);
    }
    Picture source{};
    QLINITPICTURE(&source);
    // Whatever table the initialised picture holds is released before the field is overwritten
    // below; a null one is accepted.
    QLDELETECOLORTABLE(source.color_table);
    source.kind = kPictureBitmap;
    source.bitmap = bitmap;
    source.color_table = table;
    // Only the low byte of the result counts as the answer.
    const bool ok = QLCOPYDDB(picture, &source) & 0xFF;
    QLDELETECOLORTABLE(table);
    return ok;
}

// Builds a bitmap from the clipboard's DIB. The caller's picture is cleared only once the
// conversion has succeeded, so a failed read leaves its old contents in place.
bool ReadDib(Picture* picture) {
    kernel::HGLOBAL dib = user::GetClipboardData(user::CF_DIB).Global();
    if (!dib) return false;
    // The block comes from another program: the picture readers check it whole.
    gdi::HBITMAP bitmap = QLDIBTODDB(dib);
    if (!bitmap) return false;
    QLDELETEPICTURE(picture);
    picture->kind = kPictureBitmap;
    picture->bitmap = bitmap;
    // The table comes from the DIB, not the new bitmap. If it cannot be built the field is null
    // and the read still succeeds.
    picture->color_table = QLGETDIBCOLORTABLE(dib);
    return true;
}

// As with the bitmap, the source picture merely borrows the metafile handle, which is why nothing
// is released after the copy.
bool ReadMetafile(Picture* picture) {
    std::optional<user::METAFILEPICT> pict =
        user::ReadMetaFilePictBlock(user::GetClipboardData(user::CF_METAFILEPICT).Global());
    if (!pict || !pict->hMF) return false;
    Picture source{};
    source.kind = kPictureMetafile;
    source.metafile = {pict->mm, pict->xExt, pict->yExt, pict->hMF};
    return QLCOPYMETAFILE(picture, &source) & 0xFF;
}

}  // namespace

namespace merok::host::clip {

std::uint8_t PictureKindOf(const Picture* picture) {
    return picture ? picture->kind : 0;
}

// Puts a palette made from the picture's colour table on the clipboard. An empty or null table
// gives no palette, so the answer is then false.
bool PutPicturePalette(Picture* picture) {
    if (!picture) return false;
    OpenBoard board(OwnerWindow());
    if (!board.ok()) return false;
    gdi::HPALETTE palette = QLPALETTEFROMCOLORTABLE(picture->color_table);
    if (!palette) return false;
    // Once SetClipboardData succeeds the system owns the palette, so it is deleted only after a
    // failed call.
    if (user::SetClipboardData(user::CF_PALETTE, palette)) return true;
    gdi::DeleteObject(palette);
    return false;
}

}  // namespace merok::host::clip

extern "C" {

// Fills the destination with the source's image in the wanted kind. Zero means a null pointer or
// an unknown kind and nothing else, so a caller that needs an image must test the destination's
// handle, as CBCLIPBOARDSETPICTURE does.
std::uint16_t CBCONVERTORCOPYPICTURE(std::uint8_t kind, Picture* source, Picture* destination) {
    if (!source || !destination) return 0;
    if (kind != kPictureBitmap && kind != kPictureDib && kind != kPictureMetafile) return 0;
    QLINITPICTURE(destination);
    // A kind the source cannot be turned into leaves the destination without an image; the
    // answer is still true.
    if (source->kind == kind) {
        QLCOPYPICTURE(destination, source);
        return 1;
    }
    // The kind is set before any conversion, so the destination carries the requested kind even
    // when no image follows.
    destination->kind = kind;
    switch (kind) {
        case kPictureBitmap:
            if (source->kind == kPictureDib) {
                destination->bitmap = QLDIBTODDB(source->dib);
                // The table left by the initialisation has to go before the DIB's own table
                // replaces it.
                QLDELETECOLORTABLE(destination->color_table);
                destination->color_table = QLGETDIBCOLORTABLE(source->dib);
            } else if (source->kind == kPictureMetafile) {
                host::MetafileToBitmapPicture(&source->metafile, destination);
            }
            break;
        case kPictureDib:
            if (source->kind == kPictureBitmap) {
                // The depth follows from the number of colours in the table, not from the bitmap;
                // a depth of zero means that no DIB is made.
                const std::uint16_t bits =
                    host::DibDepthForTable(UtilListCount(source->color_table));
                if (bits) {
                    // This palette serves only the conversion. It is null for an empty table,
                    // hence the test before it is deleted.
                    gdi::HPALETTE palette = QLPALETTEFROMCOLORTABLE(source->color_table);
                    destination->dib = QLDDBTODIB(source->bitmap, palette, bits);
                    if (palette) gdi::DeleteObject(palette);
                }
            } else if (source->kind == kPictureMetafile) {
                destination->dib = host::MetafileToDib(&source->metafile);
            }
            break;
        case kPictureMetafile:
            if (source->kind == kPictureBitmap)
                host::BitmapPictureToMetafile(source, &destination->metafile);
            else if (source->kind == kPictureDib)
                host::DibToMetafile(source->dib, &destination->metafile);
            break;
    }
    return 1;
}

// Reads a picture from the clipboard. Format 0 takes the first one available in the order bitmap,
// DIB, metafile; if none is there, format stays 0 and the next test rejects it.
std::uint16_t CBCLIPBOARDGETPICTURE(user::HWND hwnd, std::uint16_t format, Picture* picture) {
    if (!picture) return 0;
    if (format == 0) {
        for (UINT f : {user::CF_BITMAP, user::CF_DIB, user::CF_METAFILEPICT})
            if (user::IsClipboardFormatAvailable(f)) {
                format = static_cast<std::uint16_t>(f);
                break;
            }
    }
    if ((format != kCbBitmap && format != kCbDib && format != kCbMetafile) ||
        !user::IsClipboardFormatAvailable(format))
        return 0;
    // The board stays in scope until the reader returns, because clipboard handles may be used
    // only while the clipboard is open. The contents can change between the availability test and
    // this point, so each reader tests its handle again.
    OpenBoard board(WindowOr(hwnd));
    if (!board.ok()) return 0;
    switch (format) {
        case kCbBitmap:
            return ReadBitmap(picture);
        case kCbDib:
            return ReadDib(picture);
        default:
            return ReadMetafile(picture);
    }
}

// Puts the picture on the clipboard, as a bitmap when format is 0. It works on a converted copy
// because a successful SetClipboardData takes over the handle it is given.
std::uint16_t CBCLIPBOARDSETPICTURE(user::HWND hwnd, std::uint16_t format, Picture* picture) {
    if (!picture) return 0;
    if (format == 0) format = kCbBitmap;
    std::uint8_t kind = 0;
    switch (format) {
        case kCbBitmap:
            kind = kPictureBitmap;
            break;
        case kCbDib:
            kind = kPictureDib;
            break;
        case kCbMetafile:
            kind = kPictureMetafile;
            break;
        default:
            return 0;
    }
    OpenBoard board(WindowOr(hwnd));
    if (!board.ok()) return 0;
    Picture converted{};
    // The return value says nothing about the image, so the branches below test the handles
    // instead.
    CBCONVERTORCOPYPICTURE(kind, picture, &converted);
    bool ok = false;
    if (kind == kPictureBitmap && converted.bitmap) {
        ok = static_cast<bool>(user::SetClipboardData(user::CF_BITMAP, converted.bitmap));
        if (!ok) gdi::DeleteObject(converted.bitmap);
        // The palette is an extra: failing to make or put it does not change the answer for the
        // bitmap.
        if (ok)
            if (gdi::HPALETTE palette = QLPALETTEFROMCOLORTABLE(converted.color_table))
                if (!user::SetClipboardData(user::CF_PALETTE, palette)) gdi::DeleteObject(palette);
    } else if (kind == kPictureMetafile && converted.metafile.metafile) {
        const MetafilePicture& m = converted.metafile;
        kernel::HGLOBAL block = user::NewMetaFilePictBlock(
            {m.mapping_mode, m.x_extent, m.y_extent, m.metafile}, kernel::GHND);
        ok = block && user::SetClipboardData(user::CF_METAFILEPICT, block);
        // The block only refers to the metafile, so freeing the block does not release it; after a
        // failure both have to go.
        if (!ok) {
            if (block) kernel::GlobalFree(block);
            gdi::DeleteMetaFile(m.metafile);
        }
    } else if (kind == kPictureDib && converted.dib) {
        // A discarded block has no contents left to copy.
        if (!(kernel::GlobalFlags(converted.dib) & kernel::GMEM_DISCARDED)) {
            const std::vector<std::uint8_t> bytes = user::GlobalBlockBytes(converted.dib);
            // The clipboard needs a moveable block, so it receives a fresh copy of the bytes. The
            // converted DIB therefore remains ours and is destroyed whether or not the put
            // succeeded.
            kernel::HGLOBAL shared =
                user::NewGlobalBlock(bytes, kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE);
            ok = shared && user::SetClipboardData(user::CF_DIB, shared);
            if (!ok && shared) kernel::GlobalFree(shared);
        }
        QLDESTROYDIB(converted.dib);
    }
    // By now the image has been handed over or released in its branch, which leaves only the
    // colour table.
    QLDELETECOLORTABLE(converted.color_table);
    return ok ? 1 : 0;
}

}  // extern "C"
