// The clipboard: the opener, the owner, the formats in the order they were put, promises and
// their rendering, and the release of every handle the clipboard took over.
#include "platform/user/clipboard.h"

#include <algorithm>
#include <cstring>

#include "merok/bytes.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/user/atoms.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace merok::user {
namespace {

struct Entry {
    UINT format = 0;
    HANDLE data;  // 0: promised, rendered on request
};

// Each format has at most one entry, because SetClipboardData replaces in place. The order of the
// entries is the order EnumClipboardFormats reports.
struct Clipboard {
    bool open = false;
    HWND opener;
    HWND owner;
    std::vector<Entry> entries;
    // Set while the owner renders one format (WM_RENDERFORMAT): it may then put that format
    // without opening the clipboard.
    UINT rendering = 0;
    // Goes up when the clipboard is emptied and when data or a promise is put. Filling a promise
    // on request does not count, so a mere read does not look like new content.
    std::uint32_t changes = 0;
};

Clipboard& Board() {
    static Clipboard board;
    return board;
}

// The pointer goes into the vector, so it holds only until an entry is added or erased. Look it up
// again after sending a message.
Entry* Find(UINT format) {
    auto& e = Board().entries;
    auto it = std::find_if(e.begin(), e.end(), [&](const Entry& x) { return x.format == format; });
    return it == e.end() ? nullptr : &*it;
}

// What the clipboard does with a handle it gives up.
void Release(UINT format, HANDLE data) {
    if (!data) return;
    // The kind of the handle decides how it is freed, not the format; other kinds are left alone.
    switch (kernel::KindOfHandle(data.value)) {
        case kernel::HandleKind::kGlobal:
            // The metafile's handle is stored inside the block, so it is read and deleted before
            // the block is freed.
            if (format == CF_METAFILEPICT)
                if (auto pict = ReadMetaFilePictBlock(data.Global()); pict && pict->hMF)
                    gdi::DeleteMetaFile(pict->hMF);
            kernel::GlobalFree(data.Global());
            break;
        case kernel::HandleKind::kBitmap:
        case kernel::HandleKind::kPalette:
            gdi::DeleteObject(gdi::HGDIOBJ{data.value});
            break;
        default:
            break;
    }
}

void ReleaseAll() {
    // The entries are moved out first, so the clipboard already reads as empty while the handles
    // are freed.
    std::vector<Entry> gone = std::move(Board().entries);
    Board().entries.clear();
    for (const Entry& e : gone) Release(e.format, e.data);
}

bool HasPromises() {
    const auto& e = Board().entries;
    return std::any_of(e.begin(), e.end(), [](const Entry& x) { return !x.data; });
}

void DropPromises() {
    auto& e = Board().entries;
    std::erase_if(e, [](const Entry& x) { return !x.data; });
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
    Clipboard& b = Board();
    // The same window may open again, but opens do not nest: one CloseClipboard ends them all.
    if (b.open && b.opener != hwnd) return kFalse;
    b.open = true;
    b.opener = hwnd;
    return kTrue;
}

BOOL CloseClipboard() {
    Clipboard& b = Board();
    if (!b.open) return kFalse;
    b.open = false;
    b.opener = HWND{};
    return kTrue;
}

BOOL EmptyClipboard() {
    Clipboard& b = Board();
    if (!b.open) return kFalse;
    // The old owner hears of it while its handles are still alive; they are released only
    // afterwards.
    if (HWND old = b.owner; old && IsWindow(old)) SendMessage(old, WM_DESTROYCLIPBOARD, 0, 0);
    ReleaseAll();
    // Ownership comes from emptying, not from opening. If the opener is the null window there is
    // no owner, and promises then stay unrendered.
    b.owner = b.opener;
    ++b.changes;
    return kTrue;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& b = Board();
    if (format == 0) return HANDLE{};
    // True while a render request is under way and this format is still a promise. Such a put
    // needs no open clipboard and leaves the change count alone.
    const bool rendering = b.rendering != 0 && Find(format) && !Find(format)->data;
    if (!b.open && !rendering) return HANDLE{};
    // A null handle passes as a promise; a nonzero one of no known kind is refused.
    if (data && kernel::KindOfHandle(data.value) == kernel::HandleKind::kNone) return HANDLE{};
    if (Entry* e = Find(format)) {
        // Putting the same handle again must not free it, or the entry would keep a dead handle.
        if (e->data != data) Release(format, e->data);
        e->data = data;
    } else {
        b.entries.push_back({format, data});
    }
    if (!rendering) ++b.changes;
    // A promise answers a nonzero value so that callers can tell success from failure.
    return data ? data : HANDLE{1};
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& b = Board();
    if (!b.open) return HANDLE{};
    Entry* e = Find(format);
    if (!e) return HANDLE{};
    // A request made while another is being rendered sends no second message; a promise then comes
    // back as null.
    if (!e->data && b.owner && IsWindow(b.owner) && b.rendering == 0) {
        b.rendering = format;
        SendMessage(b.owner, WM_RENDERFORMAT, format, 0);
        b.rendering = 0;
        // The owner's procedure may have changed the entries, so the earlier pointer cannot be
        // used.
        e = Find(format);
    }
    return e ? e->data : HANDLE{};
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return Find(format) ? kTrue : kFalse;
}

int CountClipboardFormats() {
    return static_cast<int>(Board().entries.size());
}

UINT EnumClipboardFormats(UINT previous) {
    Clipboard& b = Board();
    if (!b.open) return 0;
    auto& e = b.entries;
    // Zero starts the walk. With formats put as 8 then 1, 0 gives 8, 8 gives 1 and 1 gives 0, as
    // does a format not present.
    if (previous == 0) return e.empty() ? 0 : e.front().format;
    for (std::size_t i = 0; i + 1 < e.size(); ++i)
        if (e[i].format == previous) return e[i + 1].format;
    return 0;
}

HWND GetClipboardOwner() {
    return Board().owner;
}

HWND GetOpenClipboardWindow() {
    return Board().open ? Board().opener : HWND{};
}

UINT RegisterClipboardFormat(const char* name) {
    if (!name || !*name) return 0;
    ATOM atom = GlobalAddAtom(name);
    return atom >= kFirstRegisteredFormat ? atom : 0;
}

int GetClipboardFormatName(UINT format, char* buffer, int size) {
    // The upper bound keeps the cast to a 16-bit atom from wrapping: 0x1C000 would otherwise look
    // up 0xC000.
    if (format < kFirstRegisteredFormat || format > 0xFFFF || !buffer || size <= 0) return 0;
    return static_cast<int>(GlobalGetAtomName(static_cast<ATOM>(format), buffer, size));
}

kernel::HGLOBAL NewMetaFilePictBlock(const METAFILEPICT& pict, UINT flags) {
    ByteWriter w;
    // Four 16-bit fields, the handle squeezed into its 16-bit image. ReadMetaFilePictBlock reads
    // them in the same order, so change both together.
    w.i16(pict.mm).i16(pict.xExt).i16(pict.yExt).u16(kernel::HandleImage(pict.hMF.value));
    return NewGlobalBlock(w.data(), flags);
}

std::optional<METAFILEPICT> ReadMetaFilePictBlock(kernel::HGLOBAL block) {
    std::vector<std::uint8_t> bytes = GlobalBlockBytes(block);
    if (bytes.size() < kMetaFilePictSize) return std::nullopt;
    ByteReader r(bytes);
    METAFILEPICT pict;
    // The cast brings the sign back: 0xFFFF reads as -1.
    pict.mm = static_cast<std::int16_t>(r.u16());
    pict.xExt = static_cast<std::int16_t>(r.u16());
    pict.yExt = static_cast<std::int16_t>(r.u16());
    pict.hMF = gdi::HMETAFILE{kernel::HandleFromImage(r.u16(), kernel::HandleKind::kMetaFile)};
    return pict;
}

kernel::HGLOBAL NewGlobalBlock(std::span<const std::uint8_t> bytes, UINT flags) {
    kernel::HGLOBAL block = kernel::GlobalAlloc(flags, static_cast<DWORD>(bytes.size()));
    if (!block) return block;
    if (void* p = kernel::GlobalLock(block)) {
        if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
        kernel::GlobalUnlock(block);
        return block;
    }
    // A block that cannot be locked is freed here, so the caller gets either a filled block or
    // null with nothing to clean up.
    kernel::GlobalFree(block);
    return kernel::HGLOBAL{};
}

std::vector<std::uint8_t> GlobalBlockBytes(kernel::HGLOBAL block) {
    // Copies as many bytes as the block reports, which can be more than was asked for at
    // allocation. Text readers must therefore look for the NUL.
    const DWORD size = kernel::GlobalSize(block);
    const void* p = kernel::GlobalLock(block);
    if (!p) return {};
    std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(p),
                                    static_cast<const std::uint8_t*>(p) + size);
    kernel::GlobalUnlock(block);
    return bytes;
}

BOOL SetClipboardText(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    kernel::HGLOBAL block = NewGlobalBlock(bytes, kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE);
    if (!block) return kFalse;
    if (SetClipboardData(CF_TEXT, block)) return kTrue;
    // The clipboard takes the block over only when the put succeeds; after a refusal it is still
    // ours to free.
    kernel::GlobalFree(block);
    return kFalse;
}

std::optional<std::string> GetClipboardText() {
    // Needs the clipboard open, and may send the owner a message when the text is only promised.
    HANDLE data = GetClipboardData(CF_TEXT);
    if (!data) return std::nullopt;
    std::vector<std::uint8_t> bytes = GlobalBlockBytes(data.Global());
    // Text from another program ends at its NUL or at the block's end, whichever comes first.
    auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), nul);
}

std::uint32_t ClipboardChangeCount() {
    return Board().changes;
}

void ClipboardWindowDestroying(HWND hwnd) {
    Clipboard& b = Board();
    if (b.owner == hwnd) {
        // Sent while the window is still the owner, its last chance to turn promises into data.
        // Those left are dropped next, since nobody could render them; finished data stays.
        if (HasPromises()) SendMessage(hwnd, WM_RENDERALLFORMATS, 0, 0);
        DropPromises();
        b.owner = HWND{};
    }
    // Comes last, so a clipboard the window opened while rendering is closed too.
    if (b.open && b.opener == hwnd) CloseClipboard();
}

void ResetClipboard() {
    Clipboard& b = Board();
    // Frees the handles without telling the owner, unlike EmptyClipboard, and the change count
    // keeps its value.
    ReleaseAll();
    b.open = false;
    b.opener = HWND{};
    b.owner = HWND{};
    b.rendering = 0;
}

}  // namespace merok::user
