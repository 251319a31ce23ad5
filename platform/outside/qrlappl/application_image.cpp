// The values of an application file, field by field (docs/application-format.md).
#include "platform/outside/qrlappl/application_image.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "merok/bytes.h"

namespace merok::qrlappl {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw ImageError(what);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void CheckFormat(ByteReader& r, const char* what) {
    const std::uint16_t format = r.u16();
    if (format == 0 || format > kValueFormat)
        Fail(std::string(what) + ": format " + std::to_string(format) + " is not known");
}

void CheckEnd(const ByteReader& r, const char* what) {
    if (!r.at_end()) Fail(std::string(what) + ": " + std::to_string(r.remaining()) + " bytes too many");
}

void WriteText(ByteWriter& w, const std::string& text) {
    w.u32(static_cast<std::uint32_t>(text.size()));
    w.str(text);
}
std::string ReadText(ByteReader& r) {
    const std::uint32_t n = r.u32();
    if (n > r.remaining()) throw ByteRangeError("text longer than its value");
    return r.str(n);
}

void WriteRect(ByteWriter& w, const Rect32& rect) {
    w.i32(rect.left).i32(rect.top).i32(rect.right).i32(rect.bottom);
}
Rect32 ReadRect(ByteReader& r) {
    Rect32 rect;
    rect.left = r.i32();
    rect.top = r.i32();
    rect.right = r.i32();
    rect.bottom = r.i32();
    return rect;
}

// Runs a decoder and turns a short read into an ImageError that names the value.
template <typename F>
auto Decoding(const char* what, F&& f) {
    try {
        return f();
    } catch (const ByteRangeError& e) {
        Fail(std::string(what) + ": " + e.what());
    }
}

void CheckObjectName(const std::string& name, std::set<std::string>& names) {
    if (name.empty() || name.size() > kMaxObjectName || name.find('\0') != std::string::npos)
        Fail("objects: the name \"" + name + "\" is not a valid object name");
    if (!names.insert(Lower(name)).second) Fail("objects: the name " + name + " is used twice");
}

struct ObjectChecker {
    std::set<std::string> names;
    std::size_t count = 0;

    void Check(const ObjectImage& o, std::size_t depth) {
        if (++count > kMaxObjects) Fail("objects: more than 4096 objects");
        if (depth > kMaxDepth) Fail("objects: groups nest too deep");
        if (o.type == 0 || o.type == 1 || o.type == 20 || o.type == 29 || o.type > 33)
            Fail("objects: " + o.name + " has the type " + std::to_string(o.type));
        CheckObjectName(o.name, names);
        if (o.events.size() > kMaxEvents) Fail("objects: " + o.name + " has too many events");
        if (!o.members.empty() && o.type != 15) Fail("objects: " + o.name + " is no group");
        const bool data = o.type == 16 || o.type == 17 || o.type == 19 || o.type == 33;
        if (!o.data_record.empty() && !data) Fail("objects: " + o.name + " is no data object");
        for (const auto& m : o.members) Check(m, depth + 1);
    }
};

void WriteEvents(ByteWriter& w, const std::vector<EventImage>& events) {
    w.u16(static_cast<std::uint16_t>(events.size()));
    for (const auto& e : events) w.u16(e.event).pstr16(e.procedure);
}
std::vector<EventImage> ReadEvents(ByteReader& r, const std::string& owner) {
    const std::uint16_t count = r.u16();
    if (count > kMaxEvents) Fail(owner + " has too many events");
    std::vector<EventImage> events;
    for (std::uint16_t i = 0; i < count; ++i) {
        EventImage e;
        e.event = r.u16();
        e.procedure = r.pstr16();
        events.push_back(std::move(e));
    }
    return events;
}

void WriteObject(ByteWriter& w, const ObjectImage& o) {
    w.u16(o.type).pstr16(o.name).pstr16(o.text);
    WriteRect(w, o.rect);
    w.u32(o.style).u32(o.text_color).u32(o.back_color);
    w.u8(o.flags).u8(o.line_style).u8(o.line_width).u16(o.justify).i16(o.value).u32(o.interval);
    w.pstr16(o.font_name).i16(o.font_size);
    WriteEvents(w, o.events);
    w.u16(static_cast<std::uint16_t>(o.members.size()));
    for (const auto& m : o.members) WriteObject(w, m);
    w.u32(static_cast<std::uint32_t>(o.data_record.size()));
    w.bytes(o.data_record);
}

ObjectImage ReadObject(ByteReader& r, std::size_t depth, std::vector<std::size_t>* offsets) {
    ObjectImage o;
    o.type = r.u16();
    o.name = r.pstr16();
    o.text = r.pstr16();
    o.rect = ReadRect(r);
    o.style = r.u32();
    o.text_color = r.u32();
    o.back_color = r.u32();
    o.flags = r.u8();
    o.line_style = r.u8();
    o.line_width = r.u8();
    o.justify = r.u16();
    o.value = r.i16();
    o.interval = r.u32();
    o.font_name = r.pstr16();
    o.font_size = r.i16();
    o.events = ReadEvents(r, "objects: " + o.name);
    const std::uint16_t members = r.u16();
    if (members > kMaxObjects) Fail("objects: more than 4096 objects");
    if (members && depth >= kMaxDepth) Fail("objects: groups nest too deep");
    for (std::uint16_t i = 0; i < members; ++i) o.members.push_back(ReadObject(r, depth + 1, offsets));
    const std::uint32_t data = r.u32();
    if (data > r.remaining()) Fail("objects: the record of " + o.name + " is longer than its value");
    if (offsets && data) offsets->push_back(r.pos());
    const auto bytes = r.bytes(data);
    o.data_record.assign(bytes.begin(), bytes.end());
    return o;
}

}  // namespace

void CheckContainerName(const std::string& what, const std::string& name) {
    if (name.empty() || name.size() > kMaxContainerName || name.find('\0') != std::string::npos)
        Fail(what + ": the name \"" + name + "\" is not 1 to 31 characters");
}

Bytes EncodeAppData(const AppDataImage& d) {
    ByteWriter w;
    w.u16(d.version).pstr16(d.title).pstr16(d.main_screen).pstr16(d.description);
    w.u32(d.header_value).u32(0).u16(d.locked).u16(0);
    return w.take();
}

AppDataImage DecodeAppData(std::span<const std::uint8_t> bytes, std::size_t* icon_at) {
    return Decoding("application data", [&] {
        ByteReader r(bytes);
        AppDataImage d;
        d.version = r.u16();
        if (d.version < 1137 || d.version > kApplicationVersion)
            Fail("application data: version " + std::to_string(d.version) + " is not known");
        d.title = r.pstr16();
        d.main_screen = r.pstr16();
        d.description = r.pstr16();
        d.header_value = r.u32();
        r.skip(4);
        d.locked = r.u16();
        r.skip(2);
        if (d.locked > 1) Fail("application data: the locked flag is " + std::to_string(d.locked));
        if (icon_at) *icon_at = r.pos();
        return d;
    });
}

Bytes EncodeSource(const std::string& source) {
    ByteWriter w;
    w.u16(kValueFormat);
    WriteText(w, source);
    return w.take();
}

std::string DecodeSource(std::span<const std::uint8_t> bytes) {
    return Decoding("source", [&] {
        ByteReader r(bytes);
        CheckFormat(r, "source");
        std::string s = ReadText(r);
        CheckEnd(r, "source");
        return s;
    });
}

Bytes EncodeScreenHeader(const ScreenImage& s) {
    ByteWriter w;
    w.u16(kValueFormat).pstr16(s.title);
    WriteRect(w, s.rect);
    w.u32(s.style);
    WriteEvents(w, s.events);
    return w.take();
}

void DecodeScreenHeader(std::span<const std::uint8_t> bytes, ScreenImage& s) {
    Decoding("header", [&] {
        ByteReader r(bytes);
        CheckFormat(r, "header");
        s.title = r.pstr16();
        s.rect = ReadRect(r);
        s.style = r.u32();
        s.events = ReadEvents(r, "header: the screen");
        CheckEnd(r, "header");
        return 0;
    });
}

Bytes EncodeObjects(const std::vector<ObjectImage>& objects) {
    ByteWriter w;
    w.u16(kValueFormat).u16(static_cast<std::uint16_t>(objects.size()));
    for (const auto& o : objects) WriteObject(w, o);
    return w.take();
}

std::vector<ObjectImage> DecodeObjects(std::span<const std::uint8_t> bytes,
                                       std::vector<std::size_t>* data_offsets) {
    auto objects = Decoding("objects", [&] {
        ByteReader r(bytes);
        CheckFormat(r, "objects");
        const std::uint16_t count = r.u16();
        if (count > kMaxObjects) Fail("objects: more than 4096 objects");
        std::vector<ObjectImage> list;
        for (std::uint16_t i = 0; i < count; ++i) list.push_back(ReadObject(r, 0, data_offsets));
        CheckEnd(r, "objects");
        return list;
    });
    ObjectChecker checker;
    for (const auto& o : objects) checker.Check(o, 0);
    return objects;
}

Bytes EncodeConnection(const ConnectionImage& c) {
    ByteWriter w;
    w.u16(1).u32(static_cast<std::uint32_t>(c.rows.size())).u32(c.columns);
    for (const auto& row : c.rows)
        for (std::uint32_t k = 0; k < c.columns; ++k) w.pstr16(k < row.size() ? row[k] : "");
    return w.take();
}

ConnectionImage DecodeConnection(const std::string& name, std::span<const std::uint8_t> bytes) {
    return Decoding("definition", [&] {
        ByteReader r(bytes);
        ConnectionImage c;
        c.name = name;
        if (r.u16() != 1) Fail("definition: the version is not 1");
        const std::uint32_t rows = r.u32();
        c.columns = r.u32();
        if (rows == 0 || c.columns == 0 || rows > kMaxConnectionCells ||
            c.columns > kMaxConnectionCells || rows * c.columns > kMaxConnectionCells)
            Fail("definition: " + std::to_string(rows) + " by " + std::to_string(c.columns) +
                 " cells");
        for (std::uint32_t i = 0; i < rows; ++i) {
            std::vector<std::string> row;
            for (std::uint32_t k = 0; k < c.columns; ++k) row.push_back(r.pstr16());
            c.rows.push_back(std::move(row));
        }
        CheckEnd(r, "definition");
        return c;
    });
}

void CheckImage(const ApplicationImage& image) {
    std::set<std::string> screens;
    for (const auto& s : image.screens) {
        CheckContainerName("screen", s.name);
        if (!screens.insert(Lower(s.name)).second) Fail("screen " + s.name + " is given twice");
        ObjectChecker checker;
        try {
            for (const auto& o : s.objects) checker.Check(o, 0);
        } catch (const ImageError& e) {
            Fail("screen " + s.name + ": " + e.what());
        }
    }
    if (!image.data.main_screen.empty() && !screens.count(Lower(image.data.main_screen)))
        Fail("the main screen " + image.data.main_screen + " is not in the application");
    std::set<std::string> connections;
    for (const auto& c : image.connections) {
        CheckContainerName("connection", c.name);
        if (!connections.insert(c.name).second) Fail("connection " + c.name + " is given twice");
        if (c.rows.empty() || c.columns == 0 || c.rows.size() * c.columns > kMaxConnectionCells)
            Fail("connection " + c.name + ": the definition has no cells or too many");
        // Application files never keep a password (column 5 of the level rows).
        for (std::size_t row = 1; row < c.rows.size(); ++row)
            if (c.rows[row].size() > 4 && !c.rows[row][4].empty())
                Fail("connection " + c.name + ": a password is given; the file keeps none");
    }
}

}  // namespace merok::qrlappl
