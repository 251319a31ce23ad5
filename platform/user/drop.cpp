/*
 * Hands a list of dropped files to a window and keeps it until the receiver is done. DropFilesAt
 * finds an accepting window, builds a record, gives it a handle and posts WM_DROPFILES with that
 * handle. The receiver then queries names and point through the handle and ends with DragFinish.
 * Each record is owned by the list in Drops while the handle table holds a plain pointer to it, so
 * handle and record have to be released together.
 */
#include "platform/user/drop.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

struct DropRecord {
    std::vector<std::string> files;
    POINT point{};  // in the receiver's client coordinates
    bool in_client = false;
    std::uint32_t handle = 0;
};

// The drops not finished yet; the records are owned here so a reset frees the ones no receiver
// finished.
std::vector<std::unique_ptr<DropRecord>>& Drops() {
    static std::vector<std::unique_ptr<DropRecord>> drops;
    return drops;
}

DropRecord* Lookup(HDROP drop) {
    return static_cast<DropRecord*>(LookupHandle(drop.value, HandleKind::kDrop));
}

bool AcceptsFiles(HWND hwnd) {
    return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES) != 0;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (!IsWindow(hwnd)) return;
    DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
    ex = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
    SetWindowLong(hwnd, GWL_EXSTYLE, static_cast<LONG>(ex));
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
    const DropRecord* d = Lookup(drop);
    if (!d) return 0;
    if (index == kDragQueryCount) return static_cast<UINT>(d->files.size());
    if (index >= d->files.size()) return 0;
    const std::string& name = d->files[index];
    if (!buffer) return static_cast<UINT>(name.size());
    if (size == 0) return 0;
    // One byte is kept for the NUL: size 5 and "README" copy "READ" and answer 4. Size 0 has
    // returned already, so the subtraction cannot wrap.
    const std::size_t n = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
    const DropRecord* d = Lookup(drop);
    if (!d) return kFalse;
    if (point) *point = d->point;
    return d->in_client ? kTrue : kFalse;
}

void DragFinish(HDROP drop) {
    if (!Lookup(drop)) return;
    // The handle goes first, so that it no longer refers to the record when the erase destroys it.
    FreeHandle(drop.value);
    std::erase_if(Drops(), [&](const auto& d) { return d->handle == drop.value; });
}

HWND DropTargetAt(POINT screen) {
    HWND target = WindowFromPoint(screen);
    // Up the parents only: a top-level window's owner is not where the files were let go.
    while (target && !AcceptsFiles(target))
        target = (StyleOf(target) & WS_CHILD) ? GetParent(target) : HWND{};
    return target;
}

HWND DropFilesAt(POINT screen, const std::vector<std::string>& paths) {
    if (paths.empty()) return HWND{};
    const HWND target = DropTargetAt(screen);
    if (!target) return HWND{};
    auto record = std::make_unique<DropRecord>();
    record->files = paths;
    record->point = screen;
    ScreenToClient(target, &record->point);
    RECT client{};
    GetClientRect(target, &client);
    // Right and bottom edges are outside. A drop on the target's frame is still delivered, but
    // with this false.
    record->in_client = record->point.x >= client.left && record->point.x < client.right &&
                        record->point.y >= client.top && record->point.y < client.bottom;
    // The handle refers to the record itself. Moving the unique_ptr into the list later does not
    // change that address.
    record->handle = AllocHandle(HandleKind::kDrop, record.get());
    if (!record->handle) return HWND{};
    // If posting fails no receiver will ever call DragFinish, so the handle is freed here and the
    // record dies with the local pointer.
    if (!PostMessage(target, WM_DROPFILES, record->handle, 0)) {
        FreeHandle(record->handle);
        return HWND{};
    }
    Drops().push_back(std::move(record));
    return target;
}

void ResetDrops() {
    // Handles are freed while their records still exist, and only then is the list emptied.
    for (const auto& d : Drops()) FreeHandle(d->handle);
    Drops().clear();
}

}  // namespace merok::user
