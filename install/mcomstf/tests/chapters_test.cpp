/*
 * Drives the chapter exports over INF texts built in memory. A test opens a chapter tree, calls
 * the exports as an install script would, and then compares the shared Lib() model, the check list
 * box and the script's symbol lists with values worked out by hand. The fixture puts a fake in
 * place of the script's own functions, so a test can see when a chapter's function is asked and
 * can make it refuse. Most expectations depend on the calls before them in the same test, because
 * selection and box state carry over from step to step.
 */
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "install/mcomstf/chapters.h"
#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/tests/mcomstf_fixture.h"
#include "mcomstf.h"
#include "platform/kernel/drives.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/setup/toolkit_control.h"

namespace merok::mcomstf::testing {
namespace {

namespace setup = merok::setup;

constexpr std::uint16_t kBox = 7;

// A chapter section: its number, its thirteen fields and its files (name and size).
struct ChapterSpec {
    std::string number;
    // Counted within the whole section name, these are fields 3 to 15: the title is 3, CP, LT and
    // CU are 6 to 8, the second string is 9, the destination keyword is 11, the script function is
    // 13 and the two texts are 14 and 15.
    std::string fields = "100-1-1-CP-LT-CU-0-1-DEST-0-0-0-0";
    std::vector<std::pair<std::string, std::string>> files = {};
};

// Sections are written in the order given, so a test can hand over chapters out of sequence. A
// chapter without files becomes an empty section, and tail follows unchanged, which is how plain
// sections get in.
std::string ChapterInf(const std::vector<ChapterSpec>& chapters, const std::string& tail = "") {
    std::string inf = kMedia;
    for (const ChapterSpec& c : chapters) {
        inf += "[-" + c.number + "-" + c.fields + "]\r\n";
        for (const auto& [name, size] : c.files) inf += Line("1", name, {{kOptSize, size}});
    }
    return inf + tail;
}

// Answers the chapter's script function by (chapter, value), 1 unless told otherwise.
class FakeCaller : public setup::ScriptFunctionCaller {
public:
    std::optional<std::int16_t> CallFunction(std::uint32_t context, const std::string& name,
                                             std::span<const setup::StackArgument> args) override {
        // A call is noted in the form ALLOW(1,4)@77: function, chapter, value and context. A wrong
        // number of arguments is noted as such instead of being read, so it shows up as a failed
        // comparison.
        std::string call = args.size() == 2 ? args[0].text + "," + std::to_string(args[1].value)
                                            : std::string("bad arguments");
        calls.push_back(name + "(" + call + ")@" + std::to_string(context));
        auto it = answers.find(call);
        return it == answers.end() ? 1 : it->second;
    }
    std::vector<std::string> calls;
    // The key is chapter and value alone, such as "1.1,0", so one chapter can agree to being
    // checked and still refuse to be unchecked.
    std::map<std::string, std::int16_t> answers;
};

class ChapterTest : public CopyEngineTest {
protected:
    void SetUp() override {
        CopyEngineTest::SetUp();
        // The caller belongs to the fixture object, so each test starts with an empty call log and
        // no prepared answers.
        setup::SetScriptFunctionCaller(&caller_);
        setup::SetCustomUiStrings(
            {{100, "Program"}, {101, "Samples"}, {102, "Reports"}, {200, "Second"}});
        setup::FADDLISTITEM("DEST", "d:\\app");
        setup::FADDLISTITEM("DEST2", "d:\\two");
        // Drive 1 is A and sits at index 0. One cluster size of 1024 for all drives makes the
        // costs predictable: 4000 bytes take 4096, and 123456 bytes take 121 clusters, 123904.
        for (int d = 1; d <= kDriveCount; ++d) Lib().cluster_sizes[d - 1] = 1024;
    }

    // 1 (not CU) with 1.1 and 1.1.1 (CP only), 1.2 and 1.2.1 (LT only), 2 (CU, to DEST2),
    // then the plain section Extra.
    int16_t OpenTree(const std::string& f13_of_1_1 = "0") {
        // The parameter becomes field 13 of chapter 1.1 alone, so a test can attach a script
        // function to one chapter in the middle of the tree. The file sizes all differ, so a sum
        // shows which chapters went into it.
        return Open(ChapterInf(
            {{"1", "100-1-1-CP-LT-!CU-0-1-DEST-0-0-0-0", {{"one.txt", "1000"}}},
             {"1.1", "101-1-1-CP-!LT-!CU-0-1-DEST-0-" + f13_of_1_1 + "-0-0", {{"a.txt", "2000"}}},
             {"1.1.1", "102-1-1-CP-!LT-!CU-0-1-DEST-0-0-0-0", {{"b.txt", "3000"}}},
             {"1.2", "100-1-1-!CP-LT-!CU-0-1-DEST-0-0-0-0", {{"c.txt", "4000"}}},
             {"1.2.1", "100-1-1-!CP-LT-!CU-0-1-DEST-0-0-0-LOOKUP", {{"d.txt", "123456"}}},
             {"2", "100-1-1-!CP-!LT-CU-0-1-DEST2-0-0-0-0", {{"e.txt", "10"}}}},
            "[Extra]\r\n" + Line("1", "x.txt", {{kOptSize, "5"}})));
    }

    // Lists the selected sections in model order, cut before the second dash: "-1.1-101-1..."
    // becomes "-1.1". A plain name without a dash is kept whole, since the search then finds no
    // end.
    static std::string Selected() {
        std::string s;
        for (auto& section : Lib().model.sections)
            if (section->selected)
                s += (s.empty() ? "" : " ") + section->name.substr(0, section->name.find('-', 1));
        return s;
    }

    // The start value -99 would show a call that reports success without storing anything; "none"
    // stands for a refused call.
    static std::string Int(const char* chapter, std::uint16_t code) {
        std::int16_t value = -99;
        if (!FGETCHAPTERVALINT(chapter, code, &value)) return "none";
        return std::to_string(value);
    }
    // Works like Int: "unchanged" coming back would mean success without a stored text.
    static std::string Str(const char* chapter, std::uint16_t code) {
        char buf[64] = "unchanged";
        if (!FGETCHAPTERVALSTR(chapter, code, buf, sizeof buf)) return "none";
        return buf;
    }
    // The first character of a box line is its check state, so the result reads as one digit per
    // line from the top. It is empty when the box does not exist.
    static std::string BoxChecks() {
        std::string checks;
        auto box = setup::CheckListBox(kBox);
        if (box)
            for (const std::string& line : box->lines) checks += line.substr(0, 1);
        return checks;
    }

    FakeCaller caller_;
};

TEST_F(ChapterTest, SectionNameGrammar) {
    // Context 77 has to be current before the INF files are opened, because the script function is
    // registered then; the end of the test relies on it.
    FMEROKINITIALIZE(77);
    // The long texts probe the length limits. The keyword passes with 32 characters and fails with
    // 33; the function name after "reg," passes with 31 and fails with 32; field 14 fails with 32.
    struct Case {
        const char* fields;  // after "-1-"
        bool accepted;
    } cases[] = {
        {"100-1-1-CP-LT-CU-0-1-DEST-0-0-0-0", true},
        {"100-1-1-CP-LT-CU-0-1-DEST-0-0-0-0-X-Y", true},  // fifteen: the last two ignored
        {"100-1-1-CP-LT-CU-0-1-DEST-0-0-0", false},       // twelve
        {"100-1-1-!CP-lt-CU-0-1-DEST-0-0-0-0", true},
        {"100-1-1-XP-LT-CU-0-1-DEST-0-0-0-0", false},
        {"100-1-1-!!CP-LT-CU-0-1-DEST-0-0-0-0", false},
        {"0-1-1-CP-LT-CU-0-1-DEST-0-0-0-0", false},    // title 0
        {"100-1-1-CP-LT-CU-0-0-DEST-0-0-0-0", false},  // field 10 is 0
        {"100-1-1-CP-LT-CU-0-1-DEST-0--0-0", false},   // an empty field
        {"100-1-1-CP-LT-CU-0-1-ABCDEFGHIJKLMNOPQRSTUVWXYZ012345-0-0-0-0", true},
        {"100-1-1-CP-LT-CU-0-1-ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456-0-0-0-0", false},
        {"100-1-1-CP-LT-CU-0-1-DEST-0-reg,ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-0-0", true},
        {"100-1-1-CP-LT-CU-0-1-DEST-0-reg,ABCDEFGHIJKLMNOPQRSTUVWXYZ012345-0-0", false},
        {"100-1-1-CP-LT-CU-0-1-DEST-0-0-ABCDEFGHIJKLMNOPQRSTUVWXYZ012345-0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Boxes gather over the whole test, so they are cleared to count just this case's message.
        boxes_.clear();
        std::string name = std::string("-1-") + c.fields;
        EXPECT_EQ(Open(std::string(kMedia) + "[" + name + "]\r\n"), c.accepted ? 1 : 0);
        if (!c.accepted) {
            // A refused name must bring exactly one message, and that message quotes the name as
            // written.
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, Text(kMsgBadSection, {std::string_view(name)}));
        }
    }
    // Refused in turn: a part of 0, a part of 256, nine levels, an empty part, no number at all,
    // and a letter as a part.
    for (const char* number : {"0", "256", "1.2.3.4.5.6.7.8.9", "1..2", "", "1.x"}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Open(ChapterInf({{number}})), 0);
    }

    // The fields as read, upper-cased.
    ASSERT_EQ(Open(ChapterInf({{"1", "101-2-1-!cp-LT-CU-200-9-dest-12-Reg,Allow-Text14-Key15"}})),
              1);
    // Some codes answer in both forms. The title is the number 101 here and the custom string
    // "Samples" below, while the destination has a text form only.
    EXPECT_EQ(Int("1", kChapterTitle), "101");
    EXPECT_EQ(Int("1", kChapterCp), "0");
    EXPECT_EQ(Int("1", kChapterLt), "1");
    EXPECT_EQ(Int("1", kChapterSecondString), "200");
    EXPECT_EQ(Int("1", kChapterField10), "9");
    EXPECT_EQ(Int("1", kChapterField12), "12");
    EXPECT_EQ(Int("1", kChapterSelected), "0");
    EXPECT_EQ(Int("1", kChapterDestination), "none");
    // The full name keeps its spelling; the separate texts below come back in upper case.
    EXPECT_EQ(Str("1", kChapterName), "-1-101-2-1-!cp-LT-CU-200-9-dest-12-Reg,Allow-Text14-Key15");
    EXPECT_EQ(Str("1", kChapterKeyword), "DEST");
    EXPECT_EQ(Str("1", kChapterFunction), "ALLOW");
    EXPECT_EQ(Str("1", kChapterText14), "TEXT14");
    EXPECT_EQ(Str("1", kChapterText15), "KEY15");
    EXPECT_EQ(Str("1", kChapterTitle), "Samples");
    EXPECT_EQ(Str("1", kChapterSecondString), "Second");
    // The destination is looked up through the keyword: DEST names a list whose first item is
    // d:\app.
    EXPECT_EQ(Str("1", kChapterDestination), "d:\\app");
    EXPECT_EQ(Str("1", kChapterSelected), "none");
    EXPECT_EQ(Str("9", kChapterName), "none");
    // TEXT14 has six characters and needs a seventh for the terminating zero.
    char small[6];
    EXPECT_EQ(FGETCHAPTERVALSTR("1", kChapterText14, small, sizeof small), 0) << "does not fit";
    EXPECT_EQ(FSETCHAPTERVALINT("1", kChapterListed, 0), 1);
    EXPECT_EQ(Int("1", kChapterListed), "0");
    EXPECT_EQ(FSETCHAPTERVALINT("1", kChapterSelected, 1), 0) << "follows the copy list";
    // Registered with the script's context, and asked with the chapter and the value.
    FMEROKINITIALIZE(5);
    EXPECT_EQ(FALLOWCOPYLISTCHANGE("1", 4), 1);
    // The context is still 77, although 5 has become current since: the registration decides, not
    // the moment of the call.
    EXPECT_EQ(caller_.calls, std::vector<std::string>{"ALLOW(1,4)@77"});
    caller_.answers["1,4"] = 0;
    EXPECT_EQ(FALLOWCOPYLISTCHANGE("1", 4), 0);
    EXPECT_EQ(FALLOWCOPYLISTCHANGE("3", 4), 0) << "unknown chapter";
}

// Chapters must come out sorted by number and ahead of the plain sections, whatever their order in
// the INF.
TEST_F(ChapterTest, OrderAndSequence) {
    ASSERT_EQ(Open(ChapterInf({{"2"}, {"1"}}, "[Plain B]\r\n") +
                   "[-1.1-100-1-1-CP-LT-CU-0-1-D-0-0-0-0]\r\n" + "[Plain A]\r\n"),
              1);
    std::vector<std::string> names;
    // Five characters are enough to tell these names apart, as in "-1.1-" against "-1-10".
    for (auto& s : Lib().model.sections) names.push_back(s->name.substr(0, 5));
    EXPECT_EQ(names, (std::vector<std::string>{"-1-10", "-1.1-", "-2-10", "Plain", "Plain"}));
    EXPECT_EQ(Lib().model.sections.begin()->get()->Number(), "1");
    // Plain sections keep their reading order, so Plain B stays ahead of Plain A.
    EXPECT_EQ(std::next(Lib().model.sections.begin(), 3)->get()->name, "Plain B");

    // A deeper chapter needs its parent before it once the chapters are sorted. Gaps between
    // siblings are accepted: 3.2 passes without a 3.1, but 1.1.1 directly after 1 does not.
    struct Case {
        std::vector<ChapterSpec> chapters;
        const char* refused;  // the chapter named by message 22, or null
    } cases[] = {
        {{{"1"}, {"1.1"}, {"1.1.1"}, {"2"}, {"2.1"}}, nullptr},
        {{{"1"}, {"1.1.1"}}, "1.1.1"},
        {{{"1"}, {"2.1"}}, "2.1"},
        {{{"2.1"}}, "2.1"},
        {{{"1"}, {"1", "101-1-1-CP-LT-CU-0-1-DEST-0-0-0-0"}, {"1.1"}}, nullptr},  // equal numbers
        {{{"3"}, {"3.2.1"}, {"3.2"}}, nullptr},  // read out of order, sorted before the check
    };
    for (const Case& c : cases) {
        boxes_.clear();
        EXPECT_EQ(Open(ChapterInf(c.chapters)), c.refused ? 0 : 1);
        if (c.refused) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, Text(kMsgChapterSequence, {std::string_view(c.refused)}));
        }
    }
}

// Chapters with the same keyword and the same texts in fields 14 and 15 form a ring, compared
// without regard to case. Here 1 leads to 1.1, then to 2, then back to 1.
TEST_F(ChapterTest, PartnerRingsAddAndRemoveTogether) {
    const std::string fields = "100-1-1-CP-LT-CU-0-1-DEST-0-0-SHARE-KEY";
    ASSERT_EQ(
        Open(ChapterInf({{"1", fields, {{"p.txt", "1"}}},
                         {"1.1", "100-1-1-CP-LT-CU-0-1-DEST-0-0-share-key", {{"q.txt", "1"}}},
                         {"1.2", "100-1-1-CP-LT-CU-0-1-OTHER-0-0-SHARE-KEY", {{"r.txt", "1"}}},
                         {"2", fields, {{"s.txt", "1"}}},
                         {"3", "100-1-1-CP-LT-CU-0-1-DEST-0-0-0-0", {{"t.txt", "1"}}},
                         {"4", "100-1-1-CP-LT-CU-0-1-DEST-0-0-0-0", {{"u.txt", "1"}}}})),
        1);
    auto section = [](const char* number) {
        return Lib().model.sections.Find([&](const InfSection& s) { return s.Number() == number; });
    };
    InfSection *one = section("1"), *one_one = section("1.1"), *two = section("2");
    EXPECT_EQ(one->partner, one_one);
    EXPECT_EQ(one_one->partner, two);
    EXPECT_EQ(two->partner, one);
    EXPECT_EQ(section("1.2")->partner, nullptr) << "another keyword";
    EXPECT_EQ(section("3")->partner, nullptr) << "no field 14 text: no ring";
    EXPECT_EQ(one->first_entry->copy, 1) << "the first keeps its files";
    // The later members have their copy flag cleared, so just the first member's file is copied
    // for the whole ring.
    EXPECT_EQ(one_one->first_entry->copy, 0);
    EXPECT_EQ(two->first_entry->remove, 0);

    // Any member stands for the ring: adding 1.1 also selects 1 and 2, and removing 2 clears all
    // three.
    EXPECT_EQ(FADDSECTIONFILESTOCOPYLIST(one_one->name.c_str(), "d:\\src", "d:\\dst"), 1);
    EXPECT_EQ(Selected(), "-1 -1.1 -2");
    EXPECT_EQ(FREMOVESECTIONFILESFROMCOPYLIST(two->name.c_str()), 1);
    EXPECT_EQ(Selected(), "");
    // Neither flag may stay set once the calls have returned.
    EXPECT_FALSE(Lib().copy_list.adding_partners || Lib().copy_list.removing_partners);
}

TEST_F(ChapterTest, Walks) {
    ASSERT_EQ(OpenTree(), 1);
    char buf[32];
    // The buffer is shown even when nothing is found, so "end:" with nothing after it also proves
    // that the call emptied the buffer.
    auto walk = [&](int16_t found) { return found ? std::string(buf) : "end:" + std::string(buf); };
    // A filter of 0 sets no condition, and an empty chapter means the whole tree.
    EXPECT_EQ(walk(FGETFIRST("", buf, 0)), "1");
    std::vector<std::string> all;
    while (FGETNEXT(buf)) all.push_back(buf);
    EXPECT_EQ(all, (std::vector<std::string>{"1.1", "1.1.1", "1.2", "1.2.1", "2"}));
    EXPECT_EQ(walk(FGETNEXT(buf)), "end:") << "the walk was forgotten";

    // Filtering on field 15 passes over 1.2, whose field is 0, and stops at 1.2.1, which has
    // LOOKUP there.
    EXPECT_EQ(walk(FGETFIRST("1.2", buf, kChapterText15)), "1.2.1");
    EXPECT_EQ(walk(FGETNEXT(buf)), "end:");
    EXPECT_EQ(walk(FGETFIRST("", buf, kChapterCp | kChapterListed)), "1");
    EXPECT_EQ(walk(FGETNEXT(buf)), "1.1");
    EXPECT_EQ(walk(FGETFIRST("", buf, kChapterTitle)), "end:") << "no condition in the filter";
    EXPECT_EQ(walk(FGETFIRST("7", buf, 0)), "end:");

    EXPECT_EQ(walk(FGETFIRSTCHILD("1", buf, 0)), "1.1");
    // The next child is the next chapter deeper than 1, not a sibling of the first child, so the
    // walk goes down into 1.1.1.
    EXPECT_EQ(walk(FGETNEXTCHILD(buf)), "1.1.1");
    EXPECT_EQ(walk(FGETNEXTCHILD(buf)), "end:") << "1.2 is not deeper than the first child";
    EXPECT_EQ(walk(FGETFIRSTCHILD("1", buf, kChapterLt)), "1.2");
    EXPECT_EQ(walk(FGETNEXTCHILD(buf)), "1.2.1");
    // The children of an empty chapter are the top level, where chapter 2 alone has CU.
    EXPECT_EQ(walk(FGETFIRSTCHILD("", buf, kChapterCu)), "2");
    EXPECT_EQ(walk(FGETFIRSTCHILD("1.1.1", buf, 0)), "end:");
    EXPECT_EQ(walk(FGETFIRSTCHILD("5", buf, 0)), "end:") << "no such children";

    // Siblings are found from the chapter passed in, so these calls need no walk started before
    // them.
    EXPECT_EQ(walk(FGETNEXTSIBLING("1.1", buf, 0)), "1.2");
    EXPECT_EQ(walk(FGETNEXTSIBLING("1.2", buf, 0)), "end:") << "stops at a shallower chapter";
    EXPECT_EQ(walk(FGETNEXTSIBLING("1", buf, 0)), "2");
    EXPECT_EQ(walk(FGETNEXTSIBLING("1", buf, kChapterCp)), "end:");
    EXPECT_EQ(walk(FGETNEXTSIBLING("2", buf, 0)), "end:") << "stops at the plain section";
}

TEST_F(ChapterTest, InstallTypesSelectTheirChapters) {
    ASSERT_EQ(OpenTree(), 1);
    EXPECT_EQ(FTOGGLECHAPTERFILESINCOPYLIST("1.1"), 0) << "no install type applied yet";
    EXPECT_EQ(FINITIALIZECOPYLIST("", "d:\\src", kInstallCp), 1);
    EXPECT_EQ(Selected(), "-1 -1.1 -1.1.1");
    // The bit above the install types is dropped before the value is checked.
    EXPECT_EQ(FINITIALIZECOPYLIST("", "d:\\src", kInstallLt | 0x100), 1) << "masked";
    EXPECT_EQ(Selected(), "-1 -1.2 -1.2.1");
    EXPECT_EQ(FINITIALIZECOPYLIST("", "d:\\src2", kInstallCu), 1);
    // Applied to the whole tree, a new type replaces the earlier selection instead of adding to
    // it.
    EXPECT_EQ(Selected(), "-2");
    const FileDescriptionEntry* e = Lib().copy_list.head;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e->source_dir, "d:\\src2");
    EXPECT_EQ(*e->dest_dir, "d:\\two") << "the first item of its keyword's list";
    // Below one chapter only.
    EXPECT_EQ(FINITIALIZECOPYLIST("1.1", "d:\\src", kInstallCp), 1);
    // Chapter 2 stays selected from the CU run, because it lies outside 1.1. Chapter 1 is outside
    // as well, so it is neither selected nor given the new type.
    EXPECT_EQ(Selected(), "-1.1 -1.1.1 -2");
    EXPECT_EQ(Lib().model.sections.begin()->get()->install_type, kInstallCu);

    // Exactly one known type is accepted: no type, an unknown bit and two types together all fail.
    for (std::uint16_t bad :
         {std::uint16_t{0}, std::uint16_t{8}, std::uint16_t{kInstallCp | kInstallLt}})
        EXPECT_EQ(FINITIALIZECOPYLIST("", "d:\\src", bad), 0) << bad;
    EXPECT_EQ(FINITIALIZECOPYLIST("", "", kInstallCp), 0);
    // With its drive and backslash this source path is 128 characters long, which is refused.
    EXPECT_EQ(FINITIALIZECOPYLIST("", ("d:\\" + std::string(125, 'a')).c_str(), kInstallCp), 0);
    EXPECT_EQ(FINITIALIZECOPYLIST("9", "d:\\src", kInstallCp), 0);
}

TEST_F(ChapterTest, PopulatedCheckListBox) {
    ASSERT_EQ(OpenTree(), 1);
    ASSERT_EQ(FINITIALIZECOPYLIST("", "d:\\src", kInstallLt), 1);
    // An unlisted chapter gets no line of its own, but its files still count in the sizes of the
    // chapters above it.
    ASSERT_EQ(FSETCHAPTERVALINT("1.1.1", kChapterListed, 0), 1);
    EXPECT_EQ(FPOPULATELCB(kBox, "1"), 1);
    auto box = setup::CheckListBox(kBox);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->redraw);
    // A line holds the check digit, a tab per level, the title, the size and the chapter number.
    // Sizes are whole K rounded down: 1.1 has 2000 bytes plus 3000 of the unlisted 1.1.1, and 5000
    // / 1024 gives 4 K; the 10 bytes of chapter 2 give 0 K.
    EXPECT_EQ(box->lines, (std::vector<std::string>{
                              "1Program;130 K;1",  // its subtree: 133456 bytes
                              "0\tSamples;4 K;1.1",
                              "1\tProgram;124 K;1.2",
                              "1\t\tProgram;120 K;1.2.1",
                              "0Program;0 K;2",
                          }));
    // This size ignores the selection: chapters 1.1 and 1.1.1 count although LT left them out.
    EXPECT_EQ(LCBGETINFCHAPTERSIZE("1"), 1000 + 2000 + 3000 + 4000 + 123456);
    EXPECT_EQ(LCBGETINFCHAPTERSIZE("1.2"), 4000 + 123456);
    EXPECT_EQ(LCBGETINFCHAPTERSIZE("8"), 0);

    // Below a chapter: the tabs count from its depth, and the list stops at a shallower one.
    EXPECT_EQ(FPOPULATELCB(kBox, "1.2"), 1);
    box = setup::CheckListBox(kBox);
    EXPECT_EQ(box->lines,
              (std::vector<std::string>{"1Program;124 K;1.2", "1\tProgram;120 K;1.2.1"}));
    EXPECT_EQ(FPOPULATELCB(kBox, "8"), 0);
    EXPECT_EQ(FDESTROYLCB(kBox), 1);
    // Destroying the box must also clear its number in the sections, so that none still refers to
    // it.
    for (auto& s : Lib().model.sections) EXPECT_EQ(s->box, 0);
}

TEST_F(ChapterTest, TogglingWalksTheSubtreeAndSelectsAncestors) {
    ASSERT_EQ(OpenTree("REG,ALLOW11"), 1);
    ASSERT_EQ(FINITIALIZECOPYLIST("", "d:\\src", kInstallCu), 1);
    ASSERT_EQ(FPOPULATELCB(kBox, "1"), 1);
    // The six lines are 1, 1.1, 1.1.1, 1.2, 1.2.1 and 2, so just chapter 2 is checked. The toggle
    // calls below count these lines from 1.
    EXPECT_EQ(BoxChecks(), "000001");

    // The user checks 1.1.1: its parent and grandparent follow.
    ASSERT_EQ(setup::LCBTOGGLEITEM(kBox, 3), 1);
    // The box line is toggled first, because this call takes the wanted state from the box and
    // brings the copy list into line with it.
    EXPECT_EQ(FTOGGLECHAPTERFILESINCOPYLIST("1.1.1"), 1);
    EXPECT_EQ(Selected(), "-1 -1.1 -1.1.1 -2");
    EXPECT_EQ(BoxChecks(), "111001");
    // Three chapters changed, but 1.1 alone has a function, so there is one question.
    EXPECT_EQ(caller_.calls, std::vector<std::string>{"ALLOW11(1.1,1)@0"});

    // Unchecking 1: its subtree follows, except where the script refuses; 1 itself stays off.
    caller_.answers["1.1,0"] = 0;
    ASSERT_EQ(setup::LCBTOGGLEITEM(kBox, 1), 1);
    EXPECT_EQ(FTOGGLECHAPTERFILESINCOPYLIST("1"), 1);
    // Chapter 1.1 refused and keeps its files, while 1.1.1 below it was still removed: a refusal
    // covers one chapter, not its subtree.
    EXPECT_EQ(Selected(), "-1.1 -2");
    EXPECT_EQ(BoxChecks(), "010001");

    // Unchecking a child never unchecks its ancestors.
    caller_.answers.clear();
    ASSERT_EQ(setup::LCBTOGGLEITEM(kBox, 2), 1);
    EXPECT_EQ(FTOGGLECHAPTERFILESINCOPYLIST("1.1"), 1);
    EXPECT_EQ(Selected(), "-2");

    // Checking 1.2 checks its child and its parent.
    ASSERT_EQ(setup::LCBTOGGLEITEM(kBox, 4), 1);
    EXPECT_EQ(FTOGGLECHAPTERFILESINCOPYLIST("1.2"), 1);
    EXPECT_EQ(Selected(), "-1 -1.2 -1.2.1 -2");
    EXPECT_EQ(BoxChecks(), "100111");

    // The script refusing the parent leaves it unchecked; the chapter itself is selected.
    caller_.answers["1.1,1"] = 0;
    ASSERT_EQ(setup::LCBTOGGLEITEM(kBox, 3), 1);
    EXPECT_EQ(FTOGGLECHAPTERFILESINCOPYLIST("1.1.1"), 1);
    EXPECT_EQ(Selected(), "-1 -1.1.1 -1.2 -1.2.1 -2");
    EXPECT_EQ(BoxChecks(), "101111");
    // An unknown chapter fails and leaves the selection alone.
    EXPECT_EQ(FTOGGLECHAPTERFILESINCOPYLIST("7"), 0);
}

TEST_F(ChapterTest, CostsKeywordsAndNewDestinations) {
    // D's free space stands still while other programs write to the disk.
    struct FreeSpace {
        FreeSpace() { kernel::dos::SetDriveFreeSpace(4, 1000000); }
        // The destructor gives D its real free space back, even when a failed assertion leaves the
        // test early.
        ~FreeSpace() { kernel::dos::SetDriveFreeSpace(4, std::nullopt); }
    } held;
    ASSERT_EQ(OpenTree(), 1);
    ASSERT_EQ(FINITIALIZECOPYLIST("", "d:\\src", kInstallLt), 1);
    ASSERT_EQ(FADDSECTIONFILESTOCOPYLIST("Extra", "d:\\src", "e:\\x"), 1);
    // The list holds one extra amount per drive, A first, so the 100 belongs to D.
    setup::FADDLISTITEM("EXTRA", "0");
    setup::FADDLISTITEM("EXTRA", "0");
    setup::FADDLISTITEM("EXTRA", "0");
    setup::FADDLISTITEM("EXTRA", "100");
    // Item n belongs to drive n: 4 is D and 5 is E.
    auto item = [](const char* symbol, int n) {
        char buf[32] = {};
        setup::CBGETLISTITEM(symbol, static_cast<int16_t>(n), buf, sizeof buf);
        return std::string(buf);
    };
    // Chapter 1.2: its selected subtree (4000 and 123456 bytes), then selected plain sections.
    std::int32_t shortfall = LCBGETCHAPTERCOST("1.2", "EXTRA", "COST", "SHORT");
    EXPECT_EQ(item("COST", 4), std::to_string(100 + 4096 + 123904));
    EXPECT_EQ(item("COST", 5), "1024") << "the plain section Extra";
    // The shortfall is the whole copy list's: 1000, 4000, 123456 on D, 5 on E (no free space).
    EXPECT_EQ(item("SHORT", 5), "1024");
    // The shortfall leaves out the extra 100, and it is negative where room remains: 129024 -
    // 1000000 = -870976 on D.
    EXPECT_EQ(item("SHORT", 4), std::to_string(1024 + 4096 + 123904 - 1000000));
    // The spare room on D does not make up for the 1024 bytes missing on E.
    EXPECT_EQ(shortfall, 1024);
    EXPECT_EQ(LCBGETCHAPTERCOST("1.1", "", "COST", "SHORT"), 1024);
    EXPECT_EQ(item("COST", 4), "0") << "nothing selected below 1.1";
    EXPECT_EQ(LCBGETCHAPTERCOST("", "EXTRA", "COST", ""), 1024);
    EXPECT_EQ(item("COST", 4), std::to_string(100 + 1024 + 4096 + 123904));
    EXPECT_EQ(LCBGETCHAPTERCOST("9", "", "COST", "SHORT"), -1);

    char buf[40];
    EXPECT_EQ(FGETCHAPTERFROMKEYWORD("lookup", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "1.2.1");
    // Five characters would fit into 16, but a buffer below 32 is refused whatever the result's
    // length.
    EXPECT_EQ(FGETCHAPTERFROMKEYWORD("lookup", buf, 16), 0) << "buffer below 32";
    EXPECT_EQ(FGETCHAPTERFROMKEYWORD("none", buf, sizeof buf), 0);
    EXPECT_EQ(FISKEYWORDINCOPYLIST("LOOKUP"), 1);
    EXPECT_EQ(FISKEYWORDINCOPYLIST("none"), 0);

    // A new destination for the selected chapters of a keyword: same places, new directory.
    std::vector<FileDescriptionEntry*> before;
    for (FileDescriptionEntry* e = Lib().copy_list.head; e; e = e->next_copy) before.push_back(e);
    // The old list has to go first: a new item is added at the end, and the destination is taken
    // from the first item.
    setup::FREMOVESYMBOL("DEST");
    setup::FADDLISTITEM("DEST", "d:\\new");
    EXPECT_EQ(FREFRESHDESTINATION("DEST"), 1);
    std::vector<FileDescriptionEntry*> after;
    for (FileDescriptionEntry* e = Lib().copy_list.head; e; e = e->next_copy) {
        after.push_back(e);
        EXPECT_EQ(*e->dest_dir, e->section->name == "Extra" ? "e:\\x" : "d:\\new") << e->file_name;
    }
    // The entries are changed in place. The same pointers in the same order show that nothing was
    // removed and added again.
    EXPECT_EQ(before, after);
    EXPECT_EQ(FREFRESHDESTINATION("NOLIST"), 0);
}

}  // namespace
}  // namespace merok::mcomstf::testing
