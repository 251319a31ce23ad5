// Dialog templates in the Windows 3.1 layout: the 32-bit style, the item count byte, x, y, cx
// and cy; the menu (0, 0xFF and a number, or a name), the class name and the caption, each
// NUL-terminated; with DS_SETFONT the point size and face name. Each item: x, y, cx, cy, id,
// the 32-bit style, the class (a byte from 0x80 for the standard controls, else a name), the
// text and the count of extra bytes (0).
#include <cctype>

#include "merok/bytes.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/control_styles.h"
#include "platform/user/tools/rc_parser.h"
#include "platform/user/window.h"

namespace merok::user::rc {
namespace {

struct Item {
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    DWORD style = 0;
    BYTE class_byte = 0;  // 0: class_name
    std::string class_name;
    std::string text;
};

// The class bytes by name.
BYTE ClassByte(const std::string& name) {
    static const std::pair<const char*, BYTE> kClasses[] = {
        {"BUTTON", kDialogClassButton},       {"EDIT", kDialogClassEdit},
        {"STATIC", kDialogClassStatic},       {"LISTBOX", kDialogClassListBox},
        {"SCROLLBAR", kDialogClassScrollBar}, {"COMBOBOX", kDialogClassComboBox}};
    for (const auto& [n, b] : kClasses)
        if (kernel::AnsiEqualNoCase(name, n)) return b;
    return 0;
}

// The shorthand statements: their class, default style and whether they have a text.
struct Shorthand {
    const char* keyword;
    BYTE class_byte;
    DWORD style;
    bool has_text;
};

constexpr Shorthand kShorthands[] = {
    {"LTEXT", kDialogClassStatic, SS_LEFT | WS_GROUP, true},
    {"RTEXT", kDialogClassStatic, SS_RIGHT | WS_GROUP, true},
    {"CTEXT", kDialogClassStatic, SS_CENTER | WS_GROUP, true},
    {"ICON", kDialogClassStatic, SS_ICON, true},
    {"PUSHBUTTON", kDialogClassButton, BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", kDialogClassButton, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"CHECKBOX", kDialogClassButton, BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", kDialogClassButton, BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", kDialogClassButton, BS_RADIOBUTTON, true},
    {"AUTORADIOBUTTON", kDialogClassButton, BS_AUTORADIOBUTTON, true},
    {"STATE3", kDialogClassButton, BS_3STATE | WS_TABSTOP, true},
    {"AUTO3STATE", kDialogClassButton, BS_AUTO3STATE | WS_TABSTOP, true},
    {"GROUPBOX", kDialogClassButton, BS_GROUPBOX, true},
    {"EDITTEXT", kDialogClassEdit, ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", kDialogClassListBox, LBS_NOTIFY | WS_BORDER, false},
    {"COMBOBOX", kDialogClassComboBox, CBS_SIMPLE | WS_TABSTOP, false},
    {"SCROLLBAR", kDialogClassScrollBar, SBS_HORZ, false},
};

// A style: operands joined by |, each ORed onto base, or cleared from it after NOT.
DWORD Style(Parser& p, DWORD base) {
    DWORD style = base;
    do {
        if (p.AcceptKeyword("NOT"))
            style &= ~p.Operand();
        else
            style |= p.Operand();
    } while (p.AcceptPunct('|'));
    return style;
}

void Rect(Parser& p, Item& it) {
    it.x = p.ShortInt("x");
    p.ExpectPunct(',');
    it.y = p.ShortInt("y");
    p.ExpectPunct(',');
    it.cx = p.ShortInt("a width");
    p.ExpectPunct(',');
    it.cy = p.ShortInt("a height");
}

// A control's text: a string, or a name or number (an icon's resource, kept as "#n" for a
// number).
std::string ControlText(Parser& p) {
    const Token& t = p.Peek();
    if (t.kind == TokenKind::kString) return p.ExpectString();
    if (t.kind == TokenKind::kName && !p.Lookup(t.text)) return p.Next().text;
    return "#" + std::to_string(p.Word("a resource number"));
}

Item Control(Parser& p) {
    const Token& at = p.Peek();
    Item it;
    if (p.AcceptKeyword("CONTROL")) {
        it.text = ControlText(p);
        p.ExpectPunct(',');
        it.id = p.Word("a control id");
        p.ExpectPunct(',');
        const Token& cls = p.Next();
        if (cls.kind != TokenKind::kString && cls.kind != TokenKind::kName)
            Fail(cls, "a control class expected");
        it.class_byte = ClassByte(cls.text);
        if (!it.class_byte) it.class_name = cls.text;
        if (it.class_name.empty() && !it.class_byte) Fail(cls, "a control class is not empty");
        p.ExpectPunct(',');
        it.style = Style(p, WS_CHILD | WS_VISIBLE);
        p.ExpectPunct(',');
        Rect(p, it);
        return it;
    }
    for (const Shorthand& s : kShorthands) {
        if (!p.AcceptKeyword(s.keyword)) continue;
        it.class_byte = s.class_byte;
        if (s.has_text) {
            it.text = ControlText(p);
            p.ExpectPunct(',');
        }
        it.id = p.Word("a control id");
        p.ExpectPunct(',');
        if (s.class_byte == kDialogClassStatic && (s.style & 0xFF) == SS_ICON) {
            // An icon's size comes from the icon; only its place is given.
            it.x = p.ShortInt("x");
            p.ExpectPunct(',');
            it.y = p.ShortInt("y");
            if (p.AcceptPunct(',')) {
                it.cx = p.ShortInt("a width");
                p.ExpectPunct(',');
                it.cy = p.ShortInt("a height");
            }
        } else {
            Rect(p, it);
        }
        DWORD base = WS_CHILD | WS_VISIBLE | s.style;
        it.style = p.AcceptPunct(',') ? Style(p, base) : base;
        return it;
    }
    Fail(at, "a control statement expected");
}

}  // namespace

void CompileDialog(Parser& p, const Key& name, Compilation& out) {
    const Token& at = p.Peek();
    Item frame;
    Rect(p, frame);
    DWORD style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    std::string caption, class_name, face;
    Key menu;
    bool has_menu = false, has_font = false;
    std::uint16_t points = 0;
    for (;;) {
        if (p.AcceptKeyword("STYLE")) {
            style = Style(p, 0);
        } else if (p.AcceptKeyword("CAPTION")) {
            caption = p.ExpectString();
            style |= WS_CAPTION;
        } else if (p.AcceptKeyword("CLASS")) {
            class_name = p.ExpectString();
        } else if (p.AcceptKeyword("MENU")) {
            const Token& m = p.Next();
            has_menu = true;
            if (m.kind == TokenKind::kNumber)
                menu.id = static_cast<std::uint16_t>(m.number);
            else if (m.kind == TokenKind::kName || m.kind == TokenKind::kString)
                menu.text = m.text;
            else
                Fail(m, "a menu name expected");
        } else if (p.AcceptKeyword("FONT")) {
            points = p.Word("a point size");
            p.ExpectPunct(',');
            face = p.ExpectString();
            has_font = true;
        } else {
            break;
        }
    }
    if (has_font) style |= DS_SETFONT;
    std::vector<Item> items;
    p.ExpectBegin();
    while (!p.AcceptEnd()) items.push_back(Control(p));
    if (items.size() > 255) Fail(at, "a dialog has at most 255 controls");

    ByteWriter w;
    w.u32(style).u8(static_cast<std::uint8_t>(items.size()));
    w.i16(frame.x).i16(frame.y).i16(frame.cx).i16(frame.cy);
    if (!has_menu)
        w.u8(0);
    else if (menu.text.empty())
        w.u8(0xFF).u16(menu.id);
    else
        w.cstr(menu.text);
    w.cstr(class_name).cstr(caption);
    if (style & DS_SETFONT) w.u16(points).cstr(face);
    for (const Item& it : items) {
        w.i16(it.x).i16(it.y).i16(it.cx).i16(it.cy).u16(it.id).u32(it.style);
        if (it.class_byte)
            w.u8(it.class_byte);
        else
            w.cstr(it.class_name);
        w.cstr(it.text).u8(0);
    }
    out.resources.push_back({Key{kernel::RT_DIALOG, {}}, name, w.take()});
}

}  // namespace merok::user::rc
