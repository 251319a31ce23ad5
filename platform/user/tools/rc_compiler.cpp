/*
 * Turns resource source text into a Compilation: the resources with their bytes, and the files
 * that were read. Scan makes tokens of the text, the Parser walks them with one cursor, and the
 * Compiler takes a statement at a time, handing that same parser to the code for each resource
 * type. An #include puts the file's tokens in at the cursor, so definitions carry over between
 * files in reading order. Strings are gathered from all string tables and written as blocks only
 * after the last statement. Errors leave through Fail with the token to blame, so a caller gets a
 * whole Compilation or none.
 */
#include "platform/user/tools/rc_compiler.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "merok/bytes.h"
#include "platform/kernel/resource_table.h"
#include "platform/user/accel.h"
#include "platform/user/menu.h"
#include "platform/user/tools/rc_parser.h"

namespace merok::user::rc {

// ---- the token reader

const Token& Parser::Peek(std::size_t ahead) const {
    // Looking past the end gives the last token, kEnd, again, so callers can look ahead without a
    // bounds check. The list must hold at least that one token.
    std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[i];
}

const Token& Parser::Next() {
    const Token& t = Peek();
    // The cursor never moves past kEnd, so reading on at the end keeps answering kEnd. The
    // returned reference points into tokens_ and must not be used after a Splice.
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
}

// The keyword must be given in upper case, as only the token's letters are raised. A quoted string
// never matches, whatever its text, because its kind is not kName.
bool Parser::IsKeyword(std::string_view keyword, std::size_t ahead) const {
    const Token& t = Peek(ahead);
    if (t.kind != TokenKind::kName || t.text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(t.text[i])) != keyword[i]) return false;
    return true;
}

bool Parser::AcceptKeyword(std::string_view keyword) {
    if (!IsKeyword(keyword)) return false;
    Next();
    return true;
}

bool Parser::IsPunct(char c) const {
    return Peek().kind == TokenKind::kPunct && Peek().text[0] == c;
}

bool Parser::AcceptPunct(char c) {
    if (!IsPunct(c)) return false;
    Next();
    return true;
}

void Parser::ExpectPunct(char c) {
    if (!AcceptPunct(c)) Fail(Peek(), std::string("'") + c + "' expected");
}

void Parser::ExpectBegin() {
    if (!AcceptKeyword("BEGIN") && !AcceptPunct('{')) Fail(Peek(), "BEGIN expected");
}

bool Parser::AcceptEnd() {
    // Block loops run until AcceptEnd answers true, so a missing END has to fail here: at kEnd the
    // cursor no longer moves.
    if (AtEnd()) Fail(Peek(), "END expected before the end of the file");
    return AcceptKeyword("END") || AcceptPunct('}');
}

std::string Parser::ExpectString() {
    if (Peek().kind != TokenKind::kString) Fail(Peek(), "a string expected");
    return Next().text;
}

std::optional<std::uint32_t> Parser::Lookup(const std::string& name) const {
    // The source's own definitions come first, then the built-in names; an empty answer means the
    // name is unknown.
    if (auto it = defines_.find(name); it != defines_.end()) return it->second;
    return BuiltinName(name);
}

// Values are unsigned 32-bit and wrap, so -1 is 0xFFFFFFFF. A sign or ~ takes just the operand
// after it: -1 + 3 is (-1) + 3, which wraps to 2.
std::uint32_t Parser::Operand() {
    const Token& t = Next();
    if (t.kind == TokenKind::kNumber) return t.number;
    if (t.kind == TokenKind::kName) {
        if (auto v = Lookup(t.text)) return *v;
        Fail(t, "unknown name " + t.text);
    }
    if (t.kind == TokenKind::kPunct) {
        if (t.text == "~") return ~Operand();
        if (t.text == "-") return 0u - Operand();
        if (t.text == "(") {
            std::uint32_t v = Expression();
            ExpectPunct(')');
            return v;
        }
    }
    Fail(t, "a number expected");
}

// The operators have equal rank and apply from left to right, unlike in C: 1 | 1 + 1 gives 2 here,
// where C gives 3. Parentheses change the order through Operand.
std::uint32_t Parser::Expression() {
    std::uint32_t v = Operand();
    for (;;) {
        if (AcceptPunct('|'))
            v |= Operand();
        else if (AcceptPunct('+'))
            v += Operand();
        else if (AcceptPunct('-'))
            v -= Operand();
        else
            return v;
    }
}

std::uint16_t Parser::Word(const char* what) {
    // Kept from before the expression is read, so that the error points at the value's start. A
    // negative value fails the check below, as -1 arrives as 0xFFFFFFFF.
    const Token& at = Peek();
    std::uint32_t v = Expression();
    if (v > 0xFFFF) Fail(at, std::string(what) + " does not fit in 16 bits");
    return static_cast<std::uint16_t>(v);
}

std::int16_t Parser::ShortInt(const char* what) {
    const Token& at = Peek();
    // The cast brings negative values back: 0xFFFFFFFF becomes -1 and passes, while 0xFFFF stays
    // 65535 and is refused.
    auto v = static_cast<std::int32_t>(Expression());
    if (v < -32768 || v > 32767) Fail(at, std::string(what) + " does not fit in 16 bits");
    return static_cast<std::int16_t>(v);
}

// Inserts at the cursor, so the included tokens are read next and the rest of the including file
// follows. A kEnd left in the middle would end the compile there. Token references from Peek or
// Next do not survive the insertion.
void Parser::Splice(std::vector<Token> tokens) {
    tokens.pop_back();  // its kEnd
    tokens_.insert(tokens_.begin() + static_cast<std::ptrdiff_t>(pos_), tokens.begin(),
                   tokens.end());
}

std::string ReadSource(const std::filesystem::path& file, const Token& at) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(at, "cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// ---- string tables

void CompileStringTable(Parser& p, std::map<std::uint16_t, std::string>& strings) {
    // Memory options are accepted and dropped; nothing of them reaches the output.
    while (p.IsKeyword("PRELOAD") || p.IsKeyword("LOADONCALL") || p.IsKeyword("MOVEABLE") ||
           p.IsKeyword("DISCARDABLE") || p.IsKeyword("FIXED"))
        p.Next();
    p.ExpectBegin();
    while (!p.AcceptEnd()) {
        const Token& at = p.Peek();
        std::uint16_t id = p.Word("a string id");
        p.SkipComma();
        std::string text = p.ExpectString();
        // The length is stored in one byte, see EmitStringBlocks.
        if (text.size() > 255) Fail(at, "string " + std::to_string(id) + " is over 255 bytes");
        // A length byte of 0 stands for an absent string, so an empty one could not be told from
        // it.
        if (text.empty()) Fail(at, "string " + std::to_string(id) + " is empty");
        // The map is shared by all STRINGTABLE statements, so an id used again in another table or
        // an included file is caught too.
        if (!strings.emplace(id, text).second)
            Fail(at, "string " + std::to_string(id) + " is defined twice");
    }
}

// Blocks of 16: each string as its length byte and bytes, absent ones as a 0 byte.
void EmitStringBlocks(const std::map<std::uint16_t, std::string>& strings, Compilation& out) {
    std::map<std::uint16_t, std::vector<const std::string*>> blocks;
    for (const auto& [id, text] : strings) {
        // Block ids start at 1: string 35 goes to block 35 / 16 + 1 = 3, slot 35 % 16 = 3.
        auto& block = blocks[static_cast<std::uint16_t>(id / kernel::kStringsPerBlock + 1)];
        // The first string of a block makes all its slots, null for absent; for later ones the
        // size is already right and nothing changes.
        block.resize(kernel::kStringsPerBlock, nullptr);
        block[id % kernel::kStringsPerBlock] = &text;
    }
    for (const auto& [block_id, texts] : blocks) {
        ByteWriter w;
        for (const std::string* t : texts) {
            w.u8(t ? static_cast<std::uint8_t>(t->size()) : 0);
            if (t) w.str(*t);
        }
        out.resources.push_back({Key{kernel::RT_STRING, {}}, Key{block_id, {}}, w.take()});
    }
}

// ---- menus

struct MenuNode {
    std::uint16_t flags = 0;
    // Stays 0 for a pop-up, whose id WriteMenuLevel leaves out.
    std::uint16_t id = 0;
    std::string text;
    std::vector<MenuNode> children;
};

std::uint16_t MenuOptions(Parser& p) {
    static const std::pair<const char*, UINT> kOptions[] = {
        {"CHECKED", MF_CHECKED},           {"GRAYED", MF_GRAYED},       {"INACTIVE", MF_DISABLED},
        {"MENUBARBREAK", MF_MENUBARBREAK}, {"MENUBREAK", MF_MENUBREAK}, {"HELP", MF_HELP}};
    std::uint16_t flags = 0;
    for (;;) {
        // The comma before an option may be left out. It is consumed only once a known option is
        // seen behind it; otherwise it stays for the caller to read.
        bool comma = p.IsPunct(',');
        std::size_t at = comma ? 1 : 0;
        bool found = false;
        for (const auto& [word, bit] : kOptions)
            if (p.IsKeyword(word, at)) {
                if (comma) p.Next();
                p.Next();
                flags = static_cast<std::uint16_t>(flags | bit);
                found = true;
                break;
            }
        if (!found) return flags;
    }
}

void MenuItems(Parser& p, std::vector<MenuNode>& items, int depth) {
    // The menu itself is depth 0, so eight levels of pop-ups pass and a ninth is refused. This
    // bounds the recursion here and in WriteMenuLevel.
    if (depth > 8) Fail(p.Peek(), "menus nest too deep");
    p.ExpectBegin();
    while (!p.AcceptEnd()) {
        const Token& at = p.Peek();
        MenuNode n;
        if (p.AcceptKeyword("MENUITEM")) {
            if (p.AcceptKeyword("SEPARATOR")) {
                items.push_back(n);  // flags, id and text all empty, as Windows 3.1 keeps it
                continue;
            }
            n.text = p.ExpectString();
            p.ExpectPunct(',');
            n.id = p.Word("a menu command");
            n.flags = MenuOptions(p);
        } else if (p.AcceptKeyword("POPUP")) {
            n.text = p.ExpectString();
            n.flags = static_cast<std::uint16_t>(MenuOptions(p) | MF_POPUP);
            MenuItems(p, n.children, depth + 1);
            // A level's end is marked on its last item, so a level without items would have no end
            // mark.
            if (n.children.empty()) Fail(at, "pop-up \"" + n.text + "\" has no items");
        } else {
            Fail(at, "MENUITEM or POPUP expected");
        }
        items.push_back(std::move(n));
    }
}

// Writes the tree depth first: a pop-up's items follow its text directly, and MF_END on the last
// item of each level is what closes that level. A last pop-up "A" holding only command 5 becomes
// MF_POPUP | MF_END, "A", then MF_END, 5 and the item's text.
void WriteMenuLevel(const std::vector<MenuNode>& items, ByteWriter& w) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuNode& n = items[i];
        auto flags = static_cast<std::uint16_t>(n.flags | (i + 1 == items.size() ? MF_END : 0));
        w.u16(flags);
        if (!(n.flags & MF_POPUP)) w.u16(n.id);
        w.cstr(n.text);
        if (n.flags & MF_POPUP) WriteMenuLevel(n.children, w);
    }
}

std::vector<std::uint8_t> CompileMenu(Parser& p) {
    const Token& at = p.Peek();
    std::vector<MenuNode> items;
    MenuItems(p, items, 0);
    if (items.empty()) Fail(at, "a menu needs at least one item");
    ByteWriter w;
    w.u16(0).u16(0);  // version and header size
    WriteMenuLevel(items, w);
    return w.take();
}

// ---- accelerators

std::vector<std::uint8_t> CompileAccelerators(Parser& p) {
    std::vector<ACCEL> entries;
    p.ExpectBegin();
    while (!p.AcceptEnd()) {
        const Token& at = p.Peek();
        std::string text;
        std::uint32_t key = 0;
        // What a string key means depends on the options behind it, so the text is kept and turned
        // into a key only after they are read.
        bool is_text = at.kind == TokenKind::kString;
        if (is_text)
            text = p.ExpectString();
        else
            key = p.Expression();
        p.ExpectPunct(',');
        ACCEL a;
        a.cmd = p.Word("an accelerator command");
        // ASCII is the default and sets no flag; it is noted only to catch its use together with
        // VIRTKEY.
        bool ascii = false;
        while (p.AcceptPunct(',')) {
            if (p.AcceptKeyword("VIRTKEY"))
                a.flags |= FVIRTKEY;
            else if (p.AcceptKeyword("ASCII"))
                ascii = true;
            else if (p.AcceptKeyword("NOINVERT"))
                a.flags |= FNOINVERT;
            else if (p.AcceptKeyword("SHIFT"))
                a.flags |= FSHIFT;
            else if (p.AcceptKeyword("CONTROL"))
                a.flags |= FCONTROL;
            else if (p.AcceptKeyword("ALT"))
                a.flags |= FALT;
            else
                Fail(p.Peek(), "an accelerator option expected");
        }
        bool virt = a.flags & FVIRTKEY;
        if (virt && ascii) Fail(at, "an accelerator is VIRTKEY or ASCII, not both");
        if (!virt && (a.flags & (FSHIFT | FCONTROL)))
            Fail(at, "SHIFT and CONTROL need VIRTKEY (a character already has them)");
        if (is_text) {
            auto c0 = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
            if (text.size() == 2 && c0 == '^' && !virt) {
                auto c =
                    static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(text[1])));
                // The characters from @ to _ map to the control codes 0 to 31: ^c is raised to C,
                // 0x43, and gives 3.
                if (c < '@' || c > '_') Fail(at, "no control character ^" + text.substr(1));
                key = c - 0x40u;
            } else if (text.size() == 1 && virt) {
                if (!std::isalnum(c0)) Fail(at, "a VIRTKEY string is a letter or a digit");
                // The virtual-key codes of letters and digits equal their upper-case ASCII codes,
                // so "a" gives 0x41.
                key = static_cast<unsigned char>(std::toupper(c0));
            } else if (text.size() == 1) {
                key = c0;
            } else {
                Fail(at, "an accelerator key is one character or ^ and a letter");
            }
        }
        // Only a key written as a number can get this far out of range; those from strings fit in
        // a byte.
        if (key > 0xFFFF) Fail(at, "an accelerator key does not fit in 16 bits");
        a.key = static_cast<WORD>(key);
        entries.push_back(a);
    }
    // The table stores no count, and its end is the flag on the last entry, so an empty table
    // could not be marked.
    if (entries.empty()) Fail(p.Peek(), "an accelerator table needs at least one entry");
    ByteWriter w;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        BYTE flags = entries[i].flags;
        if (i + 1 == entries.size()) flags |= kAccelLastEntry;
        // Five bytes an entry: one of flags, then the key and the command as 16-bit words.
        w.u8(flags).u16(entries[i].key).u16(entries[i].cmd);
    }
    return w.take();
}

// ---- statements

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 0x7F can have.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Holds the state of one compile: the cursor, the result so far, the strings and the files already
// included. Run moves the result out, so an object serves for a single run.
class Compiler {
public:
    Compiler(std::vector<Token> tokens, std::filesystem::path dir)
        : p_(std::move(tokens)), dir_(std::move(dir)) {}

    Compilation Run(Compilation out) {
        out_ = std::move(out);
        while (!p_.AtEnd()) Statement();
        // Must wait for the last statement, since strings of one block may come from several
        // tables. String blocks therefore come last in the resource list.
        EmitStringBlocks(strings_, out_);
        return std::move(out_);
    }

private:
    void Statement() {
        const Token& at = p_.Peek();
        if (at.kind == TokenKind::kDefine) {
            p_.Next();
            const Token& name = p_.Next();
            if (name.kind != TokenKind::kName) Fail(name, "a name expected after #define");
            // Lookup also knows the built-in names, so these cannot be redefined either.
            if (p_.Lookup(name.text)) Fail(name, name.text + " is already defined");
            // The value is read before the name is defined, so a definition that uses its own name
            // fails as unknown.
            p_.Define(name.text, DefineValue(name));
            return;
        }
        if (at.kind == TokenKind::kInclude) {
            p_.Next();
            const Token& file = p_.Peek();
            // Relative paths start from dir_, which stays the same for nested includes; an
            // absolute path replaces it.
            std::filesystem::path path = dir_ / p_.ExpectString();
            // The canonical form makes different spellings of one path compare equal. A file
            // already in the list is skipped, which also stops files that include each other from
            // looping.
            std::filesystem::path key = std::filesystem::weakly_canonical(path);
            if (std::find(included_.begin(), included_.end(), key) != included_.end()) return;
            included_.push_back(key);
            out_.files.push_back(path);
            // The token behind file is used by ReadSource before Splice runs; after that the
            // reference is no longer valid.
            p_.Splice(Scan(ReadSource(path, file), path.string()));
            return;
        }
        if (p_.AcceptKeyword("STRINGTABLE")) {
            CompileStringTable(p_, strings_);
            return;
        }
        Key name = ResourceName();
        const Token& type = p_.Peek();
        if (p_.AcceptKeyword("MENU")) {
            SkipMemoryOptions();
            // CompileMenu only returns bytes, so Add can check the name and store them afterwards.
            // The types below that are handed out_ have their name claimed first.
            Add(kernel::RT_MENU, name, CompileMenu(p_), type);
        } else if (p_.AcceptKeyword("ACCELERATORS")) {
            SkipMemoryOptions();
            Add(kernel::RT_ACCELERATOR, name, CompileAccelerators(p_), type);
        } else if (p_.AcceptKeyword("BITMAP")) {
            SkipMemoryOptions();
            Claim(kernel::RT_BITMAP, name, type);
            CompileBitmap(p_, name, dir_, out_);
        } else if (p_.AcceptKeyword("CURSOR")) {
            SkipMemoryOptions();
            // The name in the source belongs to the group resource, so duplicates are looked for
            // under the group's type; icons work the same way.
            Claim(kernel::RT_GROUP_CURSOR, name, type);
            CompileCursor(p_, name, dir_, next_cursor_, out_);
        } else if (p_.AcceptKeyword("ICON")) {
            SkipMemoryOptions();
            Claim(kernel::RT_GROUP_ICON, name, type);
            CompileIcon(p_, name, dir_, next_icon_, out_);
        } else if (p_.AcceptKeyword("DIALOG")) {
            SkipMemoryOptions();
            Claim(kernel::RT_DIALOG, name, type);
            CompileDialog(p_, name, out_);
        } else {
            Fail(type,
                 "a resource type expected (MENU, ACCELERATORS, BITMAP, CURSOR, ICON, "
                 "DIALOG)");
        }
    }

    // The rest of the #define's line.
    std::uint32_t DefineValue(const Token& name) {
        // The file is compared as well as the line, because after a Splice the next token can come
        // from another file and have the same line number.
        auto same_line = [&](const Token& t) {
            return t.kind != TokenKind::kEnd && t.line == name.line && t.file == name.file;
        };
        if (!same_line(p_.Peek())) Fail(p_.Peek(), "#define needs a value");
        std::uint32_t v = p_.Expression();
        if (same_line(p_.Peek())) Fail(p_.Peek(), "unexpected text after the #define's value");
        return v;
    }

    // A number gives a key with an id and no text, a name gives id 0 and upper-case text; this is
    // why 0 is refused as a number. With #define ABOUT 100, ABOUT gives id 100, while the quoted
    // "ABOUT" stays a text name.
    Key ResourceName() {
        const Token& t = p_.Next();
        if (t.kind == TokenKind::kNumber) {
            if (t.number == 0 || t.number > 0xFFFF) Fail(t, "a resource number is 1 to 65535");
            return Key{static_cast<std::uint16_t>(t.number), {}};
        }
        if (t.kind != TokenKind::kName && t.kind != TokenKind::kString)
            Fail(t, "a resource name expected");
        if (t.kind == TokenKind::kName)
            if (auto v = p_.Lookup(t.text)) {
                if (*v == 0 || *v > 0xFFFF) Fail(t, "a resource number is 1 to 65535");
                return Key{static_cast<std::uint16_t>(*v), {}};
            }
        if (t.text.empty()) Fail(t, "a resource name is not empty");
        // Raising the case here makes names that differ only in case count as the same in Claim.
        return Key{0, Upper(t.text)};
    }

    void SkipMemoryOptions() {
        // The loop needs no body, as each test that succeeds has already moved past its keyword.
        while (p_.AcceptKeyword("PRELOAD") || p_.AcceptKeyword("LOADONCALL") ||
               p_.AcceptKeyword("MOVEABLE") || p_.AcceptKeyword("DISCARDABLE") ||
               p_.AcceptKeyword("FIXED") || p_.AcceptKeyword("PURE") ||
               p_.AcceptKeyword("IMPURE")) {
        }
    }

    void Claim(std::uint16_t type, const Key& name, const Token& at) {
        for (const auto& r : out_.resources)
            if (r.type.id == type && r.name == name)
                Fail(at, "resource " + (name.text.empty() ? std::to_string(name.id) : name.text) +
                             " of this type is defined twice");
    }

    void Add(std::uint16_t type, const Key& name, std::vector<std::uint8_t> bytes,
             const Token& at) {
        Claim(type, name, at);
        out_.resources.push_back({Key{type, {}}, name, std::move(bytes)});
    }

    Parser p_;
    std::filesystem::path dir_;
    Compilation out_;
    std::map<std::uint16_t, std::string> strings_;
    std::vector<std::filesystem::path> included_;
    std::uint16_t next_cursor_ = 1;
    std::uint16_t next_icon_ = 1;
};

}  // namespace

Compilation CompileText(const std::string& text, const std::string& name,
                        const std::filesystem::path& dir) {
    Compiler c(Scan(text, name), dir);
    return c.Run({});
}

Compilation CompileFile(const std::filesystem::path& source) {
    // There is no token yet to blame for an unreadable source, so this one carries the file name
    // into the error.
    Token at{TokenKind::kEnd, "", 0, source.string(), 0};
    std::string text = ReadSource(source, at);
    Compiler c(Scan(text, source.string()), source.parent_path());
    Compilation out;
    out.files.push_back(source);
    return c.Run(std::move(out));
}

}  // namespace merok::user::rc
