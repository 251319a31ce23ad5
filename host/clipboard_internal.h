// What the clipboard's files share: the registered formats and the owner window, the clipboard
// value, the container error trap, checked reads and writes of container values, the marker
// and link entries, AFID lists, and the object-type tests of the copy and paste tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/containerhandlers/bento_handlers.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/clipboard.h"
#include "qrlhost/clipboard.h"

namespace merok::host::clip {

using kernel::DWORD;
using user::HWND;
using user::UINT;

struct RegisteredFormats {
    UINT link = 0;
    UINT priv = 0;
    UINT report = 0;
};
RegisteredFormats& Formats();
// Registers the three formats (again harmlessly) and answers them.
const RegisteredFormats& RegisterFormats();
HWND& OwnerWindow();
inline HWND WindowOr(HWND hwnd) {
    return hwnd ? hwnd : OwnerWindow();
}
// The clipboard value kept in the ApplicationGlobals (null before CBINIT).
ContainerDataHandle Value();

// A container error inside a trapped operation.
struct TrapError {};

// Installs an error target for its lifetime and puts the previous one back, on every path.
class Trap {
public:
    Trap();
    ~Trap();
    Trap(const Trap&) = delete;
    Trap& operator=(const Trap&) = delete;
    // Throws TrapError once an error reached the target.
    void Check() const;
    bool Raised() const { return target_.raised != 0; }

private:
    BentoErrTarget target_{};
    BentoErrTarget* previous_;
};

// Reads and writes of a value under a trap: a short read or a refused write throws TrapError.
void Seek(ContainerDataHandle value, std::int32_t offset);
void WriteBytes(ContainerDataHandle value, std::span<const std::uint8_t> bytes);
void WriteU16(ContainerDataHandle value, std::uint16_t v);
void WriteU32(ContainerDataHandle value, std::uint32_t v);
void ReadBytes(ContainerDataHandle value, std::span<std::uint8_t> out);
std::uint16_t ReadU16(ContainerDataHandle value);
std::uint32_t ReadU32(ContainerDataHandle value);

// The busy cursor for a scope.
class HourGlass {
public:
    HourGlass();
    ~HourGlass();
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

// The clipboard opened for a scope (ok() false when it could not be opened).
// Opened by the same window already (a caller further out holds it), the clipboard is used as
// it is and stays open for that caller.
class OpenBoard {
public:
    explicit OpenBoard(HWND hwnd)
        : nested_(hwnd && user::GetOpenClipboardWindow() == hwnd),
          ok_(nested_ || user::OpenClipboard(hwnd)) {}
    ~OpenBoard() {
        if (ok_ && !nested_) user::CloseClipboard();
    }
    OpenBoard(const OpenBoard&) = delete;
    OpenBoard& operator=(const OpenBoard&) = delete;
    bool ok() const { return ok_; }

private:
    bool nested_;
    bool ok_;
};

// The private data's AFID records and links in the clipboard value's container.
bool ClearPrivateData(ContainerDataHandle value);
// Puts the marker entry of a registered format: its own name in a shareable block.
bool PutFormatName(HWND hwnd, const char* name);

// Link data: application, topic and item, each NUL-terminated, then one more NUL.
struct LinkStrings {
    std::string application, topic, item;
};
std::vector<std::uint8_t> BuildLinkData(const LinkStrings& link);
// Splits a block's bytes; none when a string runs past the block.
std::optional<LinkStrings> SplitLinkData(std::span<const std::uint8_t> bytes);
// The Link data on the clipboard into three string variables; false when there is none.
bool GetLinkData(HWND hwnd, char** application, char** topic, char** item);

// AFID lists: UtilLists of 38-byte records allocated in a heap.
using AfidBytes = std::array<std::uint8_t, kAfidRecordSize>;
// A new list of fresh copies of the records (in the heap); null when a copy cannot be made.
UtilList* CopyAfidList(UtilList* list, HeapHandle heap);
// Frees every record and the list.
void FreeAfidList(UtilList* list);
// Removes and frees every record whose flag byte marks it as left out of copies.
void DropLeftOutAfids(UtilList* list);
// Writes the list's records into data kind 15 of the value's object (u16 count, records) and
// frees them, leaving the list empty; nothing when the list is empty.
void WriteAfids(ContainerDataHandle value, UtilList* list);
// The records of data kind 15 of the value's object in a new list (empty when absent).
UtilList* ReadAfids(ContainerDataHandle value, HeapHandle heap);

// Puts another list in place of the screen's AFID list and, on every path out, the kept list
// back (the one put in is freed with its records).
class AfidSwap {
public:
    AfidSwap(ScreenRecord* screen, UtilList* replacement);
    // The working list is the screen's own; kept goes back in its place at the end.
    AfidSwap(ScreenRecord* screen, UtilList* replacement, UtilList* kept);
    ~AfidSwap();
    AfidSwap(const AfidSwap&) = delete;
    AfidSwap& operator=(const AfidSwap&) = delete;
    // The screen's own list, for a call that must see it for a moment.
    UtilList* kept() const { return kept_; }

private:
    ScreenRecord* screen_;
    UtilList* kept_;
};

// Zeroes the 32-bit OLE field of Ole, Draw and Chart objects while it lives, on every path.
class OleFieldCleared {
public:
    explicit OleFieldCleared(ScreenObjectRecord* object);
    ~OleFieldCleared();
    OleFieldCleared(const OleFieldCleared&) = delete;
    OleFieldCleared& operator=(const OleFieldCleared&) = delete;

private:
    ScreenObjectRecord* object_;
    std::uint32_t saved_;
};

// Object types.
inline bool IsOleLike(std::uint16_t type) {
    return type == kObjectOle || type == kObjectDraw || type == kObjectChart;
}
inline bool IsDataObject(std::uint16_t type) {
    return type == kObjectDataObject || type == kObjectDataObjectForm ||
           type == kObjectDataObjectTable;
}
// Objects whose picture the clipboard copies and pastes.
inline bool HasPictureForms(std::uint16_t type) {
    return type == kObjectRectangle || type == kObjectEllipse || type == kObjectAppWindow ||
           type == kObjectGroup || type == kObjectCommandButton;
}

// Picture helpers kept beside the picture primitives: the kind of a picture (0 for none or a
// null picture), and a palette made from its colour table put under CF_PALETTE.
std::uint8_t PictureKindOf(const Picture* picture);
bool PutPicturePalette(Picture* picture);

// The pastes the Paste Special dialog and the designer's commands share. A paste into the
// screen's selection or of private objects marks the screen modified.
bool PasteFormatIntoScreen(std::uint16_t format, ScreenRecord* screen);
bool PasteDesignerObjects(ScreenRecord* screen);
bool PasteLinkIntoSelection(ScreenRecord* screen);
// Moves an object's rectangle into a group's (measured from the group's origin): kept when
// within, to (10, 10) when wholly outside, else back by what overhangs. A line is measured on
// its normalised rectangle and its own end points move.
void FitRectIntoGroup(kernel::RECT* rect, const kernel::RECT* group_rect, bool line);

// Placing pasted or restored objects: the designer told of each (a group's members with it),
// a pasted group's clashing names renewed, and the objects read but never placed freed.
void TellAdded(ScreenRecord* screen, ScreenObjectRecord* object);
void RenameClashes(ScreenRecord* screen, ScreenObjectRecord* object);
class ReadObjects {
public:
    ReadObjects() = default;
    ~ReadObjects();
    ReadObjects(const ReadObjects&) = delete;
    ReadObjects& operator=(const ReadObjects&) = delete;
    std::vector<ScreenObjectRecord*>& all() { return objects_; }
    void Placed(std::size_t i) { objects_[i] = nullptr; }

private:
    std::vector<ScreenObjectRecord*> objects_;
};

// The Paste Special lists and the Edit menu tests.
enum class ListKind { kScreen = 1, kReport = 2 };
// The list's text of a format; empty for a format never listed.
std::string FormatDisplayName(UINT format);
// 0 for an unknown name.
UINT FormatFromDisplayName(const std::string& name);
bool IsFormatAcceptable(UINT format, ListKind kind);
int CanPastePrivate();
int CanPasteText(ScreenRecord* screen);
int CanPastePictures(ScreenRecord* screen);
int CanPasteLink(ScreenRecord* screen);
int CanPasteFormat(UINT format, ScreenRecord* screen);
// The module that holds the clipboard's dialog template.
user::HINSTANCE ClipboardModule();
// The text of the Paste Special list's selected entry (empty: none).
std::string SelectedEntry(HWND dialog);

// Undo areas: the area emptied of its AFID records and its marker set to nothing.
bool EmptyUndoArea(UndoArea area);
// The screen's number in this process, given on first use: the undo area keeps it in place of
// the screen's address, which a later screen may reuse.
std::uint32_t ScreenSerial(ScreenRecord* screen);

// The elements of a UtilList of objects.
std::vector<ScreenObjectRecord*> ObjectsOf(const UtilList* list);
void DestroyList(UtilList* list);

}  // namespace merok::host::clip
