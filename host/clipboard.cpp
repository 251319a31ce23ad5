// The clipboard's set-up and shut-down, its text primitives and the helpers its files share.
#include <algorithm>
#include <cstring>
#include <new>

#include "host/clipboard_internal.h"
#include "platform/kernel/global_memory.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "qrlhost/heap.h"
#include "qrlhost/window_helpers.h"

namespace merok::host::clip {

namespace {

// Blocks move in pieces of at most this many bytes.
constexpr std::size_t kChunk = 32000;

// Takes the handle untyped so that CBINIT can register it, with ValueRead, through UtilSetValueIo;
// CBTERM registers an empty pair in their place.
std::int16_t ValueWrite(void* value, const void* source, std::uint16_t count) {
    return CONTAINERWRITE(static_cast<ContainerDataHandle>(value), source, count);
}
std::int16_t ValueRead(void* value, void* destination, std::uint16_t count) {
    return CONTAINERREAD(static_cast<ContainerDataHandle>(value), destination, count);
}

// A copy of a block into a new block of the same size, in pieces.
kernel::HGLOBAL CopyBlock(kernel::HGLOBAL source, UINT flags) {
    // GlobalSize may report more than was first asked for, so the copy can carry trailing bytes
    // beyond the real data.
    const DWORD size = kernel::GlobalSize(source);
    kernel::HGLOBAL copy = kernel::GlobalAlloc(flags, size);
    if (!copy) return copy;
    const auto* from = static_cast<const std::uint8_t*>(kernel::GlobalLock(source));
    auto* to = static_cast<std::uint8_t*>(kernel::GlobalLock(copy));
    // Undoes whichever lock succeeded and frees the copy; the source block stays with its owner in
    // every case.
    if (!from || !to) {
        if (from) kernel::GlobalUnlock(source);
        if (to) kernel::GlobalUnlock(copy);
        kernel::GlobalFree(copy);
        return kernel::HGLOBAL{};
    }
    for (DWORD at = 0; at < size;) {
        // A block of 70000 bytes moves as 32000, 32000 and 6000.
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(size - at, kChunk));
        std::memcpy(to + at, from + at, piece);
        at += piece;
    }
    kernel::GlobalUnlock(source);
    kernel::GlobalUnlock(copy);
    return copy;
}

// Leaves only text and DIB on the clipboard (already open), each in a new shareable block.
void KeepTextAndDib() {
    constexpr UINT kept_formats[] = {user::CF_TEXT, user::CF_DIB};
    // The copies must exist before EmptyClipboard, which frees the blocks that GetClipboardData
    // handed out.
    std::vector<std::pair<UINT, kernel::HGLOBAL>> copies;
    for (UINT format : kept_formats) {
        if (!user::IsClipboardFormatAvailable(format)) continue;
        kernel::HGLOBAL copy =
            CopyBlock(user::GetClipboardData(format).Global(), kernel::GMEM_MOVEABLE);
        if (!copy) {
            // A failed copy gives up before anything is emptied, so the clipboard keeps its
            // present contents.
            for (auto& [f, block] : copies) kernel::GlobalFree(block);
            return;
        }
        copies.emplace_back(format, copy);
    }
    user::EmptyClipboard();
    for (auto& [format, block] : copies) {
        kernel::HGLOBAL shared = CopyBlock(block, kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE);
        // After a successful SetClipboardData the system owns the block, so it is freed here only
        // when refused. The intermediate copy is ours and goes either way.
        if (shared && !user::SetClipboardData(format, shared)) kernel::GlobalFree(shared);
        kernel::GlobalFree(block);
    }
}

// The record was built by placement new in a QLALLOC block, so its destructor is run by hand
// before QLFREE. Clearing the pointer makes a second call do nothing.
void FreeClipboardState(SharedHeapRecord* shared) {
    if (!shared || !shared->clipboard) return;
    shared->clipboard->~ScreenObjectRecord();
    QLFREE(shared->clipboard);
    shared->clipboard = nullptr;
}

}  // namespace

RegisteredFormats& Formats() {
    static RegisteredFormats formats;
    return formats;
}

// Registering a name again gives the same number, so repeated calls do no harm. A failed
// registration leaves 0 in its field, which CBINIT tests for and the readers of Formats treat as
// not available.
const RegisteredFormats& RegisterFormats() {
    RegisteredFormats& f = Formats();
    f.link = user::RegisterClipboardFormat(kLinkFormatName);
    f.priv = user::RegisterClipboardFormat(kPrivateFormatName);
    f.report = user::RegisterClipboardFormat(kReportFormatName);
    return f;
}

HWND& OwnerWindow() {
    static HWND owner;
    return owner;
}

// Looked up in the application globals on each call. CBINIT returns the handle without storing it
// there, while CBTERM clears it, so callers must be ready for null.
ContainerDataHandle Value() {
    return UtilGetAppGlobals()->clipboard_value;
}

// Traps nest: each keeps the target that was installed before it and the destructor puts that one
// back, so they have to end in the reverse order of their making.
Trap::Trap() : previous_(CONTAINERSETERRJMP(&target_)) {
    target_.step = "clipboard";
}
Trap::~Trap() {
    CONTAINERSETERRJMP(previous_);
}
// A container error recorded in the target becomes a C++ exception only here, so a run of
// container calls needs a Check before its results are relied on.
void Trap::Check() const {
    if (Raised()) throw TrapError{};
}

// The container reports the position it reached; anything but the requested offset counts as a
// failure.
void Seek(ContainerDataHandle value, std::int32_t offset) {
    if (CONTAINERSEEK(value, offset, 0) != offset) throw TrapError{};
}
// The container call takes a 16-bit count and answers with a signed one, so a piece must not
// exceed 32767 for the comparison to hold; kChunk stays below that. A short write throws, with the
// earlier pieces already written.
void WriteBytes(ContainerDataHandle value, std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto piece = static_cast<std::uint16_t>(std::min(bytes.size() - at, kChunk));
        if (CONTAINERWRITE(value, bytes.data() + at, piece) != static_cast<std::int16_t>(piece))
            throw TrapError{};
        at += piece;
    }
}
void WriteU16(ContainerDataHandle value, std::uint16_t v) {
    // Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12. ReadU16 relies
    // on this.
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    WriteBytes(value, b);
}
void WriteU32(ContainerDataHandle value, std::uint32_t v) {
    // Low word first, so 0x00012345 goes out as 45 23 01 00.
    WriteU16(value, static_cast<std::uint16_t>(v));
    WriteU16(value, static_cast<std::uint16_t>(v >> 16));
}
// Fills the whole span or throws; after a throw the front part of it may already be overwritten.
void ReadBytes(ContainerDataHandle value, std::span<std::uint8_t> out) {
    for (std::size_t at = 0; at < out.size();) {
        const auto piece = static_cast<std::uint16_t>(std::min(out.size() - at, kChunk));
        if (CONTAINERREAD(value, out.data() + at, piece) != static_cast<std::int16_t>(piece))
            throw TrapError{};
        at += piece;
    }
}
std::uint16_t ReadU16(ContainerDataHandle value) {
    std::uint8_t b[2];
    ReadBytes(value, b);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}
std::uint32_t ReadU32(ContainerDataHandle value) {
    // Read in a statement of its own because the operands of | have no fixed order of evaluation,
    // and the low word must come off the value first.
    const std::uint32_t low = ReadU16(value);
    return low | (static_cast<std::uint32_t>(ReadU16(value)) << 16);
}

// Pairs the two calls of the nested busy count, so the cursor is released on an early return or an
// exception too.
HourGlass::HourGlass() {
    QLINDICATEDELAY(1);
}
HourGlass::~HourGlass() {
    QLINDICATEDELAY(0);
}

// Rewinds the value so that the next copy writes from its start, then deletes the AFID objects
// that the record list names and the list itself. The value's old bytes are not erased here. False
// means a null value or a container error.
bool ClearPrivateData(ContainerDataHandle value) {
    if (!value) return false;
    Trap trap;
    try {
        Seek(value, 0);
        ContainerObjectHandle object = CONTAINERGETOBJECTFROMDATA(value);
        ContainerHandle container = CONTAINERGETCNTRFROMDATA(value);
        ContainerDataHandle afids = CONTAINERDATAOPEN(object, kAfidDataKind, 0);
        // Checked before the handle is used, since an error in the calls above would make it
        // meaningless.
        trap.Check();
        if (afids) {
            try {
                const std::uint16_t count = ReadU16(afids);
                for (std::uint16_t i = 0; i < count; ++i) {
                    AfidBytes record;
                    ReadBytes(afids, record);
                    char name[34] = {};
                    // The name takes bytes 5 to 37 of a record; the 34th byte of the zeroed buffer
                    // keeps it terminated even when all 33 are filled.
                    std::memcpy(name, record.data() + 5, 33);
                    if (CONTAINERDOESOBJECTEXIST(container, kObjectAfid, name) & 0xFF)
                        CONTAINEROBJECTDELETE(CONTAINEROBJECTOPEN(container, kObjectAfid, name));
                }
            } catch (const TrapError&) {
                // A damaged record list still goes.
            }
            // Reached after a failed read as well, because the inner handler swallows the
            // TrapError; the Check that follows still reports errors recorded in the trap.
            CONTAINERDATADELETE(afids);
        }
        trap.Check();
        return true;
    } catch (const TrapError&) {
        return false;
    }
}

// Puts just the format's own name on the clipboard, as a sign that private data exists;
// CopyPrivate and CopySelection write the data itself into the container value beforehand.
bool PutFormatName(HWND hwnd, const char* name) {
    const UINT format = user::RegisterClipboardFormat(name);
    OpenBoard board(WindowOr(hwnd));
    if (!format || !board.ok()) return false;
    const std::size_t n = std::strlen(name);
    // One more than the length, so that the NUL goes along.
    kernel::HGLOBAL block =
        user::NewGlobalBlock(std::span(reinterpret_cast<const std::uint8_t*>(name), n + 1),
                             kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE);
    if (!block) return false;
    if (user::SetClipboardData(format, block)) return true;
    kernel::GlobalFree(block);
    return false;
}

// Each string ends with a NUL and one more NUL closes the list: "A", "B" and "C" become A 0 B 0 C
// 0 0. The 4 in the reservation stands for those four NULs.
std::vector<std::uint8_t> BuildLinkData(const LinkStrings& link) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(link.application.size() + link.topic.size() + link.item.size() + 4);
    for (const std::string* s : {&link.application, &link.topic, &link.item}) {
        bytes.insert(bytes.end(), s->begin(), s->end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

// Reads what BuildLinkData lays out. Each of the three strings needs its NUL, otherwise there is
// no result; empty strings are accepted, and whatever follows the third NUL is ignored.
std::optional<LinkStrings> SplitLinkData(std::span<const std::uint8_t> bytes) {
    LinkStrings link;
    std::size_t at = 0;
    for (std::string* s : {&link.application, &link.topic, &link.item}) {
        auto nul = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), 0);
        if (nul == bytes.end()) return std::nullopt;
        const auto end = static_cast<std::size_t>(nul - bytes.begin());
        s->assign(reinterpret_cast<const char*>(bytes.data()) + at, end - at);
        // After a NUL in the last byte this equals the size, so the next search finds nothing and
        // the split fails without reading past the end.
        at = end + 1;
    }
    return link;
}

bool GetLinkData(HWND hwnd, char** application, char** topic, char** item) {
    const UINT format = Formats().link;
    if (!format || !user::IsClipboardFormatAvailable(format)) return false;
    // A window of the program that holds the clipboard open (the Paste Special list being
    // filled) lends it for the read.
    const HWND holder = user::GetOpenClipboardWindow();
    OpenBoard board(holder ? holder : WindowOr(hwnd));
    if (!board.ok()) return false;
    std::optional<LinkStrings> link =
        SplitLinkData(user::GlobalBlockBytes(user::GetClipboardData(format).Global()));
    // Tested before the first assignment, so data that does not split leaves the caller's three
    // strings as they were.
    if (!link) return false;
    UtilStringAssign(application, link->application.c_str());
    UtilStringAssign(topic, link->topic.c_str());
    UtilStringAssign(item, link->item.c_str());
    return true;
}

// Each record gets its own allocation from the given heap, so the two lists can be changed and
// freed independently. If an allocation or append fails, the partial copy is freed and null
// returned.
UtilList* CopyAfidList(UtilList* list, HeapHandle heap) {
    UtilList* copy = UtilListNew(static_cast<std::uint16_t>(UtilListCount(list)));
    if (!copy) return nullptr;
    for (UtilListNode* n = list ? list->first : nullptr; n; n = n->next) {
        void* record = nullptr;
        if (QLALLOC(heap, kAfidRecordSize, &record) != 0 || !record ||
            UtilListAppend(copy, record) != 0) {
            // A record whose append failed is not in the list yet, so FreeAfidList would miss it.
            if (record) QLFREE(record);
            FreeAfidList(copy);
            return nullptr;
        }
        std::memcpy(record, n->element, kAfidRecordSize);
    }
    return copy;
}

void FreeAfidList(UtilList* list) {
    if (!list) return;
    while (void* record = UtilListFirst(list)) {
        // Taken off the list before it is freed, which also brings the next record to the front
        // for the loop.
        UtilListRemove(list, record);
        QLFREE(record);
    }
    UtilListDestroy(list);
}

void DropLeftOutAfids(UtilList* list) {
    // Collected first and removed in a second pass, because removing a node during the walk would
    // disturb the chain being followed.
    std::vector<void*> gone;
    for (UtilListNode* n = list ? list->first : nullptr; n; n = n->next)
        if (static_cast<const std::uint8_t*>(n->element)[4] == kAfidLeftOutOfCopies)
            gone.push_back(n->element);
    for (void* record : gone) {
        UtilListRemove(list, record);
        QLFREE(record);
    }
}

// Writes a 16-bit count and then the fixed-size records, the layout that ReadAfids and
// ClearPrivateData expect. An empty or null list creates no data at all, which ReadAfids answers
// with an empty list.
void WriteAfids(ContainerDataHandle value, UtilList* list) {
    if (!list || UtilListCount(list) == 0) return;
    ContainerDataHandle afids =
        CONTAINERDATANEW(CONTAINERGETOBJECTFROMDATA(value), kAfidDataKind, 0);
    if (!afids) throw TrapError{};
    WriteU16(afids, static_cast<std::uint16_t>(UtilListCount(list)));
    for (UtilListNode* n = list->first; n; n = n->next)
        WriteBytes(afids, std::span(static_cast<const std::uint8_t*>(n->element), kAfidRecordSize));
    CONTAINERDATACLOSE(afids);
    // Once written, the records are freed and the list stays alive but empty; a caller that still
    // needs them must have copied them, as CopySelection does.
    while (void* record = UtilListFirst(list)) {
        UtilListRemove(list, record);
        QLFREE(record);
    }
}

// The caller owns the returned list and its records. A failure frees both and leaves as a
// TrapError, whatever was thrown inside.
UtilList* ReadAfids(ContainerDataHandle value, HeapHandle heap) {
    UtilList* list = UtilListNew(0);
    ContainerDataHandle afids =
        CONTAINERDATAOPEN(CONTAINERGETOBJECTFROMDATA(value), kAfidDataKind, 0);
    if (!afids) return list;
    try {
        const std::uint16_t count = ReadU16(afids);
        for (std::uint16_t i = 0; i < count; ++i) {
            void* record = nullptr;
            if (QLALLOC(heap, kAfidRecordSize, &record) != 0 || !record) throw TrapError{};
            // From a successful append on, the list owns the record, so a read that fails
            // afterwards is cleaned up through FreeAfidList.
            if (UtilListAppend(list, record) != 0) {
                QLFREE(record);
                throw TrapError{};
            }
            ReadBytes(afids, std::span(static_cast<std::uint8_t*>(record), kAfidRecordSize));
        }
    } catch (...) {
        CONTAINERDATACLOSE(afids);
        FreeAfidList(list);
        throw TrapError{};
    }
    CONTAINERDATACLOSE(afids);
    return list;
}

// Keeps the screen's present list for the destructor to put back. The other constructor takes the
// list to put back from its caller, which lets the screen's own list be used up in the meantime.
AfidSwap::AfidSwap(ScreenRecord* screen, UtilList* replacement)
    : screen_(screen), kept_(screen->afid_list) {
    screen_->afid_list = replacement;
}
AfidSwap::AfidSwap(ScreenRecord* screen, UtilList* replacement, UtilList* kept)
    : screen_(screen), kept_(kept) {
    screen_->afid_list = replacement;
}
// Frees whatever list the screen holds at this moment, with its records, so a replacement passed
// in belongs to the swap.
AfidSwap::~AfidSwap() {
    FreeAfidList(screen_->afid_list);
    screen_->afid_list = kept_;
}

// Does nothing for a null object or one that is not OLE-like. The initializer of saved_ reads
// object_, so object_ has to be declared first in the class.
OleFieldCleared::OleFieldCleared(ScreenObjectRecord* object)
    : object_(object && IsOleLike(object->type) ? object : nullptr),
      saved_(object_ ? object_->ole_field : 0) {
    if (object_) object_->ole_field = 0;
}
OleFieldCleared::~OleFieldCleared() {
    if (object_) object_->ole_field = saved_;
}

// A snapshot of pointers in list order; the objects are neither copied nor owned by the vector.
std::vector<ScreenObjectRecord*> ObjectsOf(const UtilList* list) {
    std::vector<ScreenObjectRecord*> objects;
    for (const UtilListNode* n = list ? list->first : nullptr; n; n = n->next)
        objects.push_back(static_cast<ScreenObjectRecord*>(n->element));
    return objects;
}

// Unlike FreeAfidList it does not call QLFREE on the elements, so it suits lists that merely refer
// to objects owned elsewhere.
void DestroyList(UtilList* list) {
    if (list) UtilListDestroy(list);
}

}  // namespace merok::host::clip

using namespace merok;
using namespace merok::host::clip;

extern "C" {

ContainerDataHandle CBINIT(user::HWND owner) {
    SharedHeapRecord* shared = UtilGetSharedHeapRecord();
    Trap trap;
    OwnerWindow() = owner;
    UtilSetValueIo({&ValueWrite, &ValueRead});
    try {
        void* block = nullptr;
        if (QLALLOC(shared->heap ? shared->heap : QLQUERYDEFHEAP(),
                    static_cast<std::uint16_t>(sizeof(ScreenObjectRecord)), &block) != 0 ||
            !block)
            throw TrapError{};
        // Every field starts cleared, not as the allocation leaves it.
        std::memset(block, 0, sizeof(ScreenObjectRecord));
        // The constructor must run on the cleared block before name, a string object, can be
        // assigned.
        auto* state = new (block) ScreenObjectRecord{};
        // Stored before the steps that may throw, because the handler finds the record to free
        // through this pointer.
        shared->clipboard = state;
        state->type = kObjectClipboard;
        state->name = "Clipboard";
        state->enabled = 1;
        // RegisterFormats runs first and fills the record that the two later tests read; a 0 in
        // any field ends the set-up.
        if (!RegisterFormats().link || !Formats().priv || !Formats().report) throw TrapError{};
        ContainerHandle container = CONTAINERNEWTEMPFILE();
        trap.Check();
        if (!container) throw TrapError{};
        ContainerObjectHandle object =
            CONTAINEROBJECTNEW(container, kObjectScreen, kClipboardObjectName);
        ContainerDataHandle value = object ? CONTAINERDATANEW(object, 1, 0) : nullptr;
        trap.Check();
        if (!value) {
            CONTAINERCLOSE(container, 1);
            throw TrapError{};
        }
        return value;
    } catch (const TrapError&) {
        FreeClipboardState(shared);
        return nullptr;
    }
}

void CBTERM() {
    Trap trap;
    const HWND owner = OwnerWindow();
    // Only while this program still owns the clipboard; another owner's contents are left alone.
    // The private entry would be useless afterwards, as its data goes with the container below.
    if (owner && user::GetClipboardOwner() == owner && user::CountClipboardFormats() > 0) {
        OpenBoard board(owner);
        if (board.ok()) KeepTextAndDib();
    }
    ApplicationGlobals* globals = UtilGetAppGlobals();
    if (ContainerDataHandle value = globals->clipboard_value) {
        // Object and container are looked up through the value, so both handles must be fetched
        // before it is deleted. The deletions then go from the inside out.
        ContainerObjectHandle object = CONTAINERGETOBJECTFROMDATA(value);
        ContainerHandle container = CONTAINERGETCNTRFROMDATA(value);
        CONTAINERDATADELETE(value);
        CONTAINEROBJECTDELETE(object);
        CONTAINERCLOSE(container, 1);
    }
    globals->clipboard_value = nullptr;
    FreeClipboardState(UtilGetSharedHeapRecord());
    UtilSetValueIo({});
}

std::uint16_t CBCLIPBOARDEMPTY() {
    {
        // If the clipboard cannot be opened or emptied, 0 is returned with the private data
        // untouched, so that an entry still on the clipboard keeps the data behind it.
        OpenBoard board(OwnerWindow());
        if (!board.ok() || !user::EmptyClipboard()) return 0;
    }
    ClearPrivateData(Value());
    return 1;
}

std::uint16_t CBCLIPBOARDISFORMATAVAILABLE(std::uint16_t format) {
    const RegisteredFormats& f = Formats();
    auto any_standard = [] {
        for (UINT standard : {user::CF_BITMAP, user::CF_DIB, user::CF_METAFILEPICT, user::CF_TEXT})
            if (user::IsClipboardFormatAvailable(standard)) return true;
        return false;
    };
    // The kCb codes handled here stand for registered formats or groups of formats; any other code
    // is passed to the system as a format number. An unregistered format, 0, counts as absent.
    switch (format) {
        case kCbLink:
            return f.link && user::IsClipboardFormatAvailable(f.link);
        case kCbPrivate:
            return f.priv && user::IsClipboardFormatAvailable(f.priv);
        case kCbBest:
            return any_standard();
        case kCbPrivateThenBest:
            return (f.priv && user::IsClipboardFormatAvailable(f.priv)) || any_standard();
        default:
            return user::IsClipboardFormatAvailable(format) ? 1 : 0;
    }
}

// The result is a new string that the caller releases with UtilStringFree; null covers no text, a
// clipboard that cannot be opened and a failed allocation.
char* CBCLIPBOARDGETTEXT(user::HWND hwnd) {
    if (!user::IsClipboardFormatAvailable(user::CF_TEXT)) return nullptr;
    OpenBoard board(WindowOr(hwnd));
    if (!board.ok()) return nullptr;
    // The text ends at its NUL or at its block's end: other programs' blocks are not trusted.
    std::optional<std::string> text = user::GetClipboardText();
    if (!text) return nullptr;
    char* s = UtilStringNew(QLQUERYDEFHEAP());
    if (s && UtilStringAssign(&s, text->c_str()) != 0) UtilStringFree(&s);
    return s;
}

std::uint16_t CBCLIPBOARDSETTEXT(user::HWND hwnd, const char* text) {
    OpenBoard board(WindowOr(hwnd));
    if (!board.ok()) return 0;
    return user::SetClipboardText(text ? text : "") ? 1 : 0;
}

}  // extern "C"
