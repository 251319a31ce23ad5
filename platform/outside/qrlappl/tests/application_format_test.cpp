// The application file format: descriptions, values and files, intact and damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/outside/qrlappl/application_file.h"
#include "platform/outside/qrlappl/application_text.h"
#include "platform/outside/bind_export.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "testkit/testkit.h"

using namespace merok::qrlappl;

namespace {

// The fixture serves both as input to ParseDescription and as the text DumpDescription is expected
// to give, so it must be kept in exactly the form the dump writes: a changed space or field order
// in it fails the round trips.
std::string Sample() {
    return merok::testkit::read_file(merok::testkit::testdata("applications/two_screens.txt"));
}

// gtest builds a new fixture object for each test, so each has its own directory and the same file
// name can be used in several tests. SetUp has to come before any container call the tests make in
// this process.
class ApplicationFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        // The answer is tested in its low byte alone; the upper bits are masked off here and at
        // the other calls tested with 0xFF.
        ASSERT_TRUE(CONTAINERINIT() & 0xFF);
    }
    std::string Path(const char* name) const { return (dir_.path() / name).string(); }
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on to
    // read a missing or incomplete file.
    void Write(const std::string& path, const ApplicationImage& image) {
        ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(WriteApplication(c, image));
        ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    }
    // What reading the file answers: its description, or "refused: " and the reason.
    std::string Read(const std::string& path) {
        ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
        if (!c) return "no container";
        std::string out;
        try {
            // ReadApplication reports damage by throwing ImageError. Another exception type is not
            // caught here and would fail the test.
            out = DumpDescription(ReadApplication(c));
        } catch (const ImageError& e) {
            // The prefix lets a test compare success and refusal as one string, since no
            // description starts this way.
            out = std::string("refused: ") + e.what();
        }
        // Reached after a refusal as well as a success, so the file is closed again before a test
        // reopens or rewrites it.
        CONTAINERCLOSE(c, 1);
        return out;
    }
    merok::testkit::TempDir dir_;
};

TEST(ApplicationDescription, DumpGivesTheSameText) {
    const std::string text = Sample();
    const ApplicationImage image = ParseDescription(text);
    ASSERT_EQ(image.screens.size(), 2u);
    // The path runs through a group: second screen, its first object, that object's first member.
    // The literal holds one backslash and a real tab, so this passes only when the description's
    // escapes have been decoded.
    EXPECT_EQ(image.screens[1].objects[0].members[0].text, "One \\ first\tline");
    // 20 is the length of Sales|orders|id,name, the record the run tests see read for Orders: 5 +
    // 1 + 6 + 1 + 7.
    EXPECT_EQ(image.screens[0].objects[4].data_record.size(), 20u);
    EXPECT_EQ(DumpDescription(image), text);
}

TEST(ApplicationDescription, RefusesWhatNoFileHolds) {
    const std::string base = "application\nmain = Main\nend\nscreen Main\n";
    const struct {
        std::string text, reason;
    } cases[] = {
        {base + "object Gadget G\nend\nend\n", "line 5: unknown object type Gadget"},
        {base + "object TextBox A\nend\nobject CheckBox a\nend\nend\n", "the name a is used twice"},
        {base + "source <<END\nSUB X\n", "the text has no closing END"},
        {base + "object TextBox A\nrect = 1 2 3\nend\nend\n", "rect needs four numbers"},
        {base + "object TextBox A\nobject TextBox B\nend\nend\nend\n", "A is no group"},
        {base + "end\nconnection C\nrow = C|ANSI|0|||\nrow = |SQLITE|db|id|secret|0\nend\n",
         "a password is given"},
        {"application\nmain = Other\nend\n", "the main screen Other is not in the application"},
        {base + "object TextBox A\n", "the object block has no end"},
        {base + "object TextBox A\ntext = a\\q\nend\nend\n", "unknown escape \\q"},
    };
    for (const auto& c : cases) {
        // Starts empty for each case: if nothing is thrown, the expected reason is not found in
        // it, so a description wrongly accepted fails too.
        std::string reason;
        try {
            ParseDescription(c.text);
        } catch (const ImageError& e) {
            reason = e.what();
        }
        // The reason is looked for as a part of the message, so a case need not spell out the line
        // number that may stand before it.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << "\n=> " << reason;
    }
}

// Every value of the sample, cut short anywhere or with a count made huge, is refused.
TEST(ApplicationValues, TruncatedOrFlippedValuesAreRefused) {
    const ApplicationImage image = ParseDescription(Sample());
    const ScreenImage& main = image.screens[0];
    // Pairs each encoded value with its decoder. The lambdas drop the decoded result and give the
    // decoders one signature, so that the same damage can be run over them all.
    const struct {
        const char* name;
        Bytes bytes;
        std::function<void(const Bytes&)> decode;
    } values[] = {
        {"app data", EncodeAppData(image.data), [](const Bytes& b) { DecodeAppData(b, nullptr); }},
        {"source", EncodeSource(main.source), [](const Bytes& b) { DecodeSource(b); }},
        {"header", EncodeScreenHeader(main),
         [](const Bytes& b) {
             // This decoder fills a screen passed in by the caller, so it gets a throwaway one.
             ScreenImage s;
             DecodeScreenHeader(b, s);
         }},
        {"objects", EncodeObjects(main.objects), [](const Bytes& b) { DecodeObjects(b); }},
        {"group objects", EncodeObjects(image.screens[1].objects), [](const Bytes& b) { DecodeObjects(b); }},
        {"connection", EncodeConnection(image.connections[0]),
         [](const Bytes& b) { DecodeConnection("Sales", b); }},
    };
    for (const auto& v : values) {
        // The intact value must decode first; otherwise a decoder that refused everything would
        // pass the cuts below.
        ASSERT_NO_THROW(v.decode(v.bytes)) << v.name;
        // Takes each proper prefix, from the empty value to one lacking just its last byte. A
        // 10-byte value gives cuts of 0 to 9 bytes.
        for (std::size_t n = 0; n < v.bytes.size(); ++n) {
            const Bytes cut(v.bytes.begin(), v.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_THROW(v.decode(cut), ImageError) << v.name << " cut to " << n;
        }
        // One zero byte more must be refused as well: a decoder has to end exactly at the end of
        // its value, not merely find enough bytes.
        Bytes longer = v.bytes;
        longer.push_back(0);
        if (std::string(v.name) != "app data") {  // the icon follows the application data
            EXPECT_THROW(v.decode(longer), ImageError) << v.name << " with a byte more";
        }
    }
    // Counts and lengths flipped to their largest values.
    Bytes objects = EncodeObjects(main.objects);
    // Each offset is damaged in a fresh copy, so one refusal cannot hide another. Both bytes
    // become 0xFF, which reads as 65535 in either byte order.
    for (std::size_t at : {2u, 4u, 6u}) {
        Bytes flipped = objects;
        flipped[at] = flipped[at + 1] = 0xFF;
        EXPECT_THROW(DecodeObjects(flipped), ImageError) << "u16 at " << at;
    }
    Bytes source = EncodeSource(main.source);
    // Bytes 2 to 5 now read as 4294967295. A bounds check that added the position in 32 bits would
    // wrap, 6 + 4294967295 giving 5, and let the length through.
    source[2] = source[3] = source[4] = source[5] = 0xFF;
    EXPECT_THROW(DecodeSource(source), ImageError);
    Bytes connection = EncodeConnection(image.connections[0]);
    connection[2] = connection[3] = connection[4] = connection[5] = 0xFF;
    EXPECT_THROW(DecodeConnection("Sales", connection), ImageError);
    Bytes newer = EncodeSource(main.source);
    // Just the first byte differs from the value that decoded above, so the refusal has to come
    // from it.
    newer[0] = 2;
    EXPECT_THROW(DecodeSource(newer), ImageError);
}

TEST_F(ApplicationFileTest, FileRoundTripAndDamage) {
    const std::string path = Path("two.jor");
    Write(path, ParseDescription(Sample()));
    // Checks the undamaged file first, so that the refusal at the end is known to come from the
    // cut.
    EXPECT_EQ(Read(path), Sample());

    // A screen whose objects value is cut short is refused with its name, the rest unread.
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    ASSERT_NE(c, nullptr);
    ContainerObjectHandle o = CONTAINEROBJECTOPEN(c, kObjectScreen, "Second");
    Bytes bytes;
    // The bytes are fetched before the value is deleted below, as they are the source of the
    // shortened copy.
    ASSERT_TRUE(ReadValue(o, kDataScreenObjects, bytes));
    CONTAINERDATADELETE(CONTAINERDATAOPEN(o, kDataScreenObjects, 0));
    // Made anew under the same type and number, so that the value holds the shorter bytes alone
    // and not a partial write over the old ones.
    ContainerDataHandle v = CONTAINERDATANEW(o, kDataScreenObjects, 0);
    // The length passed is 16 bits wide, so the fixture's objects value must stay below 65536
    // bytes and be longer than 3.
    CONTAINERWRITE(v, bytes.data(), static_cast<std::uint16_t>(bytes.size() - 3));
    CONTAINERDATACLOSE(v);
    CONTAINEROBJECTCLOSE(o);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    // Compared whole: the message must name the screen, then the value, then the reason, in that
    // order.
    EXPECT_EQ(Read(path), "refused: screen Second: objects: read past end");
}

TEST_F(ApplicationFileTest, HeaderReadAndWrittenKeepsTheRest) {
    const std::string path = Path("head.jor");
    Write(path, ParseDescription(Sample()));
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    ASSERT_NE(c, nullptr);
    ApplicationHeader h{};
    ASSERT_TRUE(ApplReadHeader(c, &h, nullptr) & 0xFF);
    EXPECT_STREQ(h.title, "Two screens");
    EXPECT_STREQ(h.main_screen, "Main");
    EXPECT_EQ(h.locked, 0);
    h.locked = 1;
    h.value = 77;
    ASSERT_TRUE(ApplWriteHeader(c, &h) & 0xFF);
    // The strings read into the header belong to the caller. They are freed after ApplWriteHeader,
    // which is still given their pointers.
    UtilStringFree(&h.title);
    UtilStringFree(&h.main_screen);
    UtilStringFree(&h.description);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);

    // The expected image differs from the sample in the two changed fields alone, so equal dumps
    // show that screens, objects and connections came through the header write unchanged.
    ApplicationImage expected = ParseDescription(Sample());
    expected.data.locked = 1;
    expected.data.header_value = 77;
    EXPECT_EQ(Read(path), DumpDescription(expected));
}

TEST(ApplicationNames, DisplayName) {
    // 32 bytes hold 31 characters and the closing null, which is where the last case is cut. The
    // other cases show that either kind of slash ends the directory, the extension goes whatever
    // its case, and a leading dot starts a name, not an extension.
    char buffer[32];
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/apps/Orders.JOR", "Orders"}, {"C:\\APPS\\SALES.JOL", "SALES"},
                 {"plain", "plain"}, {"/a/.hidden", ".hidden"},
                 {"/x/a-name-much-longer-than-thirty-one-characters.jor",
                  "a-name-much-longer-than-thirty-"}};
    for (const auto& c : cases) {
        ApplDisplayName(buffer, c.path, sizeof buffer);
        EXPECT_STREQ(buffer, c.name) << c.path;
    }
}

// The program: the description packed and dumped back gives the same text; a bad one is
// refused with its line.
TEST(Jorpack, PackAndDumpRoundTrip) {
    merok::testkit::TempDir dir;
    const std::string jor = (dir.path() / "two.jor").string();
    const std::string out = (dir.path() / "two.txt").string();
    const std::string tool = std::string(MEROK_BINDIR) + "/jorpack";
    const std::string sample = merok::testkit::testdata("applications/two_screens.txt").string();
    // An ASSERT, because the dump that follows needs the file packed here.
    ASSERT_EQ(std::system((tool + " " + sample + " " + jor).c_str()), 0);
    ASSERT_EQ(std::system((tool + " --dump " + jor + " > " + out).c_str()), 0);
    EXPECT_EQ(merok::testkit::read_file(out), Sample());

    const std::string bad = (dir.path() / "bad.txt").string();
    // The unknown field stands on the second line, the number the message below must carry.
    merok::testkit::write_file(bad, "application\nwhat = 1\nend\n");
    const std::string err = (dir.path() / "err.txt").string();
    EXPECT_NE(std::system((tool + " " + bad + " " + jor + " 2> " + err).c_str()), 0);
    // The whole of standard error is compared, so the program must print this one line and nothing
    // else, with the path as it was given on the command line.
    EXPECT_EQ(merok::testkit::read_file(err), "jorpack: " + bad + ": line 2: unknown field what\n");
}

// A data object described by its fields: jorpack builds its record through the data object
// library and --dump reads it back into the same fields; a bad field is refused with its block.
TEST_F(ApplicationFileTest, JorpackDataObjectFieldsRoundTrip) {
    // The files go here, but the fixture is still needed: its SetUp readies the containers for the
    // file opened in this process further down.
    merok::testkit::TempDir dir;
    const std::string jor = (dir.path() / "data.jor").string();
    const std::string out = (dir.path() / "data.txt").string();
    const std::string tool = std::string(MEROK_BINDIR) + "/jorpack";
    const auto sample = merok::testkit::testdata("applications/data_object.txt");
    ASSERT_EQ(std::system((tool + " " + sample.string() + " " + jor).c_str()), 0);
    ASSERT_EQ(std::system((tool + " --dump " + jor + " > " + out).c_str()), 0);
    const std::string text = merok::testkit::read_file(sample);
    EXPECT_EQ(merok::testkit::read_file(out), text);

    // The record in the file is the data object's, not the text of its fields.
    ContainerHandle c = CONTAINEROPEN(jor.c_str(), kContainerRead);
    ASSERT_NE(c, nullptr);
    const ApplicationImage image = ReadApplication(c);
    CONTAINERCLOSE(c, 1);
    // at() throws if the screen or object is missing, which fails the test instead of reading past
    // the end.
    const Bytes& record = image.screens.at(0).objects.at(0).data_record;
    EXPECT_GT(record.size(), 200u);
    EXPECT_EQ(std::string(record.begin(), record.end()).find("column ="), std::string::npos);
    // Without the data object library the record stays hexadecimal, and still reads back.
    const std::string hex = DumpDescription(image);
    // The leading newline ties the match to the start of a line, so the word inside another field
    // does not count.
    EXPECT_NE(hex.find("\nrecord = "), std::string::npos);
    EXPECT_EQ(ParseDescription(hex), image);

    const std::string bad = (dir.path() / "bad.txt").string();
    std::string broken = text;
    // 23 is the length of Name|Customer|TEXT|2000. The replacement drops the result label, leaving
    // three parts where four are needed, and keeps the line count as it was.
    broken.replace(broken.find("Name|Customer|TEXT|2000"), 23, "Name|TEXT|2000");
    merok::testkit::write_file(bad, broken);
    const std::string err = (dir.path() / "err.txt").string();
    EXPECT_NE(std::system((tool + " " + bad + " " + jor + " 2> " + err).c_str()), 0);
    // The expected line is that of the block's opening, not of the bad column. The count takes in
    // the newline just before data, giving the number of lines above it, and 1 is added: with two
    // lines above, 2 + 1 = 3.
    const std::string data_line = std::to_string(std::count(text.begin(), text.begin() + std::ptrdiff_t(text.find("\ndata\n")) + 1, '\n') + 1);
    EXPECT_EQ(merok::testkit::read_file(err), "jorpack: " + bad + ": line " + data_line +
                                                  ": data: column needs QUERY LABEL|RESULT LABEL|TYPE|WIDTH\n");
}

}  // namespace

// The screen modules are reached by module name and ordinal, as their callers bind them.
TEST(ScreenModules, BoundByOrdinal) {
    using merok::outside::BindExport;
    // Comparing addresses shows that the ordinal leads to the very function linked here.
    // Renumbering an export would give its callers another function or none, so these numbers must
    // stay fixed.
    EXPECT_EQ(BindExport<decltype(ScreenFindObject)>("QRLSCRN", 118), &ScreenFindObject);
    EXPECT_EQ(BindExport<decltype(ScreenIsValid)>("QRLSCRN", 891), &ScreenIsValid);
    EXPECT_EQ(BindExport<decltype(DrawRepaintObject)>("QRLDRAW", 15), &DrawRepaintObject);
    EXPECT_EQ(BindExport<decltype(DrawColumnDeleted)>("QRLDRAW", 152), &DrawColumnDeleted);
    EXPECT_EQ(BindExport<decltype(ScriptFireEvent)>("QRLSCRPT", 40), &ScriptFireEvent);
    EXPECT_EQ(BindExport<decltype(ScriptFireEventArgs)>("QRLSCRPT", 41), &ScriptFireEventArgs);
    EXPECT_EQ(BindExport<decltype(ApplOpen)>("QRLAPPL", 2), &ApplOpen);
}

// The screen's drag record: the tracked line or rectangle follows the pointer as the kind
// allows and stays within the limit.
TEST(ScreenDrag, TrackedRectangleStaysWithinTheLimit) {
    // Drags start at 50,50 on a rectangle 20 wide and 20 high, and its size is kept. Moving to
    // 500,-50 would put the left edge at 500, but the limit's right edge of 200 stops it at 200 -
    // 20 = 180, and the top stops at 0. The line and column kinds follow one axis and ignore the
    // other.
    const struct {
        std::uint16_t kind;
        merok::kernel::POINT to;
        merok::kernel::RECT tracked;
    } cases[] = {
        {kDragMove, {60, 70}, {60, 70, 80, 90}},
        {kDragMove, {500, -50}, {180, 0, 200, 20}},  // stopped at the right and top edges
        {kDragVerticalLine, {75, 300}, {75, 50, 95, 70}},
        {kDragHorizontalLine, {300, 75}, {50, 75, 70, 95}},
        {kDragColumn, {-40, 75}, {0, 50, 20, 70}},
    };
    for (const auto& c : cases) {
        ScreenRecord screen;
        screen.drag.limit = {0, 0, 200, 150};
        screen.drag.tracked = {50, 50, 70, 70};
        ASSERT_EQ(ScreenDragStart(&screen, c.kind, {50, 50}), 0);
        // A second start during a drag is refused and must leave the running drag as it was, which
        // the final rectangle confirms.
        EXPECT_EQ(ScreenDragStart(&screen, c.kind, {50, 50}), -1);
        EXPECT_TRUE(ScreenDragActive(&screen));
        // The step in between shows that moves do not pile up: adding the full offset from the
        // start to the already moved rectangle would give 55 + 10 = 65 in the first case, not 60.
        ScreenDragMove(&screen, {55, 55});
        ScreenDragMove(&screen, c.to);
        ScreenDragEnd(&screen);
        EXPECT_FALSE(ScreenDragActive(&screen));
        // Read after the drag has ended: the tracked rectangle keeps its last place for the caller
        // to use.
        EXPECT_EQ(screen.drag.tracked, c.tracked) << c.kind << " to " << c.to.x << "," << c.to.y;
        ScreenDragMove(&screen, {0, 0});  // no drag: nothing moves
        EXPECT_EQ(screen.drag.tracked, c.tracked);
    }
}
