/*
 * Turns the dotted-number sections of the INF into a tree of chapters, answers questions about
 * them and carries selections into the copy list. Parsing fills one section at a time; the
 * sequence check and the partner links then run over the finished list, and the exported functions
 * look chapters up by number. The tree is not stored as links: it follows from the list order and
 * the depths, so a subtree is a run of consecutive chapters deeper than its start. The stepwise
 * walks share the one walk in Lib(), so starting one replaces another. The selected flag is read
 * here but written by the copy-list functions.
 */
#include "install/mcomstf/chapters.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/library.h"
#include "install/mcomstf/messages.h"
#include "mcomstf.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/module_loader.h"
#include "platform/setup/setup_toolkit.h"

namespace merok::mcomstf {

namespace setup = merok::setup;
using merok::kernel::AnsiEqualNoCase;
using Node = NodeList<InfSection>::Node;

namespace {

constexpr std::size_t kChapterFields = 13;  // fields 3 to 15 after the number
constexpr std::uint32_t kMaxLevel = 255;
constexpr std::size_t kNumberBuffer = 32;  // the walks' and lookups' chapter number buffers
constexpr std::size_t kTitleMax = 4095;

// Keeps empty pieces, so "1..2" gives "1", "" and "2", and an empty text gives one empty piece.
// The pieces are views into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char delimiter) {
    std::vector<std::string_view> pieces;
    for (;;) {
        std::size_t at = text.find(delimiter);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// Decimal digits up to the first other character; none read as 0.
std::uint32_t Number(std::string_view s) {
    std::uint32_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        // The cap keeps the next multiplication within 32 bits: 65536 * 10 + 9 is 655369. A long
        // run of digits therefore stays at 65536 instead of wrapping round to a small number.
        value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'), 0x10000);
    }
    return value;
}

// "1.2.1": one to eight levels of 1 to 255, digits only.
bool ParseLevels(std::string_view text, std::array<std::uint8_t, kMaxChapterLevels>& levels,
                 std::uint16_t& depth) {
    std::vector<std::string_view> parts = Split(text, '.');
    if (parts.size() > kMaxChapterLevels) return false;
    // Levels past the depth stay 0, a value no real level can have.
    levels.fill(0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string_view p = parts[i];
        // An empty part refuses "", "1." and "1..2". Leading zeros pass, so "01.2" and "1.2" read
        // as the same number.
        if (p.empty() || p.size() > 3 ||
            !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        std::uint32_t level = Number(p);
        // Three digits still allow 0 and 256 to 999; these are refused here because a level is
        // stored in one byte.
        if (level < 1 || level > kMaxLevel) return false;
        levels[i] = static_cast<std::uint8_t>(level);
    }
    depth = static_cast<std::uint16_t>(parts.size());
    return true;
}

// For the keyword "CP", "CP" sets the flag to 1 and "!CP" to 0; another text is an error and
// leaves the flag as it was. The comparison is exact, which works because ParseChapterName
// upper-cases the fields first.
bool Flag(std::string_view field, std::string_view keyword, std::uint16_t& flag) {
    if (field == keyword) {
        flag = 1;
        return true;
    }
    if (field.size() == keyword.size() + 1 && field.front() == '!' && field.substr(1) == keyword) {
        flag = 0;
        return true;
    }
    return false;
}

// Fields 14 and 15: "0" means empty.
bool ShortText(std::string_view field, std::string& text) {
    if (field.size() > kMaxChapterText) return false;
    text = field == "0" ? std::string() : std::string(field);
    return true;
}

NodeList<InfSection>& Sections() {
    return Lib().model.sections;
}

// The first chapter of that number; end() for none.
Node FindChapter(const char* number) {
    std::array<std::uint8_t, kMaxChapterLevels> levels;
    std::uint16_t depth = 0;
    if (!number || !*number || !ParseLevels(number, levels, depth)) return Sections().end();
    // The depth must agree as well as the levels, otherwise "1.2" would also match 1.2.1, whose
    // first two levels are the same.
    return Sections().FindNode([&](const InfSection& s) {
        return s.chapter && s.depth == depth &&
               std::equal(levels.begin(), levels.begin() + depth, s.levels.begin());
    });
}

// The pointer leads to the section inside the model, so changes made through it are changes to the
// model. A null, empty, malformed or unknown number gives null.
InfSection* Chapter(const char* number) {
    Node n = FindChapter(number);
    return n == Sections().end() ? nullptr : n->get();
}

// Zero asks for no condition and lets each chapter through. A filter that holds bits but none of
// these conditions, such as the title code alone, is refused instead of matching everything.
bool ValidFilter(std::uint16_t filter) {
    constexpr std::uint16_t kConditions = kChapterSelected | kChapterListed | kChapterCp |
                                          kChapterLt | kChapterCu | kChapterText14 | kChapterText15;
    return filter == 0 || (filter & kConditions);
}

// The bits are joined by "and": kChapterSelected with kChapterCp passes a chapter that has both
// flags. A clear bit asks nothing, so it does not mean that the flag must be off. Plain sections
// fail whatever the filter.
bool Passes(const InfSection& s, std::uint16_t filter) {
    if (!s.chapter) return false;
    auto need = [&](std::uint16_t bit, bool holds) { return !(filter & bit) || holds; };
    return need(kChapterSelected, s.selected) && need(kChapterListed, s.listed) &&
           need(kChapterCp, s.cp) && need(kChapterLt, s.lt) && need(kChapterCu, s.cu) &&
           need(kChapterText14, !s.field14.empty()) && need(kChapterText15, !s.field15.empty());
}

// Answers the chapter number in the buffer (at most 32 bytes with its NUL), or 0 and an empty
// buffer.
int16_t Answer(char* buffer, const InfSection* s, std::size_t size = kNumberBuffer) {
    if (!buffer) return 0;
    buffer[0] = 0;
    if (!s) return 0;
    std::string number = s->Number();
    // Eight levels of three digits with seven dots make 31 characters, so 32 bytes hold the
    // longest number. One that does not fit is not cut short; the buffer stays empty.
    if (number.size() + 1 > size) return 0;
    std::memcpy(buffer, number.c_str(), number.size() + 1);
    return 1;
}

// The following chapter deeper than the start one (the start itself first); false at the end
// of the subtree.
bool InSubtree(Node n, Node start) {
    // This compares depths, not ancestry, so a loop must stop at the first false. Starting from
    // 1.2, chapter 1.2.1 is inside and 1.3 ends the run, yet 1.3.1 would test true again if the
    // loop went on.
    return n == start || ((*n)->chapter && (*n)->depth > (*start)->depth);
}

std::uint32_t SectionSize(const InfSection& s) {
    std::uint32_t sum = 0;
    for (const FileDescriptionEntry* e = s.first_entry; e; e = e->next_in_section) sum += e->size;
    return sum;
}

// Adds the files of the start chapter and of its descendants, whether or not they are selected or
// marked for copying.
std::uint32_t ChapterSize(Node start) {
    std::uint32_t sum = 0;
    for (Node n = start; n != Sections().end() && InSubtree(n, start); ++n) sum += SectionSize(**n);
    return sum;
}

std::string Title(const InfSection& s) {
    // The buffer has room for kTitleMax characters and the NUL that LoadString writes; the string
    // is then cut to the count returned, or to nothing when loading fails.
    std::string title(kTitleMax + 1, '\0');
    int n = merok::kernel::LoadString(setup::HINSTCUI(), s.title_string, title.data(),
                                      static_cast<int>(title.size()));
    title.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return title;
}

// Selects the chapter (its files into the copy list, to the first item of its keyword's list)
// or deselects it.
bool SetSelection(InfSection& s, bool select) {
    // Removing needs just the section's name; adding also needs the source given by
    // FINITIALIZECOPYLIST and the current first item of the keyword's list.
    if (!select) return FREMOVESECTIONFILESFROMCOPYLIST(s.name.c_str()) != 0;
    std::string destination = FirstListItem(s.keyword.c_str());
    std::string source = s.source_dir ? *s.source_dir : std::string();
    return FADDSECTIONFILESTOCOPYLIST(s.name.c_str(), source.c_str(), destination.c_str()) != 0;
}

// The next passing chapter of the walk; the walk ends (and is forgotten) at a plain section,
// and for a walk of children at a chapter not deeper than its start.
int16_t WalkOn(char* buffer, bool children) {
    ChapterWalk& walk = Lib().walk;
    // An inactive walk starts at the end, so a call without a preceding first call answers 0. The
    // walk's position moves to the chapter answered, and those that fail the filter are passed
    // over in the same call.
    for (Node n = walk.active ? std::next(walk.current) : Sections().end();
         n != Sections().end() && (*n)->chapter; ++n) {
        if (children && (*n)->depth <= (*walk.start)->depth) break;
        if (Passes(**n, walk.filter)) {
            walk.current = n;
            return Answer(buffer, n->get());
        }
    }
    ForgetChapterWalk();
    return Answer(buffer, nullptr);
}

// The number field of a code; the selected flag follows the copy list and is never set.
std::uint16_t* IntField(InfSection& s, std::uint16_t code, bool to_set) {
    switch (code) {
        case kChapterTitle:
            return &s.title_string;
        case kChapterSelected:
            return to_set ? nullptr : &s.selected;
        case kChapterListed:
            return &s.listed;
        case kChapterCp:
            return &s.cp;
        case kChapterLt:
            return &s.lt;
        case kChapterCu:
            return &s.cu;
        case kChapterSecondString:
            return &s.second_string;
        case kChapterField10:
            return &s.field10;
        case kChapterField12:
            return &s.field12;
        default:
            // Codes of text fields and unknown codes have no number behind them; the null makes
            // both callers answer 0.
            return nullptr;
    }
}

bool AllowChange(const InfSection& s, std::int16_t value) {
    return FALLOWCOPYLISTCHANGE(s.Number().c_str(), value) != 0;
}

}  // namespace

// The text after the leading "-" splits at each further "-": piece 0 is the number and pieces 1 to
// 13 are fields 3 to 15, so a field cannot hold a "-" itself. Pieces beyond those are ignored. On
// failure the section may be partly filled, but its chapter flag is not set here.
bool ParseChapterName(std::string_view name, InfSection& s) {
    if (name.empty() || name.front() != '-') return false;
    std::vector<std::string_view> pieces = Split(name.substr(1), '-');
    if (pieces.size() < 1 + kChapterFields || !ParseLevels(pieces[0], s.levels, s.depth))
        return false;
    std::vector<std::string> f;  // fields 3 to 15, upper-cased
    for (std::size_t i = 1; i <= kChapterFields; ++i) {
        // An unused field still needs a text such as "0"; two dashes in a row refuse the name.
        if (pieces[i].empty()) return false;
        std::string field(pieces[i]);
        merok::kernel::AnsiUpperBuff(field.data(), field.size());
        f.push_back(std::move(field));
    }
    // Takes the field's number in the INF, so field(3) is f[0] and field(15) is f[12].
    auto field = [&](int n) -> const std::string& { return f[static_cast<std::size_t>(n - 3)]; };
    s.title_string = static_cast<std::uint16_t>(Number(field(3)));
    s.installable = static_cast<std::uint16_t>(Number(field(4)));
    s.listed = static_cast<std::uint16_t>(Number(field(5)));
    s.second_string = static_cast<std::uint16_t>(Number(field(9)));
    s.field10 = static_cast<std::uint16_t>(Number(field(10)));
    s.field12 = static_cast<std::uint16_t>(Number(field(12)));
    // Both numbers must be present and not 0. A value above 65535 was capped at 65536 and became 0
    // in the 16-bit field, so "70000" is refused here too.
    if (!s.title_string || !s.field10) return false;
    if (!Flag(field(6), "CP", s.cp) || !Flag(field(7), "LT", s.lt) || !Flag(field(8), "CU", s.cu))
        return false;
    if (field(11).size() > kMaxChapterKeyword) return false;
    s.keyword = field(11);
    std::size_t comma = field(13).find(',');
    // Field 13 is split at its first comma: the part before it is the registration, the part after
    // it the function FALLOWCOPYLISTCHANGE calls. Without a comma the chapter has no function, and
    // its changes are allowed unasked.
    if (comma != std::string::npos) {
        std::string registration = field(13).substr(0, comma);
        std::string function = field(13).substr(comma + 1);
        if (function.size() > kMaxChapterText ||
            setup::REGISTERFUNCTION(Lib().script_context, registration.c_str(), function.c_str()) !=
                0)
            return false;
        s.function_name = function;
    }
    if (!ShortText(field(14), s.field14) || !ShortText(field(15), s.field15)) return false;
    // Set last, so that a name refused by an earlier check is not taken for a chapter by the
    // lookups.
    s.chapter = 1;
    return true;
}

bool CheckChapterSequence(InfModel& model) {
    const InfSection* previous = nullptr;
    for (auto& node : model.sections) {
        const InfSection& s = *node;
        if (!s.chapter) continue;
        // With no chapter before it the depth counts as 0, so the first chapter must have a single
        // level.
        std::uint16_t previous_depth = previous ? previous->depth : 0;
        if (s.depth > previous_depth &&
            (s.depth != previous_depth + 1 ||
             (previous && !std::equal(s.levels.begin(), s.levels.begin() + previous_depth,
                                      previous->levels.begin())))) {
            std::string number = s.Number();
            ErrorMessage(kMsgChapterSequence, {std::string_view(number)});
            return false;
        }
        previous = &s;
    }
    return true;
}

// Joins chapters with the same keyword, text 14 and text 15, compared without case, into a ring in
// list order. The file entries must already hang on their sections, because the marks of the later
// members' files are cleared here.
void LinkPartnerRings(InfModel& model) {
    for (auto a = model.sections.begin(); a != model.sections.end(); ++a) {
        InfSection& first = **a;
        // A partner already set means the chapter was taken into an earlier ring; starting again
        // from it would break that ring apart.
        if (!first.chapter || first.partner || first.field14.empty()) continue;
        InfSection* last = &first;  // the ring's last member, which points back to the first
        for (auto b = std::next(a); b != model.sections.end(); ++b) {
            InfSection& other = **b;
            if (!other.chapter || other.partner || !AnsiEqualNoCase(other.keyword, first.keyword) ||
                !AnsiEqualNoCase(other.field14, first.field14) ||
                !AnsiEqualNoCase(other.field15, first.field15))
                continue;
            // The ring is closed again after each new member: with A, B and C it is first A to B
            // to A, then A to B to C to A. A chapter without a match keeps a null partner.
            last->partner = &other;
            other.partner = &first;
            last = &other;
            for (FileDescriptionEntry* e = other.first_entry; e; e = e->next_in_section)
                e->copy = e->remove = 0;
        }
    }
}

void ForgetChapterWalk() {
    Lib().walk = ChapterWalk{};
}

}  // namespace merok::mcomstf

namespace mc = merok::mcomstf;
namespace setup = merok::setup;

extern "C" {

// ParseChapterName passes this context to REGISTERFUNCTION, so it has to be stored before an INF
// whose chapters name functions is read.
int16_t FMEROKINITIALIZE(uint32_t context) {
    mc::Lib().script_context = context;
    return 1;
}

// The result depends on the code: the two string codes give the length LoadString returns, the
// destination gives what CBGETLISTITEM returns, and the other texts give 1. A failed lookup leaves
// an empty string in a usable buffer.
int16_t FGETCHAPTERVALSTR(const char* chapter, uint16_t code, char* buffer, int16_t size) {
    if (buffer && size > 0) buffer[0] = 0;
    const mc::InfSection* s = mc::Chapter(chapter);
    if (!s || !buffer || size < 1) return 0;
    std::string text;
    switch (code) {
        case mc::kChapterTitle:
        case mc::kChapterSecondString:
            return static_cast<int16_t>(merok::kernel::LoadString(
                setup::HINSTCUI(), code == mc::kChapterTitle ? s->title_string : s->second_string,
                buffer, size));
        case mc::kChapterDestination:
            return setup::CBGETLISTITEM(s->keyword.c_str(), 1, buffer, size);
        case mc::kChapterName:
            text = s->name;
            break;
        case mc::kChapterFunction:
            text = s->function_name;
            break;
        case mc::kChapterText14:
            text = s->field14;
            break;
        case mc::kChapterText15:
            text = s->field15;
            break;
        case mc::kChapterKeyword:
            text = s->keyword;
            break;
        default:
            return 0;
    }
    // A text that would be cut is refused: a size of 8 takes at most 7 characters and the NUL.
    if (text.size() >= static_cast<std::size_t>(size)) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

int16_t FGETCHAPTERVALINT(const char* chapter, uint16_t code, int16_t* value) {
    mc::InfSection* s = mc::Chapter(chapter);
    const std::uint16_t* field = s ? mc::IntField(*s, code, false) : nullptr;
    if (!field || !value) return 0;
    *value = static_cast<int16_t>(*field);
    return 1;
}

// The value is stored as 16 unsigned bits without a range check, so -1 becomes 65535 and counts as
// a set flag.
int16_t FSETCHAPTERVALINT(const char* chapter, uint16_t code, int16_t value) {
    mc::InfSection* s = mc::Chapter(chapter);
    std::uint16_t* field = s ? mc::IntField(*s, code, true) : nullptr;
    if (!field) return 0;
    *field = static_cast<std::uint16_t>(value);
    return 1;
}

int32_t LCBGETINFCHAPTERSIZE(const char* chapter) {
    mc::Node n = mc::FindChapter(chapter);
    return n == mc::Sections().end() ? 0 : static_cast<int32_t>(mc::ChapterSize(n));
}

// Each drive's cost starts with the extra space. A named chapter adds its selected files and those
// of the plain sections after it; without a chapter the space the copy list requires is added
// instead.
int32_t LCBGETCHAPTERCOST(const char* chapter, const char* extra_symbol, const char* cost_symbol,
                          const char* shortfall_symbol) {
    std::array<std::int32_t, mc::kDriveCount> cost = mc::ExtraSpace(extra_symbol);
    auto add = [&](int drive, std::int32_t bytes) {
        std::int32_t& c = cost[static_cast<std::size_t>(drive - 1)];
        // The sum is made in unsigned arithmetic, where an overflow wraps; in signed arithmetic it
        // would be undefined. Drive 1 is at index 0.
        c = static_cast<std::int32_t>(static_cast<std::uint32_t>(c) +
                                      static_cast<std::uint32_t>(bytes));
    };
    if (chapter && *chapter) {
        mc::Node start = mc::FindChapter(chapter);
        if (start == mc::Sections().end()) return -1;
        bool inside = true;
        for (mc::Node n = start; n != mc::Sections().end(); ++n) {
            const mc::InfSection& s = **n;
            // Once false this stays false, which keeps a later, deeper chapter of another branch
            // from counting as inside.
            inside = inside && mc::InSubtree(n, start);
            if (!s.selected || (inside ? !s.chapter : s.chapter)) continue;
            for (const mc::FileDescriptionEntry* e = s.first_entry; e; e = e->next_in_section) {
                int drive = e->dest_dir ? mc::DriveOf(*e->dest_dir) : 0;
                // A file counts when it is in the copy list, marked for copying and bound for a
                // known drive; drive 0 stands for none. Its size is rounded before it is added,
                // file by file.
                if (e->in_copy_list && e->copy == 1 && drive)
                    add(drive, mc::ClusterRound(drive, static_cast<std::int32_t>(e->size)));
            }
        }
    }
    std::array<std::int32_t, mc::kDriveCount> required{};
    for (int d = 1; d <= mc::kDriveCount; ++d) {
        // Gathered for all drives even when a chapter is named, because WriteCosts takes these
        // figures beside the costs.
        required[static_cast<std::size_t>(d - 1)] = LCBSPACEREQUIRED(static_cast<int16_t>(d));
        if (!chapter || !*chapter) add(d, required[static_cast<std::size_t>(d - 1)]);
    }
    return mc::WriteCosts(cost, required, cost_symbol, shortfall_symbol);
}

// Adds the selected sections of this keyword to the copy list again, now with the list's current
// first item as destination. The first failure ends the loop, and the sections before it keep the
// new destination.
int16_t FREFRESHDESTINATION(const char* symbol) {
    std::string destination = mc::FirstListItem(symbol);
    if (destination.empty()) return 0;
    for (auto& node : mc::Sections()) {
        mc::InfSection& s = *node;
        if (!s.selected || !merok::kernel::AnsiEqualNoCase(s.keyword, symbol)) continue;
        std::string source = s.source_dir ? *s.source_dir : std::string();
        if (!FADDSECTIONFILESTOCOPYLIST(s.name.c_str(), source.c_str(), destination.c_str()))
            return 0;
    }
    return 1;
}

int16_t FPOPULATELCB(uint16_t box, const char* chapter) {
    std::string kilo;
    if (!mc::LoadLibraryString(mc::kStrKiloSuffix, kilo)) return 0;
    mc::Node start = mc::FindChapter(chapter);
    if (start == mc::Sections().end()) return 0;
    // Chapters that were shown in this box lose their row numbers first, otherwise one that is no
    // longer listed would still point at a row.
    FDESTROYLCB(box);
    setup::LCBSETREDRAW(box, 0);
    setup::LCBRESETCONTENT(box);
    std::uint16_t depth = (*start)->depth;
    std::int16_t item = 0;
    bool ok = true;
    for (mc::Node n = start; n != mc::Sections().end() && ok; ++n) {
        mc::InfSection& s = **n;
        // Chapters level with the start are listed as well, not just its descendants; a shallower
        // chapter or a plain section ends the list.
        if (!s.chapter || s.depth < depth) break;
        if (!s.listed) continue;
        std::string line = s.selected ? "1" : "0";
        line.append(s.depth - depth, '\t');
        line += mc::Title(s);
        std::string number = s.Number();
        // A selected chapter one level below the start with 20480 bytes gives "1", a tab, its
        // title, ";20" with the suffix, then ";" and its number. The division drops the remainder,
        // so 1023 bytes show as 0.
        line += mc::FormatText(
            ";%ld%s;%s",
            {mc::ChapterSize(n) / 1024, std::string_view(kilo), std::string_view(number)},
            mc::kScratchSize - 1);
        ok = setup::LCBADDITEM(box, line.c_str()) != 0;
        if (ok) {
            s.box = box;
            // Rows count from 1 and unlisted chapters take no number, so this is the row
            // LCBTOGGLEITEM needs later.
            s.item = ++item;
        }
    }
    setup::LCBSETREDRAW(box, 1);
    return ok ? 1 : 0;
}

int16_t FDESTROYLCB(uint16_t box) {
    for (auto& s : mc::Sections())
        if (s->box == box) s->box = s->item = 0;
    return 1;
}

// With a chapter the search starts at it, but goes on to the end of the list and not just through
// its subtree. The old walk is forgotten first, so a failed call leaves none to continue.
int16_t FGETFIRST(const char* chapter, char* buffer, uint16_t filter) {
    mc::ForgetChapterWalk();
    mc::Node n = chapter && *chapter ? mc::FindChapter(chapter) : mc::Sections().begin();
    if (!mc::ValidFilter(filter)) n = mc::Sections().end();
    for (; n != mc::Sections().end(); ++n)
        if (mc::Passes(**n, filter)) {
            mc::Lib().walk = {true, n, n, filter};
            return mc::Answer(buffer, n->get());
        }
    return mc::Answer(buffer, nullptr);
}

int16_t FGETNEXT(char* buffer) {
    return mc::WalkOn(buffer, false);
}

int16_t FGETFIRSTCHILD(const char* chapter, char* buffer, uint16_t filter) {
    mc::ForgetChapterWalk();
    std::array<std::uint8_t, mc::kMaxChapterLevels> levels{};
    std::uint16_t depth = 0;
    // The number need not belong to an existing chapter. No number means depth 0, whose children
    // are the one-level chapters; eight levels are refused because nothing can lie below them.
    bool ok = (!chapter || !*chapter || mc::ParseLevels(chapter, levels, depth)) &&
              depth < mc::kMaxChapterLevels && mc::ValidFilter(filter);
    for (mc::Node n = mc::Sections().begin(); ok && n != mc::Sections().end(); ++n) {
        const mc::InfSection& s = **n;
        if (mc::Passes(s, filter) && s.depth == depth + 1 &&
            std::equal(levels.begin(), levels.begin() + depth, s.levels.begin())) {
            mc::Lib().walk = {true, n, n, filter};
            return mc::Answer(buffer, n->get());
        }
    }
    return mc::Answer(buffer, nullptr);
}

int16_t FGETNEXTCHILD(char* buffer) {
    return mc::WalkOn(buffer, true);
}

// Keeps no walk: the caller passes the last answer back in. From 1.2 it passes over 1.2.1 and
// answers 1.3, while a chapter 2 ends the search.
int16_t FGETNEXTSIBLING(const char* chapter, char* buffer, uint16_t filter) {
    mc::Node start = mc::FindChapter(chapter);
    if (start != mc::Sections().end() && mc::ValidFilter(filter)) {
        std::uint16_t depth = (*start)->depth;
        for (mc::Node n = std::next(start);
             n != mc::Sections().end() && (*n)->chapter && (*n)->depth >= depth; ++n)
            if ((*n)->depth == depth && mc::Passes(**n, filter))
                return mc::Answer(buffer, n->get());
    }
    return mc::Answer(buffer, nullptr);
}

int16_t FINITIALIZECOPYLIST(const char* chapter, const char* source, uint16_t type) {
    bool named = chapter && *chapter;
    mc::Node start = named ? mc::FindChapter(chapter) : mc::Sections().begin();
    if (start == mc::Sections().end() || !source || !*source || std::strlen(source) >= mc::kPathMax)
        return 0;
    // Other bits are dropped first; what remains must be exactly one of the three types.
    type &= mc::kInstallTypeMask;
    if (type != mc::kInstallCp && type != mc::kInstallLt && type != mc::kInstallCu) return 0;
    std::uint16_t start_depth = named ? (*start)->depth : 0;
    mc::InfModel& model = mc::Lib().model;
    for (mc::Node n = start; n != mc::Sections().end(); ++n) {
        mc::InfSection& s = **n;
        if (!s.chapter || (n != start && s.depth <= start_depth)) break;
        // The new directory is interned before the old one is released, so a failure here leaves
        // the section with the directory it had.
        const std::string* interned = model.source_dirs.Intern(source);
        if (!interned) return 0;
        model.source_dirs.Release(s.source_dir);
        s.source_dir = interned;
        s.install_type = type;
        bool in_type = (type == mc::kInstallCp && s.cp) || (type == mc::kInstallLt && s.lt) ||
                       (type == mc::kInstallCu && s.cu);
        // A chapter of the type is added even when already selected, which gives its files the new
        // source. One outside the type is taken out if it was selected.
        if (s.installable && in_type) {
            std::string destination = mc::FirstListItem(s.keyword.c_str());
            if (!FADDSECTIONFILESTOCOPYLIST(s.name.c_str(), source, destination.c_str())) return 0;
        } else if (s.selected) {
            if (!FREMOVESECTIONFILESFROMCOPYLIST(s.name.c_str())) return 0;
        }
    }
    return 1;
}

// Answers 1 for a chapter without a function and 0 for an unknown one. Otherwise the function gets
// the number and then the wanted state, and its return value decides.
int16_t FALLOWCOPYLISTCHANGE(const char* chapter, int16_t value) {
    const mc::InfSection* s = mc::Chapter(chapter);
    if (!s) return 0;
    if (s->function_name.empty()) return 1;
    setup::STACKINIT();
    setup::STACKPUSHSTRING(s->Number().c_str());
    setup::STACKPUSHINT(value);
    setup::STACKCALLFUNC(s->function_name.c_str());
    return setup::STACKRETURNVALUE();
}

int16_t FTOGGLECHAPTERFILESINCOPYLIST(const char* chapter) {
    mc::Node start = mc::FindChapter(chapter);
    if (start == mc::Sections().end()) return 0;
    mc::InfSection& first = **start;
    // The whole subtree takes the opposite of the start's state; the chapters are not toggled one
    // by one.
    bool state = !first.selected;
    for (mc::Node n = start; n != mc::Sections().end() && mc::InSubtree(n, start); ++n) {
        mc::InfSection& s = **n;
        // No install type means that FINITIALIZECOPYLIST has not reached this chapter, so it has
        // no source to copy from.
        if (s.install_type == 0) return 0;
        // The state is tested first, so the chapter's function is not asked about a change that
        // would do nothing. A refusal skips that chapter but not its descendants.
        if (static_cast<bool>(s.selected) == state || !mc::AllowChange(s, state ? 1 : 0)) continue;
        if (!mc::SetSelection(s, state)) return 0;
        if (n != start && s.box && !setup::LCBTOGGLEITEM(s.box, static_cast<int16_t>(s.item)))
            return 0;
    }
    // Selecting a chapter selects the ancestors shown with it; deselecting leaves them.
    for (mc::Node child = start;;) {
        mc::Node parent = child;
        // The nearest chapter before the child with a smaller depth is its parent: from 1.2.3 the
        // search passes 1.2.2 and 1.2.1 and stops at 1.2.
        while (parent != mc::Sections().begin()) {
            --parent;
            if ((*parent)->chapter && (*parent)->depth < (*child)->depth) break;
        }
        if (parent == child || !(*parent)->chapter || (*parent)->depth >= (*child)->depth) return 1;
        mc::InfSection& p = **parent;
        // The climb ends at an ancestor that is not shown in the start's box.
        if (!p.box || p.box != first.box) return 1;
        bool any_selected = false;
        for (mc::Node n = parent; n != mc::Sections().end() && mc::InSubtree(n, parent); ++n)
            any_selected = any_selected || (*n)->selected;
        if (!p.selected && any_selected && mc::AllowChange(p, 1)) {
            if (!mc::SetSelection(p, true) ||
                !setup::LCBTOGGLEITEM(p.box, static_cast<int16_t>(p.item)))
                return 0;
        }
        child = parent;
    }
}

// The keyword is compared with text 15, not with the keyword field that names the destination
// list. The buffer must have 32 bytes whatever the length of the number found.
int16_t FGETCHAPTERFROMKEYWORD(const char* keyword, char* buffer, int16_t size) {
    if (buffer && size > 0) buffer[0] = 0;
    if (!keyword || !*keyword || !buffer || size < static_cast<int16_t>(mc::kNumberBuffer))
        return 0;
    const mc::InfSection* s = mc::Sections().Find([&](const mc::InfSection& s) {
        return s.chapter && merok::kernel::AnsiEqualNoCase(s.field15, keyword);
    });
    return mc::Answer(buffer, s, static_cast<std::size_t>(size));
}

// When several chapters share the text 15, the first in the list decides; an unknown keyword
// answers 0 like an unselected one.
int16_t FISKEYWORDINCOPYLIST(const char* keyword) {
    if (!keyword || !*keyword) return 0;
    const mc::InfSection* s = mc::Sections().Find([&](const mc::InfSection& s) {
        return s.chapter && merok::kernel::AnsiEqualNoCase(s.field15, keyword);
    });
    return s ? static_cast<int16_t>(s->selected) : 0;
}

}  // extern "C"
