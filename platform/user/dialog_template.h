// Dialog templates in the Windows 3.1 layout, read field by field with bounds checks: the
// dialog's style, item count, place and size (dialog units), the menu, class and caption (each
// absent, a number or a name), and with DS_SETFONT the point size and face; then each item's
// place and size, id, style, class (a byte from 0x80 for the standard controls, or a name),
// text (a name, or 0xFF and a number) and extra bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/win_types.h"

namespace merok::user {

using merok::kernel::BYTE;
using merok::kernel::DWORD;
using merok::kernel::WORD;

// A name field: absent, a number (0xFF and a word) or a NUL-terminated name.
struct TemplateName {
    bool is_number = false;
    WORD number = 0;
    std::string text;
    bool Empty() const { return !is_number && text.empty(); }
};

struct DialogItemTemplate {
    int x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    DWORD style = 0;
    BYTE class_byte = 0;     // 0x80..0x85, or 0 when the class is named
    std::string class_name;  // the name, or the standard class the byte stands for
    TemplateName text;
    std::vector<BYTE> extra;
};

struct DialogTemplate {
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    std::string class_name;  // empty: the dialog class
    std::string caption;
    WORD point_size = 0;  // with DS_SETFONT
    std::string face;
    std::vector<DialogItemTemplate> items;
};

// Throws merok::ByteRangeError when the bytes end inside a field.
DialogTemplate ParseDialogTemplate(std::span<const std::uint8_t> bytes);

}  // namespace merok::user
