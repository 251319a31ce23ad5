// The caret: shape, place and hide count of the one system caret.
#include "platform/user/caret.h"

namespace merok::user {
namespace {

struct Caret {
    HWND owner;
    int width = 0, height = 0;
    POINT pos;
    int hidden = 1;  // a new caret is hidden until ShowCaret
    UINT blink = 530;
};

Caret& TheCaret() {
    static Caret caret;
    return caret;
}

}  // namespace

BOOL CreateCaret(HWND hwnd, gdi::HBITMAP, int width, int height) {
    Caret& c = TheCaret();
    UINT blink = c.blink;
    c = Caret{};
    c.owner = hwnd;
    c.width = width > 0 ? width : 1;
    c.height = height;
    c.blink = blink;
    return kTrue;
}

BOOL DestroyCaret() {
    Caret& c = TheCaret();
    if (!c.owner) return kFalse;
    UINT blink = c.blink;
    c = Caret{};
    c.blink = blink;
    return kTrue;
}

BOOL SetCaretPos(int x, int y) {
    Caret& c = TheCaret();
    if (!c.owner) return kFalse;
    c.pos = POINT{x, y};
    return kTrue;
}

BOOL GetCaretPos(POINT* point) {
    if (!point) return kFalse;
    *point = TheCaret().pos;
    return kTrue;
}

BOOL HideCaret(HWND hwnd) {
    Caret& c = TheCaret();
    if (!c.owner || (hwnd && hwnd != c.owner)) return kFalse;
    ++c.hidden;
    return kTrue;
}

BOOL ShowCaret(HWND hwnd) {
    Caret& c = TheCaret();
    if (!c.owner || (hwnd && hwnd != c.owner) || c.hidden == 0) return kFalse;
    --c.hidden;
    return kTrue;
}

UINT GetCaretBlinkTime() {
    return TheCaret().blink;
}

void SetCaretBlinkTime(UINT ms) {
    TheCaret().blink = ms;
}

HWND CaretOwner() {
    return TheCaret().owner;
}

bool CaretVisible() {
    return TheCaret().owner && TheCaret().hidden == 0;
}

}  // namespace merok::user
