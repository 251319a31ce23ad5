/*
 * Looks resources up in the tables of loaded modules and turns them into handles. A search by type
 * and name gives a table entry, which is either wrapped in an HRSRC for LoadResource and the
 * module's handler of that type, or built straight into a menu, accelerator table, cursor, icon or
 * bitmap. One process-wide ResourceState, guarded by its mutex, holds the handle records, the
 * handlers, the shared handles and the pictures. An HRSRC is checked against its module's present
 * table each time it is used, because entries are pointers into that table. During static
 * initialisation the code also registers itself as the source of the system cursors.
 */
#include "platform/user/resource.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>

#include "merok/bytes.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/module_loader.h"
#include "platform/user/accel.h"
#include "platform/user/cursor.h"
#include "platform/user/menu.h"
#include "platform/user/resource_images.h"

namespace merok::user {

// The window system's own cursors and icons, compiled from resources/system.rc.
extern const kernel::ResourceEntry kSystemResources[];
extern const std::size_t kSystemResourcesCount;

// A null pointer has no high bits, so it passes the first test and becomes number 0. "#123"
// becomes the number 123, while "#12a" and "#70000" (over 65535) stay texts with their '#'.
ResourceName::ResourceName(const char* name) {
    if (IS_INTRESOURCE(name)) {
        id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
        return;
    }
    if (name[0] == '#' && name[1]) {
        std::uint32_t n = 0;
        bool digits = true;
        // Stopping as soon as n passes 0xFFFF keeps it from overflowing on a long row of digits. A
        // character that is no digit still goes into n, but digits is then false and n is dropped.
        for (const char* p = name + 1; *p && digits; ++p) {
            digits = *p >= '0' && *p <= '9';
            n = n * 10 + static_cast<std::uint32_t>(*p - '0');
            if (n > 0xFFFF) digits = false;
        }
        if (digits) {
            id = static_cast<WORD>(n);
            return;
        }
    }
    text = name;
    kernel::AnsiUpperBuff(text.data(), text.size());
}

namespace {

using kernel::ResourceEntry;
using kernel::ResourceKey;

// Numbers and texts do not match each other: an entry whose key is the text "123" is not found by
// the number 123.
bool Matches(const ResourceKey& key, const ResourceName& name) {
    if (name.text.empty()) return !key.text && key.id == name.id;
    return key.text && kernel::AnsiEqualNoCase(key.text, name.text);
}

// What an HRSRC stands for: an entry of a module's table.
struct FoundResource {
    HINSTANCE module = 0;
    // The start of the module's table at the latest FindResource. Resolve compares it with the
    // present table to tell whether entry may still be read.
    const ResourceEntry* table = nullptr;
    const ResourceEntry* entry = nullptr;
    std::uint32_t handle = 0;
};

// A type is held either as a number, with type_text empty, or as a text, with type_id 0, so the
// two kinds cannot collide in the map.
struct HandlerKey {
    HINSTANCE module;
    WORD type_id;
    std::string type_text;
    friend auto operator<=>(const HandlerKey&, const HandlerKey&) = default;
};

struct ResourceState {
    std::mutex lock;
    // The handle table keeps the raw address of each record, so records are owned through pointers
    // and stay where they are while the map grows.
    std::map<std::pair<HINSTANCE, const ResourceEntry*>, std::unique_ptr<FoundResource>> found;
    std::map<HandlerKey, RSRCHDLRPROC> handlers;
    // Loaded once per resource and shared: accelerator tables, cursors, icons.
    std::map<const ResourceEntry*, std::uint32_t> shared;
    // Owns the pictures that cursor and icon handles point to. An entry is replaced only when the
    // same handle number is stored again, so callers of GetCursorImage and GetIconImage must not
    // free what they get.
    std::map<std::uint32_t, std::unique_ptr<IconImage>> images;
    // The system's cursors (ours, known to decode) by handle, decoded when first read.
    std::map<std::uint32_t, const ResourceEntry*> undecoded;
};

ResourceState& State() {
    static ResourceState s;
    return s;
}

std::span<const ResourceEntry> SystemTable() {
    return {kSystemResources, kSystemResourcesCount};
}

// Searches in table order, so the first of two entries with the same type and name wins. Null when
// none matches.
const ResourceEntry* Find(std::span<const ResourceEntry> table, const ResourceName& name,
                          const ResourceName& type) {
    for (const ResourceEntry& e : table)
        if (Matches(e.type, type) && Matches(e.name, name)) return &e;
    return nullptr;
}

// The live entry of a resource handle: its module is still loaded with the same table.
std::optional<FoundResource> Resolve(HRSRC resource) {
    std::optional<FoundResource> f;
    {
        // The record is copied under the lock because FindResource may rewrite its table pointer;
        // callers then work on the copy without holding the lock.
        std::lock_guard g(State().lock);
        if (auto* p = static_cast<const FoundResource*>(
                LookupHandle(resource.value, HandleKind::kResource)))
            f = *p;
    }
    // If the module now gives another table, the entry pointer may dangle, so the handle counts as
    // stale until FindResource renews it.
    if (f && kernel::ModuleResources(f->module).data() != f->table) f.reset();
    return f;
}

// A null entry gives an empty span. A directory naming an image that is not in the table therefore
// fails in the decoder like a resource cut short.
std::span<const std::uint8_t> Bytes(const ResourceEntry* e) {
    return e ? std::span<const std::uint8_t>(e->data, e->size) : std::span<const std::uint8_t>();
}

HandlerKey KeyOf(HINSTANCE module, const ResourceKey& type) {
    return HandlerKey{module, type.text ? WORD{0} : type.id, type.text ? type.text : ""};
}

// A cursor or icon of a table: its directory by name, then the image the directory names. A
// cursor of the system's own table is decoded when its image is first read (GetCursorImage).
std::uint32_t LoadPointer(std::span<const ResourceEntry> table, const ResourceName& name,
                          bool cursor, bool system = false) {
    const ResourceEntry* group =
        Find(table, name, cursor ? kernel::RT_GROUP_CURSOR : kernel::RT_GROUP_ICON);
    if (!group) return 0;
    ResourceState& s = State();
    {
        std::lock_guard g(s.lock);
        // The map may still hold a handle that has since been destroyed. The lookup catches that,
        // and the resource is then loaded afresh and its entry overwritten.
        if (auto it = s.shared.find(group); it != s.shared.end())
            if (LookupHandle(it->second, cursor ? HandleKind::kCursor : HandleKind::kIcon))
                return it->second;
    }
    std::optional<WORD> image_id = PointerImageId(Bytes(group), cursor);
    if (!image_id) return 0;
    const ResourceEntry* image =
        Find(table, *image_id, cursor ? kernel::RT_CURSOR : kernel::RT_ICON);
    // The handle is given out with an empty picture, and the entry is noted in undecoded.
    // GetCursorImage later fills that same object in place, so the address held by the handle
    // stays right.
    if (cursor && system && image) {
        auto owned = std::make_unique<IconImage>();
        std::lock_guard g(s.lock);
        // The handle is made before any map changes, so a failure leaves nothing behind and the
        // picture is freed on return. Moving the pointer into images does not move the picture
        // itself.
        std::uint32_t h = AllocHandle(HandleKind::kCursor, owned.get());
        if (!h) return 0;
        s.images[h] = std::move(owned);
        s.undecoded[h] = image;
        s.shared[group] = h;
        return h;
    }
    std::optional<IconImage> decoded =
        cursor ? DecodeCursorImage(Bytes(image)) : DecodeIconImage(Bytes(image));
    // Here the picture is decoded before a handle exists, so a malformed or absent image gives 0
    // at load time.
    if (!decoded) return 0;
    auto owned = std::make_unique<IconImage>(std::move(*decoded));
    std::lock_guard g(s.lock);
    std::uint32_t h = AllocHandle(cursor ? HandleKind::kCursor : HandleKind::kIcon, owned.get());
    if (!h) return 0;
    s.images[h] = std::move(owned);
    s.shared[group] = h;
    return h;
}

}  // namespace

HRSRC FindResource(HINSTANCE instance, ResourceName name, ResourceName type) {
    auto table = kernel::ModuleResources(instance);
    const ResourceEntry* e = Find(table, name, type);
    if (!e) return HRSRC{};
    ResourceState& s = State();
    std::lock_guard g(s.lock);
    // Indexing creates an empty slot for a pair not seen before; a repeated find gets the record
    // and handle made the first time.
    std::unique_ptr<FoundResource>& slot = s.found[{instance, e}];
    if (!slot) {
        slot = std::make_unique<FoundResource>();
        slot->module = instance;
        slot->entry = e;
        slot->handle = AllocHandle(HandleKind::kResource, slot.get());
        if (!slot->handle) {
            // Were the record left in place, the next call would take it as complete and answer
            // handle 0 without trying again.
            s.found.erase({instance, e});
            return HRSRC{};
        }
    }
    // One handle per module and entry for the process; a module loaded again under the same
    // handle takes it over.
    slot->table = table.data();
    return HRSRC{slot->handle};
}

// 0 stands for a stale handle or another module's resource, but also for a resource that is really
// empty.
DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
    std::optional<FoundResource> f = Resolve(resource);
    return f && f->module == instance ? static_cast<DWORD>(f->entry->size) : 0;
}

HGLOBAL DefaultResourceHandler(HGLOBAL memory, HINSTANCE instance, HRSRC resource) {
    std::optional<FoundResource> f = Resolve(resource);
    if (!f || f->module != instance) return HGLOBAL{};
    std::size_t size = f->entry->size;
    // A block of 100 bytes is reused for a resource of 60, and its last 40 bytes keep their old
    // contents. A block that is too small is left to the caller and a new one is made.
    HGLOBAL block = memory && kernel::GlobalSize(memory) >= size
                        ? memory
                        : kernel::GlobalAlloc(kernel::GMEM_MOVEABLE, static_cast<DWORD>(size));
    // This one test also covers a failed allocation, whose null handle cannot be locked.
    void* bytes = kernel::GlobalLock(block);
    if (!bytes) return HGLOBAL{};
    // An empty resource may have no data pointer, and memcpy must not be given a null one even for
    // 0 bytes.
    if (size) std::memcpy(bytes, f->entry->data, size);
    kernel::GlobalUnlock(block);
    return block;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
    std::optional<FoundResource> f = Resolve(resource);
    if (!f || f->module != instance) return HGLOBAL{};
    RSRCHDLRPROC handler = DefaultResourceHandler;
    {
        ResourceState& s = State();
        std::lock_guard g(s.lock);
        if (auto it = s.handlers.find(KeyOf(instance, f->entry->type)); it != s.handlers.end())
            handler = it->second;
    }
    // The handler may call the one it replaced, so no lock is held while it runs.
    return handler(HGLOBAL{}, instance, resource);
}

void* LockResource(HGLOBAL memory) {
    return kernel::GlobalLock(memory);
}

BOOL UnlockResource(HGLOBAL memory) {
    return kernel::GlobalUnlock(memory);
}

BOOL FreeResource(HGLOBAL memory) {
    return kernel::GlobalFree(memory) ? kTrue : kFalse;
}

RSRCHDLRPROC SetResourceHandler(HINSTANCE instance, ResourceName type, RSRCHDLRPROC handler) {
    // Refusing unknown instances keeps handlers from being stored under a module that is not
    // there.
    if (!kernel::HasExportTable(instance)) return nullptr;
    ResourceState& s = State();
    std::lock_guard g(s.lock);
    HandlerKey key{instance, type.text.empty() ? type.id : WORD{0}, type.text};
    auto it = s.handlers.find(key);
    RSRCHDLRPROC previous = it == s.handlers.end() ? DefaultResourceHandler : it->second;
    // A null handler puts the default back. The previous one was read first, so the caller can
    // chain to it or restore it later.
    s.handlers[key] = handler ? handler : DefaultResourceHandler;
    return previous;
}

int LoadString(HINSTANCE instance, UINT id, char* buf, int max) {
    // Without this test the cast below would cut the number to 16 bits, and 0x10001 would load
    // string 1.
    if (id > 0xFFFF) {
        if (buf && max > 0) buf[0] = 0;
        return 0;
    }
    return kernel::LoadString(instance, static_cast<std::uint16_t>(id), buf, max);
}

HMENU LoadMenu(HINSTANCE instance, ResourceName name) {
    const ResourceEntry* e = Find(kernel::ModuleResources(instance), name, kernel::RT_MENU);
    return e ? LoadMenuIndirect(e->data, e->size) : HMENU{};
}

HACCEL LoadAccelerators(HINSTANCE instance, ResourceName name) {
    const ResourceEntry* e = Find(kernel::ModuleResources(instance), name, kernel::RT_ACCELERATOR);
    if (!e) return HACCEL{};
    ResourceState& s = State();
    {
        std::lock_guard g(s.lock);
        if (auto it = s.shared.find(e); it != s.shared.end())
            if (LookupHandle(it->second, HandleKind::kAccelTable)) return HACCEL{it->second};
    }
    HACCEL table = LoadAcceleratorsIndirect(e->data, e->size);
    // A failure is not remembered, so a later call tries the resource again.
    if (table) {
        std::lock_guard g(s.lock);
        s.shared[e] = table.value;
    }
    return table;
}

HCURSOR LoadCursor(HINSTANCE instance, ResourceName name) {
    // System cursors are decoded when first read; a module's own cursors are decoded at once, so a
    // bad one shows as a null handle here.
    if (!instance) return HCURSOR{LoadPointer(SystemTable(), name, true, true)};
    return HCURSOR{LoadPointer(kernel::ModuleResources(instance), name, true)};
}

HICON LoadIcon(HINSTANCE instance, ResourceName name) {
    return HICON{
        LoadPointer(instance ? kernel::ModuleResources(instance) : SystemTable(), name, false)};
}

// Reads the header and colour table into info, then hands over all bytes after them as the rows. A
// resource that ends early throws from the reader and gives a null bitmap.
gdi::HBITMAP LoadBitmap(HINSTANCE instance, ResourceName name) {
    const ResourceEntry* e = Find(kernel::ModuleResources(instance), name, kernel::RT_BITMAP);
    if (!e) return gdi::HBITMAP{};
    try {
        // The resource is a DIB without its file header: the header, the colour table, the
        // rows; the graphics layer checks the rows against the header.
        ByteReader r(e->data, e->size);
        gdi::BITMAPINFO info;
        gdi::BITMAPINFOHEADER& h = info.bmiHeader;
        h = gdi::ReadDibHeader(r);
        // Headers shorter than 40 bytes are of the older core form, with other field widths and
        // three-byte colours, and are refused.
        if (h.biSize < 40) return gdi::HBITMAP{};
        // The colour table starts where the header says it ends, which for a longer header is past
        // the fields read so far.
        r.seek(h.biSize);
        std::size_t colours = gdi::DibColorCount(h);
        // bmiColors has a fixed size, so a larger count would write past its end.
        if (colours > info.bmiColors.size()) return gdi::HBITMAP{};
        for (std::size_t i = 0; i < colours; ++i) {
            // The file's order is blue, green, red, reserved, which is also the field order of
            // RGBQUAD; the reserved byte is set to 0.
            auto quad = r.bytes(4);
            info.bmiColors[i] = gdi::RGBQUAD{quad[0], quad[1], quad[2], 0};
        }
        return gdi::CreateDIBitmap(gdi::HDC{}, h, gdi::CBM_INIT, r.bytes(r.remaining()), &info,
                                   gdi::DIB_RGB_COLORS);
    } catch (const ByteRangeError&) {
        return gdi::HBITMAP{};
    }
}

namespace {

// The cursors the window system shows itself (over frames, the arrow) are the system cursors.
HCURSOR SystemCursorOf(SystemCursor which) {
    switch (which) {
        case SystemCursor::kArrow:
            return LoadCursor(0, IDC_ARROW);
        case SystemCursor::kIBeam:
            return LoadCursor(0, IDC_IBEAM);
        case SystemCursor::kWait:
            return LoadCursor(0, IDC_WAIT);
        case SystemCursor::kCross:
            return LoadCursor(0, IDC_CROSS);
        case SystemCursor::kSizeNS:
            return LoadCursor(0, IDC_SIZENS);
        case SystemCursor::kSizeWE:
            return LoadCursor(0, IDC_SIZEWE);
        case SystemCursor::kSizeNWSE:
            return LoadCursor(0, IDC_SIZENWSE);
        case SystemCursor::kSizeNESW:
            return LoadCursor(0, IDC_SIZENESW);
        case SystemCursor::kSize:
            return LoadCursor(0, IDC_SIZE);
    }
    return HCURSOR{};
}

// The initialiser runs for its side effect: it registers the provider during static
// initialisation.
const bool kCursorsProvided = [] {
    SetSystemCursorProvider(SystemCursorOf);
    return true;
}();

}  // namespace

const IconImage* GetCursorImage(HCURSOR cursor) {
    auto* image = static_cast<IconImage*>(LookupHandle(cursor.value, HandleKind::kCursor));
    if (!image) return nullptr;
    ResourceState& s = State();
    // The lock is held while decoding, so two threads reading a new cursor do not both write its
    // picture.
    std::lock_guard g(s.lock);
    if (auto it = s.undecoded.find(cursor.value); it != s.undecoded.end()) {
        if (std::optional<IconImage> decoded = DecodeCursorImage(Bytes(it->second)))
            *image = std::move(*decoded);
        // The entry goes even when decoding failed: the picture then stays 0 by 0 and is not tried
        // again.
        s.undecoded.erase(it);
    }
    return image;
}

// Icons need no lock or late decoding, because LoadPointer finishes the picture before it makes
// the handle.
const IconImage* GetIconImage(HICON icon) {
    return static_cast<const IconImage*>(LookupHandle(icon.value, HandleKind::kIcon));
}

}  // namespace merok::user
