// The application description: a line format of blocks and fields.
#include "platform/outside/qrlappl/application_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/outside/qrlscrpt/script_events.h"

namespace merok::qrlappl {

namespace {

// Turns the text description of an application into an ApplicationImage and writes an image back
// as such text. A single Parser object walks the split lines with one shared cursor: each Parse
// method takes its block up to the closing `end`, and nested objects recurse. Any fault throws
// ImageError, so a caller gets a whole image or none, and CheckImage has the last word on what was
// read. The dumping functions append to one string and use the same keys, escapes and closing
// words that the parser reads, so a new field has to be added on both sides.
struct TypeName {
    std::uint16_t type;
    const char* name;
};
// Searched in both directions, so every number and every name stands here once. A number without
// an entry, such as 20 or 29, is written and read as plain decimal instead.
constexpr TypeName kTypeNames[] = {
    {2, "StaticText"},    {3, "Rectangle"},    {4, "Line"},         {5, "Ellipse"},
    {6, "Timer"},         {7, "CommandButton"}, {8, "PushBitmap"},  {9, "OptionButton"},
    {10, "CheckBox"},     {11, "ListBox"},     {12, "ComboBox"},    {13, "TextBox"},
    {14, "ScrollBar"},    {15, "Group"},       {16, "Table"},       {17, "Table17"},
    {18, "Link"},         {19, "Form"},        {21, "Table21"},     {22, "Form22"},
    {23, "Table23"},      {24, "Form24"},      {25, "Table25"},     {26, "Form26"},
    {27, "Ole"},          {28, "Window"},      {30, "Draw"},        {31, "Chart"},
    {32, "ClipboardObject"}, {33, "Data"},
};

struct FlagName {
    std::uint8_t bit;
    const char* name;
};
// One bit per entry, since the parser ORs the bits together. The order here is the order in which
// a dump lists the words.
constexpr FlagName kFlagNames[] = {{kFlagVisible, "visible"},
                                   {kFlagEnabled, "enabled"},
                                   {kFlagTabStop, "tabstop"},
                                   {kFlagTransparent, "transparent"},
                                   {kFlagDefault, "default"}};

// Compares without regard to case. The sizes are compared first, so one index is valid for both
// strings in the loop, and the cast to unsigned char is needed because tolower is undefined for
// negative char values.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Values on `key = value` lines: backslash escapes for the backslash and control bytes.
std::string Escape(const std::string& s) {
    // Walking the bytes as unsigned keeps those from 0x80 up out of the control range, so they
    // pass through unchanged.
    std::string out;
    for (unsigned char c : s) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            // Always two digits, because Unescape reads exactly two after \x: byte 7 becomes \x07,
            // and a digit that follows it in the text is not swallowed.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Gives 0 to 15 for a digit in either case and -1 for any other character; callers test for a
// negative result before combining two digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A recursive descent parser with one line of lookahead at most: the cursor stays on the line
// being examined until Next, or Heredoc for raw text, moves it on. The codec is only borrowed and
// has to outlive the parser; it may be null as long as no data block occurs.
class Parser {
public:
    Parser(const std::string& text, const DataRecordCodec* codec) : codec_(codec) {
        std::size_t at = 0;
        while (at <= text.size()) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos) {
                // A last line without a newline still counts, while a text that ends in a newline
                // gains no extra empty line: "a\nb" and "a\nb\n" both give two lines.
                if (at < text.size()) lines_.push_back(text.substr(at));
                break;
            }
            lines_.push_back(text.substr(at, end - at));
            at = end + 1;
        }
    }

    // Blocks may come in any order, and screens and connections keep the order of the text. The
    // application block may appear once at most.
    ApplicationImage Parse() {
        ApplicationImage image;
        bool had_application = false;
        while (Next()) {
            // Reading words[0] unchecked here and in the block loops relies on Next having skipped
            // blank lines.
            const auto words = Words();
            if (words[0] == "application" && words.size() == 1) {
                if (had_application) Fail("the application block is given twice");
                had_application = true;
                ParseApplication(image);
            } else if (words[0] == "screen" && words.size() == 2) {
                ScreenImage s;
                s.name = words[1];
                ParseScreen(s);
                image.screens.push_back(std::move(s));
            } else if (words[0] == "connection" && words.size() == 2) {
                ConnectionImage c;
                c.name = words[1];
                ParseConnection(c);
                image.connections.push_back(std::move(c));
            } else {
                Fail("expected application, screen NAME or connection NAME");
            }
        }
        // These checks concern the image as a whole, when no single line is current, so the
        // message gets a general prefix instead of a line number.
        try {
            CheckImage(image);
        } catch (const ImageError& e) {
            throw ImageError(std::string("description: ") + e.what());
        }
        return image;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw ImageError("line " + std::to_string(line_ + 1) + ": " + what);
    }

    // The next line that is neither blank nor a comment; false at the end.
    bool Next() {
        // Moves before it looks, which is why line_ starts at -1. A # counts only as the first
        // visible character, so `title = a # b` keeps the whole of `a # b` as its value.
        while (++line_ < static_cast<long>(lines_.size())) {
            const std::string& l = lines_[line_];
            const auto first = l.find_first_not_of(" \t\r");
            if (first != std::string::npos && l[first] != '#') return true;
        }
        return false;
    }
    const std::string& Line() const { return lines_[line_]; }
    std::vector<std::string> Words() const {
        std::istringstream in(Line());
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        return words;
    }
    // Only a line whose single word is `end` closes a block, whatever its indentation.
    bool IsEnd() const { return Words() == std::vector<std::string>{"end"}; }
    // Steps to the next line of an open block and fails at the end of the text. The block loops
    // call it both to start and to advance, so each body sees a line that exists.
    void NeedBlock(const char* what) {
        if (!Next()) Fail(std::string("the ") + what + " block has no end");
    }

    // A field line: key (and, for `event`, the event's name) and its value.
    bool Field(std::string& key, std::string& value) {
        const std::string& l = Line();
        // A << opens a multi-line text only if it comes before any equals sign. `source <<END`
        // does so, while `title = a <<b` is a plain value that contains the marks.
        const auto here = l.find(" <<");
        const auto eq = l.find('=');
        if (here != std::string::npos && (eq == std::string::npos || here < eq)) {
            key = Trim(l.substr(0, here));
            // Heredoc moves the cursor and so ends the life of this line as the current one; the
            // key is taken first, and line_ is left on the closing word.
            value = Heredoc(Trim(l.substr(here + 3)));
            return true;
        }
        if (eq == std::string::npos) return false;
        key = Trim(l.substr(0, eq));
        std::string raw = l.substr(eq + 1);
        // Drops just the one space that Put writes after the equals sign, so further leading
        // spaces belong to the value and survive a round trip.
        if (!raw.empty() && raw[0] == ' ') raw.erase(0, 1);
        value = Unescape(raw);
        return true;
    }
    static std::string Trim(const std::string& s) {
        const auto a = s.find_first_not_of(" \t");
        if (a == std::string::npos) return "";
        return s.substr(a, s.find_last_not_of(" \t") - a + 1);
    }
    // The reverse of Escape. An unknown escape or a lone backslash at the end is an error instead
    // of being taken literally, so a typing mistake does not slip into the image.
    std::string Unescape(const std::string& s) const {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '\\') {
                out += s[i];
                continue;
            }
            if (++i >= s.size()) Fail("a backslash ends the line");
            switch (s[i]) {
                case '\\': out += '\\'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'x': {
                    // Both positions are checked against the length, so a value cut short after \x
                    // gives -1 and the error below. With \x41 the digits 4 and 1 make 4 * 16 + 1 =
                    // 65.
                    const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
                    const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                    if (hi < 0 || lo < 0) Fail("\\x needs two hexadecimal digits");
                    out += static_cast<char>(hi * 16 + lo);
                    // Leaves the index on the second digit; the loop's own increment then steps
                    // past it.
                    i += 2;
                    break;
                }
                default: Fail(std::string("unknown escape \\") + s[i]);
            }
        }
        return out;
    }
    // Takes lines raw, without Next or Unescape, so blank lines, # lines and backslashes stay part
    // of the text. Every line gets a newline back, and a closing word straight after the opening
    // gives an empty string.
    std::string Heredoc(const std::string& tag) {
        if (tag.empty()) Fail("<< needs a closing word");
        std::string value;
        while (++line_ < static_cast<long>(lines_.size())) {
            // The whole line must equal the word; an indented or longer line is still text.
            if (lines_[line_] == tag) return value;
            value += lines_[line_] + "\n";
        }
        Fail("the text has no closing " + tag);
    }
    // Checks the range in 64 bits so that callers can narrow the result without loss; the bounds
    // they pass must fit the target type.
    std::int64_t Number(const std::string& s, std::int64_t low, std::int64_t high) const {
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it, so a stale value would reject a
        // good number. Base 0 accepts 0x1F as 31 and also reads a leading zero as octal, so 010 is
        // 8.
        errno = 0;
        const long long v = std::strtoll(s.c_str(), &end, 0);
        // The empty string needs its own test: strtoll stops at once on the terminating NUL, which
        // otherwise looks like a complete number 0.
        if (s.empty() || *end || errno || v < low || v > high) Fail("\"" + s + "\" is no number in range");
        return v;
    }
    Rect32 RectOf(const std::string& s) const {
        std::istringstream in(s);
        std::string a, b, c, d, extra;
        // Reading a fifth word must fail, which turns surplus values into an error. The four are
        // separated by white space, in the order left, top, right, bottom.
        if (!(in >> a >> b >> c >> d) || (in >> extra)) Fail("rect needs four numbers");
        constexpr std::int64_t lo = INT32_MIN, hi = INT32_MAX;
        return {static_cast<std::int32_t>(Number(a, lo, hi)), static_cast<std::int32_t>(Number(b, lo, hi)),
                static_cast<std::int32_t>(Number(c, lo, hi)), static_cast<std::int32_t>(Number(d, lo, hi))};
    }

    EventImage EventOf(const std::string& key, const std::string& value) const {
        EventImage e;
        // Skips the six characters of "event ", which the callers have checked for. Names are
        // tried first and then numbers, so an event without a name can still be given, as
        // PutEvents writes it.
        const std::string name = Trim(key.substr(6));
        if (!outside::ScriptEventByName(name.c_str(), &e.event))
            e.event = static_cast<std::uint16_t>(Number(name, 0, UINT16_MAX));
        e.procedure = value;
        return e;
    }

    void ParseApplication(ApplicationImage& image) {
        // Fields may come in any order, and one given twice keeps the later value. Fields left out
        // keep the defaults of the image.
        for (NeedBlock("application"); !IsEnd(); NeedBlock("application")) {
            std::string key, value;
            if (!Field(key, value)) Fail("expected a field of the application");
            if (key == "title") image.data.title = value;
            else if (key == "main") image.data.main_screen = value;
            else if (key == "description") image.data.description = value;
            else if (key == "value") image.data.header_value = static_cast<std::uint32_t>(Number(value, 0, UINT32_MAX));
            else if (key == "locked") image.data.locked = static_cast<std::uint16_t>(Number(value, 0, 1));
            else if (key == "global") image.global_source = value;
            else Fail("unknown field " + key);
        }
    }

    void ParseScreen(ScreenImage& s) {
        for (NeedBlock("screen"); !IsEnd(); NeedBlock("screen")) {
            const auto words = Words();
            // Tested before Field because an object line has no equals sign and would be refused
            // as a field.
            if (words[0] == "object") {
                s.objects.push_back(ParseObject(words, 0));
                continue;
            }
            std::string key, value;
            if (!Field(key, value)) Fail("expected a field or an object of the screen");
            if (key == "title") s.title = value;
            else if (key == "rect") s.rect = RectOf(value);
            else if (key == "style") s.style = static_cast<std::uint32_t>(Number(value, 0, UINT32_MAX));
            else if (key == "source") s.source = value;
            else if (key.rfind("event ", 0) == 0) s.events.push_back(EventOf(key, value));
            else Fail("unknown field " + key);
        }
    }

    // Called with the opening line already split, and returns with the cursor on the object's own
    // `end`, so the caller's loop goes on behind it.
    ObjectImage ParseObject(const std::vector<std::string>& words, std::size_t depth) {
        if (words.size() != 3) Fail("expected object TYPE NAME");
        // Objects directly in a screen have depth 0, so depth 8 still passes and 9 fails. The test
        // comes before the recursion, which bounds the stack whatever the text holds.
        if (depth > kMaxDepth) Fail("groups nest too deep");
        ObjectImage o;
        if (!ObjectTypeByName(words[1], &o.type)) Fail("unknown object type " + words[1]);
        o.name = words[2];
        for (NeedBlock("object"); !IsEnd(); NeedBlock("object")) {
            const auto inner = Words();
            if (inner[0] == "object") {
                o.members.push_back(ParseObject(inner, depth + 1));
                continue;
            }
            // Only the word `data` alone opens the block.
            if (inner == std::vector<std::string>{"data"}) {
                ParseData(o);
                continue;
            }
            std::string key, value;
            if (!Field(key, value)) Fail("expected a field of the object");
            if (key.rfind("event ", 0) == 0) {
                o.events.push_back(EventOf(key, value));
            } else if (key == "text") {
                o.text = value;
            } else if (key == "rect") {
                o.rect = RectOf(value);
            } else if (key == "style") {
                o.style = static_cast<std::uint32_t>(Number(value, 0, UINT32_MAX));
            } else if (key == "textcolor") {
                o.text_color = static_cast<std::uint32_t>(Number(value, 0, UINT32_MAX));
            } else if (key == "backcolor") {
                o.back_color = static_cast<std::uint32_t>(Number(value, 0, UINT32_MAX));
            } else if (key == "flags") {
                o.flags = FlagsOf(value);
            } else if (key == "linestyle") {
                o.line_style = static_cast<std::uint8_t>(Number(value, 0, 255));
            } else if (key == "linewidth") {
                o.line_width = static_cast<std::uint8_t>(Number(value, 0, 255));
            } else if (key == "justify") {
                o.justify = static_cast<std::uint16_t>(Number(value, 0, UINT16_MAX));
            } else if (key == "value") {
                o.value = static_cast<std::int16_t>(Number(value, INT16_MIN, INT16_MAX));
            } else if (key == "interval") {
                o.interval = static_cast<std::uint32_t>(Number(value, 0, UINT32_MAX));
            } else if (key == "font") {
                // Splits at the first space only, so `10 Times New` gives size 10 and the name
                // `Times New`. With no space, substr takes the whole value as the size and the
                // name is empty.
                const auto space = value.find(' ');
                o.font_size = static_cast<std::int16_t>(Number(value.substr(0, space), 0, 32767));
                o.font_name = space == std::string::npos ? "" : value.substr(space + 1);
            } else if (key == "record") {
                o.data_record = HexBytes(value);
            } else {
                Fail("unknown field " + key);
            }
        }
        return o;
    }

    std::uint8_t FlagsOf(const std::string& value) const {
        std::istringstream in(value);
        // Starts from zero and not from the object's defaults: a flags line states the full set,
        // and an empty one clears them all. With `visible tabstop` the result is 0x01 | 0x04 =
        // 0x05.
        std::uint8_t flags = 0;
        for (std::string w; in >> w;) {
            bool known = false;
            for (const auto& f : kFlagNames)
                if (w == f.name) {
                    flags |= f.bit;
                    known = true;
                }
            if (!known) Fail("unknown flag " + w);
        }
        return flags;
    }

    Bytes HexBytes(const std::string& value) const {
        // An even length makes value[i + 1] valid throughout the loop. `0aFF` gives the bytes 10
        // and 255, and an empty value gives an empty record.
        if (value.size() % 2) Fail("a record needs pairs of hexadecimal digits");
        Bytes bytes;
        for (std::size_t i = 0; i < value.size(); i += 2) {
            const int hi = HexDigit(value[i]), lo = HexDigit(value[i + 1]);
            if (hi < 0 || lo < 0) Fail("a record needs pairs of hexadecimal digits");
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        return bytes;
    }

    // A data object's fields, built into its record by the codec.
    void ParseData(ObjectImage& o) {
        // Kept because reading the fields moves the cursor to the block's `end`, while a codec
        // error concerns the block as a whole.
        const long start = line_;
        if (!codec_) Fail("a data block needs the data object library");
        if (!o.data_record.empty()) Fail("the object's record is given twice");
        DataRecordCodec::Fields fields;
        for (NeedBlock("data"); !IsEnd(); NeedBlock("data")) {
            std::string key, value;
            if (!Field(key, value)) Fail("expected a field of the data object");
            fields.emplace_back(key, value);
        }
        try {
            // The codec receives the object as read so far, so fields of the object that stand
            // below the data block are not yet in it. DumpObject writes the block after those
            // fields and before the members.
            o.data_record = codec_->Build(o, fields);
        } catch (const ImageError& e) {
            // Puts the cursor back so that the message names the line of `data`.
            line_ = start;
            Fail(std::string("data: ") + e.what());
        }
    }

    void ParseConnection(ConnectionImage& c) {
        for (NeedBlock("connection"); !IsEnd(); NeedBlock("connection")) {
            std::string key, value;
            if (!Field(key, value) || key != "row") Fail("expected row = CELL|CELL|...");
            std::vector<std::string> cells;
            std::size_t at = 0;
            // Empty cells count: each bar ends one cell and the rest after the last bar is
            // another, so `a||b` gives three cells and five bars alone give a full row of six
            // empty ones.
            for (std::size_t bar; (bar = value.find('|', at)) != std::string::npos; at = bar + 1)
                cells.push_back(value.substr(at, bar - at));
            cells.push_back(value.substr(at));
            if (cells.size() != c.columns) Fail("a connection row has six cells");
            c.rows.push_back(std::move(cells));
        }
    }

    std::vector<std::string> lines_;
    // Index of the current line, from zero; -1 before the first, and equal to the number of lines
    // once the text is used up.
    long line_ = -1;
    const DataRecordCodec* codec_;
};

// An empty value is written without a space after the equals sign, and Field reads that back as
// empty. Only the value is escaped, so keys have to be plain words.
void Put(std::string& out, const std::string& key, const std::string& value) {
    out += key + (value.empty() ? " =" : " = " + Escape(value)) + "\n";
}

// Eight digits with the 0x prefix, which Number recognises through base 0: 0x00FFFFFF reads back
// as 16777215.
std::string Hex32(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

std::string RectText(const Rect32& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
           " " + std::to_string(r.bottom);
}

void PutSource(std::string& out, const std::string& key, std::string source) {
    // The closing word needs a line of its own, so a source without a final newline gets one here
    // and reads back with it.
    if (!source.empty() && source.back() != '\n') source += '\n';
    std::string tag = "END";
    // Finds a closing word that is no line of the source, since Heredoc would stop there too
    // early. The newline put in front lets the search match the first line as well. A source with
    // a line `END` is closed by END1, or by END2 if that is also taken.
    for (int n = 1; ("\n" + source).find("\n" + tag + "\n") != std::string::npos; ++n)
        tag = "END" + std::to_string(n);
    out += key + " <<" + tag + "\n" + source + tag + "\n";
}

void PutEvents(std::string& out, const std::vector<EventImage>& events) {
    for (const auto& e : events) {
        const char* name = outside::ScriptEventName(e.event);
        Put(out, "event " + (name ? std::string(name) : std::to_string(e.event)), e.procedure);
    }
}

// Writes the fields first, then the record, then the members, each member as a complete nested
// block before this object's `end`.
void DumpObject(std::string& out, const ObjectImage& o, const DataRecordCodec* codec) {
    // A type without a name goes out as its number, which ObjectTypeByName accepts.
    const std::string type = ObjectTypeName(o.type);
    out += "object " + (type.empty() ? std::to_string(o.type) : type) + " " + o.name + "\n";
    Put(out, "text", o.text);
    Put(out, "rect", RectText(o.rect));
    Put(out, "style", Hex32(o.style));
    Put(out, "textcolor", Hex32(o.text_color));
    Put(out, "backcolor", Hex32(o.back_color));
    std::string flags;
    for (const auto& f : kFlagNames)
        if (o.flags & f.bit) flags += (flags.empty() ? "" : " ") + std::string(f.name);
    Put(out, "flags", flags);
    Put(out, "linestyle", std::to_string(o.line_style));
    Put(out, "linewidth", std::to_string(o.line_width));
    Put(out, "justify", std::to_string(o.justify));
    Put(out, "value", std::to_string(o.value));
    Put(out, "interval", std::to_string(o.interval));
    Put(out, "font", std::to_string(o.font_size) + (o.font_name.empty() ? "" : " " + o.font_name));
    PutEvents(out, o.events);
    DataRecordCodec::Fields fields;
    // The readable form is used only if there is a codec and it can describe this record;
    // otherwise the bytes follow as hexadecimal, so the record is kept either way. An empty record
    // writes neither form.
    if (!o.data_record.empty() && codec && codec->Describe(o, &fields)) {
        out += "data\n";
        for (const auto& [key, value] : fields) Put(out, key, value);
        out += "end\n";
    } else if (!o.data_record.empty()) {
        std::string hex;
        char pair[4];
        for (std::uint8_t b : o.data_record) {
            std::snprintf(pair, sizeof pair, "%02x", b);
            hex += pair;
        }
        Put(out, "record", hex);
    }
    for (const auto& m : o.members) DumpObject(out, m, codec);
    out += "end\n";
}

}  // namespace

// Answers an empty string for a number not in the table; DumpObject depends on that to choose the
// decimal form.
std::string ObjectTypeName(std::uint16_t type) {
    for (const auto& t : kTypeNames)
        if (t.type == type) return t.name;
    return "";
}

bool ObjectTypeByName(const std::string& name, std::uint16_t* type) {
    for (const auto& t : kTypeNames)
        if (SameText(name, t.name)) {
            *type = t.type;
            return true;
        }
    // Names failed, so a decimal number is tried, including numbers without a table entry. The
    // result is written only on success; on false the caller's variable is untouched.
    char* end = nullptr;
    const long v = std::strtol(name.c_str(), &end, 10);
    if (name.empty() || *end || v < 0 || v > UINT16_MAX) return false;
    *type = static_cast<std::uint16_t>(v);
    return true;
}

ApplicationImage ParseDescription(const std::string& text, const DataRecordCodec* codec) {
    return Parser(text, codec).Parse();
}

// Every block and field is written even when it holds a default, so the text does not depend on
// the defaults of the image types.
std::string DumpDescription(const ApplicationImage& image, const DataRecordCodec* codec) {
    std::string out = "application\n";
    Put(out, "title", image.data.title);
    Put(out, "main", image.data.main_screen);
    Put(out, "description", image.data.description);
    Put(out, "value", std::to_string(image.data.header_value));
    Put(out, "locked", std::to_string(image.data.locked));
    PutSource(out, "global", image.global_source);
    out += "end\n";
    for (const auto& s : image.screens) {
        out += "screen " + s.name + "\n";
        Put(out, "title", s.title);
        Put(out, "rect", RectText(s.rect));
        Put(out, "style", Hex32(s.style));
        PutEvents(out, s.events);
        PutSource(out, "source", s.source);
        for (const auto& o : s.objects) DumpObject(out, o, codec);
        out += "end\n";
    }
    for (const auto& c : image.connections) {
        out += "connection " + c.name + "\n";
        for (const auto& row : c.rows) {
            std::string cells;
            // The bar goes in front of every cell but the first, so six cells give five bars,
            // matching the split in ParseConnection.
            for (std::size_t k = 0; k < row.size(); ++k) cells += (k ? "|" : "") + row[k];
            Put(out, "row", cells);
        }
        out += "end\n";
    }
    return out;
}

}  // namespace merok::qrlappl
