/*
 * Plays a second program that shares the clipboard, through a window owned by its own task.
 * Clipboard operations switch to that task, open the clipboard for hwnd_, work and close it again;
 * when it cannot be opened they change nothing and report failure or an empty result. Data is set
 * at once as global blocks, or promised with a null handle while the bytes wait in promised_. The
 * window procedure hands promised bytes over when a render message arrives, finding its client
 * through the Clients map.
 */
#include "testkit/clipboard_client.h"

#include <algorithm>

#include "platform/kernel/global_memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace merok::testkit {
namespace {

constexpr const char* kClassName = "MerokOtherProgram";

std::map<std::uint32_t, ClipboardClient*>& Clients() {
    static std::map<std::uint32_t, ClipboardClient*> clients;
    return clients;
}

// The block belongs to the clipboard once SetClipboardData accepts it; until then the caller must
// free it, as the failure branches do.
user::HANDLE Block(const ClipboardClient::Bytes& bytes) {
    return user::NewGlobalBlock(bytes, kernel::GMEM_MOVEABLE | kernel::GMEM_DDESHARE);
}

}  // namespace

ClipboardClient::ClipboardClient(kernel::HTASK task) : task_(task) {
    kernel::TaskContext in_task(task_);
    user::WNDCLASS wc;
    wc.lpfnWndProc = &ClipboardClient::Proc;
    wc.lpszClassName = kClassName;
    wc.style = user::CS_GLOBALCLASS;
    user::RegisterClass(&wc);  // a second client finds it there already
    hwnd_ = user::CreateWindow(kClassName, "Other program", 0, 0, 0, 100, 100, user::HWND{},
                               user::HMENU{}, 0, nullptr);
    // The entry needs the window's handle, so messages sent during CreateWindow find no client and
    // get the default handling.
    Clients()[hwnd_.value] = this;
}

ClipboardClient::~ClipboardClient() {
    kernel::TaskContext in_task(task_);
    // The window goes before the map entry, so messages sent while it is destroyed still reach
    // this client. The check covers a window that is already gone.
    if (user::IsWindow(hwnd_)) user::DestroyWindow(hwnd_);
    Clients().erase(hwnd_.value);
}

bool ClipboardClient::Put(const std::vector<std::pair<user::UINT, Bytes>>& formats) {
    kernel::TaskContext in_task(task_);
    if (!user::OpenClipboard(hwnd_)) return false;
    // If this client owned the clipboard, emptying it sends WM_DESTROYCLIPBOARD to its own window,
    // which shows up in the events.
    user::EmptyClipboard();
    promised_.clear();
    bool ok = true;
    // A refused format does not stop the rest, so a false result can still leave some formats on
    // the clipboard.
    for (const auto& [format, bytes] : formats)
        if (user::HANDLE h = Block(bytes); !user::SetClipboardData(format, h)) {
            kernel::GlobalFree(h.Global());
            ok = false;
        }
    user::CloseClipboard();
    return ok;
}

bool ClipboardClient::PutText(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return Put({{user::CF_TEXT, bytes}});
}

bool ClipboardClient::Add(user::UINT format, const Bytes& bytes) {
    kernel::TaskContext in_task(task_);
    if (!user::OpenClipboard(hwnd_)) return false;
    user::HANDLE h = Block(bytes);
    bool ok = static_cast<bool>(user::SetClipboardData(format, h));
    if (!ok) kernel::GlobalFree(h.Global());
    user::CloseClipboard();
    return ok;
}

bool ClipboardClient::Promise(const std::vector<std::pair<user::UINT, Bytes>>& formats) {
    kernel::TaskContext in_task(task_);
    if (!user::OpenClipboard(hwnd_)) return false;
    user::EmptyClipboard();
    promised_.clear();
    for (const auto& [format, bytes] : formats) {
        // The bytes are stored before the null handle announces the format, so a request always
        // has something to find.
        promised_[format] = bytes;
        user::SetClipboardData(format, user::HANDLE{});
    }
    user::CloseClipboard();
    return true;
}

std::optional<ClipboardClient::Bytes> ClipboardClient::Take(user::UINT format) {
    kernel::TaskContext in_task(task_);
    if (!user::OpenClipboard(hwnd_)) return std::nullopt;
    // Fetching a promised format makes its owner render it first. The handle stays the
    // clipboard's, so the bytes are copied before closing and the block is not freed.
    user::HANDLE h = user::GetClipboardData(format);
    std::optional<Bytes> bytes;
    // Formats such as bitmaps carry other kinds of handle, which must not be read as global
    // memory; they give no value.
    if (h && kernel::KindOfHandle(h.value) == kernel::HandleKind::kGlobal)
        bytes = user::GlobalBlockBytes(h.Global());
    user::CloseClipboard();
    return bytes;
}

std::optional<std::string> ClipboardClient::TakeText() {
    std::optional<Bytes> bytes = Take(user::CF_TEXT);
    if (!bytes) return std::nullopt;
    // A block can be larger than its text: "ab", NUL, NUL gives "ab". Without a NUL the whole
    // block is taken.
    auto nul = std::find(bytes->begin(), bytes->end(), std::uint8_t{0});
    return std::string(bytes->begin(), nul);
}

std::vector<user::UINT> ClipboardClient::Formats() {
    kernel::TaskContext in_task(task_);
    std::vector<user::UINT> formats;
    if (!user::OpenClipboard(hwnd_)) return formats;
    // Zero asks for the first format, each format then asks for its successor, and zero comes back
    // at the end.
    for (user::UINT f = user::EnumClipboardFormats(0); f; f = user::EnumClipboardFormats(f))
        formats.push_back(f);
    user::CloseClipboard();
    return formats;
}

user::UINT ClipboardClient::Register(const char* name) {
    return user::RegisterClipboardFormat(name);
}

bool ClipboardClient::Hold() {
    kernel::TaskContext in_task(task_);
    return user::OpenClipboard(hwnd_);
}

void ClipboardClient::Release() {
    kernel::TaskContext in_task(task_);
    // Without this test, a Release with no Hold before it could close the clipboard while another
    // window has it open.
    if (user::GetOpenClipboardWindow() == hwnd_) user::CloseClipboard();
}

std::vector<std::string> ClipboardClient::TakeEvents() {
    // Move-constructing the result leaves events_ empty, so each event is reported once.
    return std::move(events_);
}

// Does not open the clipboard: for WM_RENDERFORMAT the program asking already has it open, and the
// all-formats case opens it beforehand. A format that was never promised is ignored.
void ClipboardClient::Render(user::UINT format) {
    auto it = promised_.find(format);
    if (it == promised_.end()) return;
    if (user::HANDLE h = Block(it->second); !user::SetClipboardData(format, h))
        kernel::GlobalFree(h.Global());
}

user::LRESULT ClipboardClient::Proc(user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                                    user::LPARAM lParam) {
    auto it = Clients().find(hwnd.value);
    ClipboardClient* self = it == Clients().end() ? nullptr : it->second;
    if (self) {
        switch (message) {
            case user::WM_RENDERFORMAT:
                self->events_.push_back("WM_RENDERFORMAT " + std::to_string(wParam));
                self->Render(static_cast<user::UINT>(wParam));
                return 0;
            case user::WM_RENDERALLFORMATS:
                self->events_.push_back("WM_RENDERALLFORMATS");
                // This message comes as the owner's window goes away, with no reader holding the
                // clipboard open, so it is opened here before the promises are turned into real
                // blocks.
                if (user::OpenClipboard(hwnd)) {
                    for (const auto& entry : self->promised_) self->Render(entry.first);
                    user::CloseClipboard();
                }
                return 0;
            case user::WM_DESTROYCLIPBOARD:
                self->events_.push_back("WM_DESTROYCLIPBOARD");
                // Once the clipboard is emptied nobody can ask for the old promises, so their
                // bytes are dropped.
                self->promised_.clear();
                return 0;
        }
    }
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace merok::testkit
