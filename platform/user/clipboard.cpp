// The clipboard: the opener, the owner and the data by format.
#include "platform/user/clipboard.h"

#include <map>

namespace merok::user {
namespace {

struct Clipboard {
    bool open = false;
    HWND opener;
    HWND owner;
    std::map<UINT, std::string> data;
};

Clipboard& Board() {
    static Clipboard board;
    return board;
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
    Clipboard& b = Board();
    if (b.open && b.opener != hwnd) return kFalse;
    b.open = true;
    b.opener = hwnd;
    return kTrue;
}

BOOL CloseClipboard() {
    Clipboard& b = Board();
    if (!b.open) return kFalse;
    b.open = false;
    return kTrue;
}

BOOL EmptyClipboard() {
    Clipboard& b = Board();
    if (!b.open) return kFalse;
    b.data.clear();
    b.owner = b.opener;
    return kTrue;
}

BOOL SetClipboardData(UINT format, std::string data) {
    Clipboard& b = Board();
    if (!b.open) return kFalse;
    b.data[format] = std::move(data);
    return kTrue;
}

std::optional<std::string> GetClipboardData(UINT format) {
    Clipboard& b = Board();
    if (!b.open) return std::nullopt;
    auto it = b.data.find(format);
    if (it == b.data.end()) return std::nullopt;
    return it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return Board().data.count(format) ? kTrue : kFalse;
}

HWND GetClipboardOwner() {
    return Board().owner;
}

}  // namespace merok::user
