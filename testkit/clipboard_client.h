// Another program on the headless desktop that uses the clipboard: a task of its own with a
// top-level window, putting data in shareable global blocks (at once or promised and rendered
// when asked) and taking data off as another program would. Tests use it to put foreign data
// on the clipboard, to take ours off it, and to hold the clipboard open.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/task.h"
#include "platform/user/user_types.h"

namespace merok::testkit {

class ClipboardClient {
public:
    using Bytes = std::vector<std::uint8_t>;

    // task: the other program's task number (small values never meet a thread's).
    explicit ClipboardClient(kernel::HTASK task = 0x0777);
    ~ClipboardClient();
    ClipboardClient(const ClipboardClient&) = delete;
    ClipboardClient& operator=(const ClipboardClient&) = delete;

    user::HWND Window() const { return hwnd_; }

    // Empties the clipboard and puts the formats, each in a new shareable block.
    bool Put(const std::vector<std::pair<user::UINT, Bytes>>& formats);
    bool PutText(const std::string& text);  // CF_TEXT with its NUL
    // Puts one more format without emptying.
    bool Add(user::UINT format, const Bytes& bytes);
    // Empties the clipboard and promises the formats; each is rendered when first asked for.
    bool Promise(const std::vector<std::pair<user::UINT, Bytes>>& formats);

    // The bytes of a global-block format (none when it is absent or cannot be opened).
    std::optional<Bytes> Take(user::UINT format);
    // CF_TEXT up to its NUL.
    std::optional<std::string> TakeText();
    // The formats in clipboard order.
    std::vector<user::UINT> Formats();
    user::UINT Register(const char* name);

    // Keeps the clipboard open (others cannot open it) until Release.
    bool Hold();
    void Release();

    // The clipboard messages the window received: "WM_RENDERFORMAT <format>",
    // "WM_RENDERALLFORMATS", "WM_DESTROYCLIPBOARD"; the list is emptied.
    std::vector<std::string> TakeEvents();

private:
    static user::LRESULT Proc(user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                              user::LPARAM lParam);
    void Render(user::UINT format);

    kernel::HTASK task_;
    user::HWND hwnd_;
    std::map<user::UINT, Bytes> promised_;
    std::vector<std::string> events_;
};

}  // namespace merok::testkit
