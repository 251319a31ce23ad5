// Reading dialog templates in the Windows 3.1 layout.
#include "platform/user/dialog_template.h"

#include "include/merok/bytes.h"
#include "platform/user/control_styles.h"
#include "platform/user/window_class.h"

namespace merok::user {
namespace {

// Reads one name field and leaves the reader just past it. A first byte of 0 gives the empty
// default, and 0xFF is followed by a word.
TemplateName Name(ByteReader& r) {
    TemplateName n;
    BYTE first = r.u8();
    if (first == 0) return n;
    if (first == 0xFF) {
        n.is_number = true;
        n.number = r.u16();
        return n;
    }
    // The byte already read is the name's first character, so step back and let cstr take it too:
    // for "OK" the O is read, given back and read again.
    r.seek(r.pos() - 1);
    n.text = r.cstr();
    return n;
}

// Answers null for a byte outside the six standard classes, which the parser turns into an
// exception.
const char* StandardClass(BYTE b) {
    switch (b) {
        case kDialogClassButton:
            return kButtonClass;
        case kDialogClassEdit:
            return kEditClass;
        case kDialogClassStatic:
            return kStaticClass;
        case kDialogClassListBox:
            return kListBoxClass;
        case kDialogClassScrollBar:
            return kScrollBarClass;
        case kDialogClassComboBox:
            return kComboBoxClass;
        default:
            return nullptr;
    }
}

}  // namespace

DialogTemplate ParseDialogTemplate(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    DialogTemplate t;
    t.style = r.u32();
    int count = r.u8();
    t.x = r.i16();
    t.y = r.i16();
    t.cx = r.i16();
    t.cy = r.i16();
    t.menu = Name(r);
    t.class_name = r.cstr();
    t.caption = r.cstr();
    // These two fields exist only with the style bit. Reading them without it would eat into the
    // first item.
    if (t.style & DS_SETFONT) {
        t.point_size = r.u16();
        t.face = r.cstr();
    }
    for (int i = 0; i < count; ++i) {
        DialogItemTemplate it;
        it.x = r.i16();
        it.y = r.i16();
        it.cx = r.i16();
        it.cy = r.i16();
        it.id = r.u16();
        it.style = r.u32();
        BYTE first = r.u8();
        // The first byte decides the form: high bit set for a standard class, 0 for no name,
        // anything else the start of a name.
        if (first & 0x80) {
            const char* name = StandardClass(first);
            if (!name) throw ByteRangeError("unknown control class byte");
            it.class_byte = first;
            it.class_name = name;
        } else if (first == 0) {
            it.class_name.clear();
        } else {
            r.seek(r.pos() - 1);
            it.class_name = r.cstr();
        }
        it.text = Name(r);
        // The count is a single byte, so an item carries at most 255 extra bytes.
        std::size_t extra = r.u8();
        std::span<const std::uint8_t> data = r.bytes(extra);
        it.extra.assign(data.begin(), data.end());
        t.items.push_back(std::move(it));
    }
    return t;
}

}  // namespace merok::user
