// Fuzz target of the metafile reader and player: the bytes are taken as a metafile's bits,
// played on a small canvas and enumerated with each record played again.
#include <cstdint>
#include <cstring>

#include "platform/gdi/gdi.h"

namespace {

using namespace merok::gdi;

int PlayEach(HDC dc, HANDLETABLE* table, const METARECORD* record, int objects, LPARAM) {
    PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HGLOBAL block = merok::kernel::GlobalAlloc(merok::kernel::GHND, static_cast<DWORD>(size));
    if (size) std::memcpy(merok::kernel::GlobalLock(block), data, size);
    merok::kernel::GlobalUnlock(block);
    const HMETAFILE metafile = SetMetaFileBits(block);
    if (!metafile) {
        merok::kernel::GlobalFree(block);
        return 0;
    }
    const HDC dc = CreateCompatibleDC(HDC{});
    const HBITMAP target = CreateCompatibleBitmap(HDC{}, 16, 16);
    const HGDIOBJ old = SelectObject(dc, target);
    PlayMetaFile(dc, metafile);
    EnumMetaFile(dc, metafile, PlayEach, 0);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    DeleteMetaFile(metafile);
    return 0;
}
