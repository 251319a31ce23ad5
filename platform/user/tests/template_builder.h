// Writes Windows 3.1 dialog templates for the tests.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "include/merok/bytes.h"
#include "platform/user/control_styles.h"
#include "platform/user/dialog.h"

namespace merok::user {

// Writes a Windows 3.1 dialog template.
class TemplateBuilder {
public:
    // The calls only record values; Bytes() lays them out. A face turns DS_SETFONT on even when
    // the style lacks it. Pass a null face to leave the flag as given and, without it, write no
    // font fields.
    TemplateBuilder(DWORD style, int x, int y, int cx, int cy, const char* caption,
                    const char* face = "MS Sans Serif", WORD points = 8)
        : style_(face ? style | DS_SETFONT : style),
          x_(x),
          y_(y),
          cx_(cx),
          cy_(cy),
          caption_(caption),
          face_(face ? face : ""),
          points_(points) {}
    TemplateBuilder& MenuNumber(WORD n) {
        // Kept in its written form, the 0xFF mark and then the number low byte first: 0x0102
        // becomes FF 02 01.
        menu_ = {0xFF, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
        return *this;
    }
    TemplateBuilder& ClassName(const char* name) {
        class_ = name;
        return *this;
    }
    // The class byte must not be 0, since Bytes() takes 0 to mean a class given by name.
    TemplateBuilder& Item(BYTE class_byte, const char* text, WORD id, DWORD style, int x, int y,
                          int cx, int cy) {
        items_.push_back({class_byte, "", text, id, style | WS_VISIBLE, x, y, cx, cy, {}});
        return *this;
    }
    TemplateBuilder& NamedItem(const char* cls, const char* text, WORD id, DWORD style, int x,
                               int y, int cx, int cy, std::vector<BYTE> extra = {}) {
        items_.push_back({0, cls, text, id, style | WS_VISIBLE, x, y, cx, cy, std::move(extra)});
        return *this;
    }
    // Changes nothing in the builder, so it can be called again. Field order is fixed by the
    // format: a reader finds each field only by having passed the ones before it.
    std::vector<std::uint8_t> Bytes() const {
        ByteWriter w;
        // The count is one byte, so a template holds at most 255 items.
        w.u32(style_).u8(static_cast<std::uint8_t>(items_.size()));
        w.i16(static_cast<std::int16_t>(x_)).i16(static_cast<std::int16_t>(y_));
        w.i16(static_cast<std::int16_t>(cx_)).i16(static_cast<std::int16_t>(cy_));
        if (menu_.empty())
            w.u8(0);
        else
            for (BYTE b : menu_) w.u8(b);
        w.cstr(class_).cstr(caption_);
        if (style_ & DS_SETFONT) w.u16(points_).cstr(face_);
        for (const ItemSpec& it : items_) {
            w.i16(static_cast<std::int16_t>(it.x)).i16(static_cast<std::int16_t>(it.y));
            w.i16(static_cast<std::int16_t>(it.cx)).i16(static_cast<std::int16_t>(it.cy));
            w.u16(it.id).u32(it.style);
            if (it.class_byte)
                w.u8(it.class_byte);
            else
                w.cstr(it.cls);
            // "#7" is written as 0xFF and the word 7, not as a string.
            if (it.text && it.text[0] == '#') {  // an ordinal text
                w.u8(0xFF).u16(static_cast<std::uint16_t>(std::atoi(it.text + 1)));
            } else {
                w.cstr(it.text ? it.text : "");
            }
            // The length byte is written even when there is no extra data; it limits the data to
            // 255 bytes.
            w.u8(static_cast<std::uint8_t>(it.extra.size()));
            for (BYTE b : it.extra) w.u8(b);
        }
        return w.take();
    }

private:
    struct ItemSpec {
        BYTE class_byte;
        std::string cls;
        // Not copied, unlike the class name: the text must live until Bytes() has run.
        const char* text;
        WORD id;
        DWORD style;
        int x, y, cx, cy;
        std::vector<BYTE> extra;
    };
    DWORD style_;
    int x_, y_, cx_, cy_;
    std::string caption_, face_;
    WORD points_;
    std::vector<BYTE> menu_;
    std::string class_;
    std::vector<ItemSpec> items_;
};

}  // namespace merok::user
