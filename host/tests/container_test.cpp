/*
 * Drives the container functions end to end: tests create containers in the fixture's directory,
 * change them through object and value handles, close them, then reopen them or compare raw bytes
 * and directory listings. A change counts as stored only once the close has succeeded, because a
 * new file is written beside its path and an update works on a copy. Handles nest, values inside
 * objects inside a container, and a value is reached through the number of its kind. Success flags
 * are read through the low byte, hence the & 0xFF on many calls. The remaining tests cover the
 * services around containers: error targets, memory files, removing and renaming files, and ending
 * the library session.
 */
#include "host/tests/container_fixture.h"

#include "qrlhost/storage.h"

#include "host/container_records.h"
#include "platform/container/container_format.h"
#include "platform/user/message_box.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace {

using merok::testkit::read_bytes;

// Follows one new container from creation to its bytes on disk. CONTAINERNEW takes only write
// mode, and CONTAINEROPEN near the end refuses that same mode, so creating and opening cannot be
// mixed up by a wrong mode argument.
TEST_F(ContainerTest, NewFileBeginsWithTheHeaderAndIsValid) {
    std::string path = file("app.jor");
    EXPECT_EQ(CONTAINERNEW(path.c_str(), kContainerRead), nullptr);
    EXPECT_EQ(CONTAINERNEW(path.c_str(), kContainerUpdate), nullptr);
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CONTAINEROPENMODE(c), kContainerWrite);
    char name[256];
    CONTAINERGETFILENAME(c, name);
    EXPECT_EQ(name, path);
    EXPECT_FALSE(std::filesystem::exists(path));  // written beside, renamed at close
    EXPECT_GT(CONTAINERSIZE(c), 0u);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    auto bytes = read_bytes(path);
    ASSERT_GE(bytes.size(), 8u);
    // The header value is eight bytes. The first two are the magic, 36 12, the third is the
    // version, 3, and the two bytes at offset 4 hold the flags, which are 0 after a normal close.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
              merok::testkit::hex("36 12 03 00 00 00 00 00"));
    EXPECT_TRUE(CONTAINERISVALID(path.c_str()) & 0xFF);
    EXPECT_EQ(listing(), std::vector<std::string>{"app.jor"});
    // The schema's global names, in the order of registration.
    auto trailer =
        cmformat::decode_trailer(std::span(bytes).last(cmformat::kTrailerSize), bytes.size());
    auto toc = cmformat::decode_toc(
        std::span(bytes).subspan(trailer.toc_offset, trailer.toc_length), trailer);
    // The table of contents is decoded directly from the file, with the trailer at the end giving
    // its offset and length. Comparing whole vectors makes the order count too, so registering a
    // name earlier or later fails here just as a missing name does.
    std::vector<std::string> expected;
    for (const char* n :
         {"HeaderProp", "ScreenDataProp", "ScreenNameProp", "ScreenHeaderProp", "ScreenPrintProp",
          "ScreenSourceProp", "ScreenObjectProp", "ScreenDebugProp", "Fixups", "AppDataProp",
          "GlobalModuleNameProp", "GlobalModuleDataProp", "AFID", "AFIDData", "ConnName",
          "ConnData", "BinaryData", "StringData"})
        expected.push_back(std::string("Merok:Quarnell:") + n);
    EXPECT_EQ(toc.names, expected);
    ASSERT_EQ(toc.objects.size(), 1u);  // the header object alone
    ASSERT_EQ(toc.objects[0].values.size(), 1u);
    // The header value has to start at file offset 0. The byte comparison above relies on it, and
    // so do the tests below that patch magic, version or flags directly in the file.
    EXPECT_EQ(toc.objects[0].values[0].segments[0].offset, 0u);
    EXPECT_EQ(CONTAINEROPEN(path.c_str(), kContainerWrite), nullptr);
    // With a null handle the buffer is still written, as an empty string, so the path left in it
    // by the earlier call does not survive.
    CONTAINERGETFILENAME(nullptr, name);
    EXPECT_STREQ(name, "");
}

TEST_F(ContainerTest, HeaderMagicAndVersionDecideWhatOpens) {
    std::string path = file("v.jor");
    build_app(path);
    auto good = read_bytes(path);
    struct Case {
        std::uint8_t b0, b1, version;
        bool valid, opens;
    };
    // Validity and opening are separate questions. A file with the right magic and version 1 is
    // valid yet does not open, while versions 2 and 3 do both. Swapping the magic bytes to 12 36
    // fails both checks even with version 3.
    const Case cases[] = {
        {0x36, 0x12, 3, true, true},   {0x36, 0x12, 2, true, true},   {0x36, 0x12, 1, true, false},
        {0x12, 0x36, 3, false, false}, {0x00, 0x00, 3, false, false},
    };
    // Only the first three bytes differ from a good container, so the outcome can depend on
    // nothing but magic and version. Each round starts again from the unpatched bytes.
    for (const auto& c : cases) {
        auto bytes = good;
        bytes[0] = c.b0;
        bytes[1] = c.b1;
        bytes[2] = c.version;
        merok::testkit::write_file(path, std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(CONTAINERISVALID(path.c_str()) & 0xFF, c.valid ? 1 : 0) << int(c.version);
        ContainerHandle h = CONTAINEROPEN(path.c_str(), kContainerRead);
        EXPECT_EQ(h != nullptr, c.opens) << int(c.version);
        if (h) CONTAINERCLOSE(h, 0);
    }
    EXPECT_FALSE(CONTAINERISVALID(file("missing.jor").c_str()) & 0xFF);
    // One byte is too short to hold even the magic, and the check has to answer false for it just
    // as it does for a missing file.
    merok::testkit::write_file(path, "\x36");
    EXPECT_FALSE(CONTAINERISVALID(path.c_str()) & 0xFF);
}

TEST_F(ContainerTest, ObjectsOfEveryKindAreFoundByTheirNames) {
    std::string path = file("kinds.jor");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ASSERT_NE(c, nullptr);
    ContainerObjectHandle app = CONTAINEROBJECTNEW(c, kObjectAppData, nullptr);
    ContainerObjectHandle screen = CONTAINEROBJECTNEW(c, kObjectScreen, "Main");
    ContainerObjectHandle global = CONTAINEROBJECTNEW(c, kObjectGlobalModule, "Utils");
    ContainerObjectHandle afid = CONTAINEROBJECTNEW(c, kObjectAfid, "AF1");
    ContainerObjectHandle conn = CONTAINEROBJECTNEW(c, kObjectConnection, "Sales");
    ASSERT_TRUE(app && screen && global && afid && conn);
    // Values of every data kind, written interleaved through open handles.
    std::vector<ContainerDataHandle> open;
    // Kind 2 is left out because creating the screen already stored its name under that kind, and
    // a second value of a kind is refused. Kind 8 is left out too, which lets the test open it
    // later and expect null.
    const std::uint8_t kinds[] = {1, 3, 4, 5, 6, 7, 15};
    for (std::uint8_t k : kinds) open.push_back(CONTAINERDATANEW(screen, k, 0));
    // Writing one piece to each value in turn scatters the pieces: k1r0; is followed by k3r0; and
    // only a round later by k1r1;. Reading kind 1 back must still give k1r0;k1r1;k1r2; as one run.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < open.size(); ++i) {
            std::string piece = "k" + std::to_string(kinds[i]) + "r" + std::to_string(round) + ";";
            CONTAINERWRITE(open[i], piece.data(), static_cast<std::uint16_t>(piece.size()));
        }
    for (auto d : open) CONTAINERDATACLOSE(d);
    put(app, 8, "application data");
    put(global, 10, "module code");
    put(afid, 12, "afid data");
    put(conn, 14, "dsn=sales");
    for (auto o : {app, screen, global, afid, conn}) CONTAINEROBJECTCLOSE(o);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);

    c = CONTAINEROPEN(path.c_str(), kContainerRead);
    ASSERT_NE(c, nullptr);
    ContainerObjectHandle s = CONTAINEROBJECTOPEN(c, kObjectScreen, "MAIN");  // screens: case-blind
    ASSERT_NE(s, nullptr);
    for (std::uint8_t k : kinds)
        EXPECT_EQ(get(s, k), "k" + std::to_string(k) + "r0;k" + std::to_string(k) + "r1;k" +
                                 std::to_string(k) + "r2;");
    EXPECT_EQ(get(s, 2), std::string("Main", 5));  // the name with its NUL
    EXPECT_EQ(CONTAINERDATAOPEN(s, 8, 0), nullptr);
    EXPECT_EQ(CONTAINEROBJECTOPEN(c, kObjectConnection, "SALES"), nullptr);  // exact for the others
    struct Find {
        std::uint8_t kind;
        const char* name;
        std::uint8_t data;
        const char* value;
    };
    const Find finds[] = {
        {kObjectAppData, nullptr, 8, "application data"},
        {kObjectGlobalModule, "Utils", 10, "module code"},
        {kObjectAfid, "AF1", 12, "afid data"},
        {kObjectConnection, "Sales", 14, "dsn=sales"},
    };
    for (const auto& f : finds) {
        ContainerObjectHandle o = CONTAINEROBJECTOPEN(c, f.kind, f.name);
        ASSERT_NE(o, nullptr) << int(f.kind);
        EXPECT_EQ(get(o, f.data), f.value);
        CONTAINEROBJECTCLOSE(o);
    }
    ContainerObjectHandle h = CONTAINEROBJECTOPEN(c, kObjectHeader, nullptr);
    // The length of 8 is passed explicitly because the header contains zero bytes; without it the
    // expected string would end after the third byte.
    EXPECT_EQ(get(h, 0), std::string("\x36\x12\x03\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(CONTAINEROBJECTOPEN(c, 9, "x"), nullptr);
    EXPECT_TRUE(CONTAINERDOESOBJECTEXIST(c, kObjectScreen, "main") & 0xFF);
    EXPECT_FALSE(CONTAINERDOESOBJECTEXIST(c, kObjectGlobalModule, "utils") & 0xFF);
    // The application data object does exist, but it was created without a name, so asking for it
    // under the name "x" has to fail.
    EXPECT_FALSE(CONTAINERDOESOBJECTEXIST(c, kObjectAppData, "x") & 0xFF);
    CONTAINERCLOSE(c, 0);
}

// Covers two ways of walking objects and the making of unique names. The screens are created out
// of numeric and alphabetical order on purpose, so a walk that sorted them would be noticed.
TEST_F(ContainerTest, EnumerationKeepsCreationOrderAndUniqueNamesFillGaps) {
    std::string path = file("order.jor");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    for (const char* n : {"screen_3", "Zeta", "screen_1", "Alpha"})
        CONTAINEROBJECTCLOSE(CONTAINEROBJECTNEW(c, kObjectScreen, n));
    CONTAINEROBJECTCLOSE(CONTAINEROBJECTNEW(c, kObjectConnection, "connection_1"));
    std::vector<std::string> names;
    char buf[33];
    // Passing null starts the walk, passing the last object continues it, and a null result ends
    // it. The connection created above has another kind and must not show up among the screens.
    for (CMObject o = CONTAINERENUMOBJECTS(c, nullptr, kObjectScreen, buf); o;
         o = CONTAINERENUMOBJECTS(c, o, kObjectScreen, buf))
        names.push_back(buf);
    EXPECT_EQ(names, (std::vector<std::string>{"screen_3", "Zeta", "screen_1", "Alpha"}));
    names.clear();
    // This walk runs on a cursor handle that is passed back on each call instead of on the object
    // itself. Four names with Alpha last show that it keeps the same creation order.
    for (ContainerObjectHandle cur = CONTAINERENUMSCREENS(c, nullptr, buf); cur;
         cur = CONTAINERENUMSCREENS(c, cur, buf))
        names.push_back(buf);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(names.back(), "Alpha");
    // A cursor is no object handle, and it walks only its own container.
    ContainerObjectHandle cursor = CONTAINERENUMSCREENS(c, nullptr, buf);
    EXPECT_FALSE(CONTAINEROBJECTCLOSE(cursor) & 0xFF);
    EXPECT_EQ(CONTAINERDATAOPEN(cursor, 2, 0), nullptr);
    ContainerHandle other = CONTAINERNEWTEMPFILE();
    // The refused call leaves the cursor with the caller, which is why it is still freed below.
    EXPECT_EQ(CONTAINERENUMSCREENS(other, cursor, buf), nullptr);
    CONTAINERCLOSE(other, 0);
    QLFREE(cursor);
    char unique[32] = "untouched";
    // The lowest free number is taken. screen_1 and screen_3 exist, so the gap gives screen_2;
    // connection_1 exists, so the next is connection_2; there is no global module yet, so
    // numbering starts at global_1.
    CONTAINERGENERATEUNIQUENAME(c, kObjectScreen, unique);
    EXPECT_STREQ(unique, "screen_2");
    CONTAINERGENERATEUNIQUENAME(c, kObjectConnection, unique);
    EXPECT_STREQ(unique, "connection_2");
    CONTAINERGENERATEUNIQUENAME(c, kObjectGlobalModule, unique);
    EXPECT_STREQ(unique, "global_1");
    std::strcpy(unique, "untouched");
    // Application data has no generated names, and the caller's buffer is left as it was, so a
    // caller cannot rely on finding a fresh string there.
    CONTAINERGENERATEUNIQUENAME(c, kObjectAppData, unique);
    EXPECT_STREQ(unique, "untouched");
    CONTAINERCLOSE(c, 0);
}

// New names may have up to 31 characters, both when creating and when renaming, and 32 are
// refused. Stored names are read up to 32 characters and terminated by the reader, so a damaged
// name cannot run past the caller's buffer.
TEST_F(ContainerTest, NamesAreLimitedAndAlwaysTerminated) {
    std::string path = file("names.jor");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    std::string longest(31, 'n');
    EXPECT_EQ(CONTAINEROBJECTNEW(c, kObjectScreen, (longest + "x").c_str()), nullptr);
    ContainerObjectHandle s = CONTAINEROBJECTNEW(c, kObjectScreen, longest.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(CONTAINEROBJECTRENAME(c, longest.c_str(), (longest + "y").c_str(), kObjectScreen) &
                 0xFF);
    EXPECT_FALSE(CONTAINEROBJECTRENAME(c, "nobody", "x", kObjectScreen) & 0xFF);
    // A stored name without its NUL, longer than any reader reads.
    ContainerDataHandle d = CONTAINERDATAOPEN(s, 2, 0);
    // Value 2 holds the object's name: 31 letters and a NUL, 32 bytes. Writing 40 bytes from its
    // start covers that NUL and leaves none in the value.
    std::string unterminated(40, 'q');
    CONTAINERWRITE(d, unterminated.data(), 40);
    CONTAINERDATACLOSE(d);
    char buf[64];
    // Filling the buffer with z makes sure that the terminator after the 32 letters was written by
    // the call and was not already there.
    std::memset(buf, 'z', sizeof buf);
    ASSERT_NE(CONTAINERENUMOBJECTS(c, nullptr, kObjectScreen, buf), nullptr);
    EXPECT_EQ(std::string(buf), std::string(32, 'q'));
    ContainerObjectHandle cursor = CONTAINERENUMSCREENS(c, nullptr, buf);
    EXPECT_EQ(std::string(buf), std::string(32, 'q'));
    QLFREE(cursor);  // a caller stopping early frees the cursor
    EXPECT_TRUE(CONTAINERDOESOBJECTEXIST(c, kObjectScreen, std::string(32, 'q').c_str()) & 0xFF);
    // The old name is matched on its first 32 characters, so 40 letters q find the same object as
    // 32 do. The limit of 31 applies to the new name.
    EXPECT_TRUE(CONTAINEROBJECTRENAME(c, std::string(40, 'q').c_str(), "Short", kObjectScreen) &
                0xFF);
    EXPECT_TRUE(CONTAINERDOESOBJECTEXIST(c, kObjectScreen, "short") & 0xFF);
    CONTAINEROBJECTCLOSE(s);
    CONTAINERCLOSE(c, 0);
}

// Checks values through their whole life: large writes, reads at the end, seeks from each origin,
// and reads and writes mixed on one handle. The last part reopens the file to show that the mixed
// edits were stored and not merely held in memory.
TEST_F(ContainerTest, BufferedValuesReadWriteAndSeek) {
    std::string path = file("values.jor");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectAppData, nullptr);
    std::string big(10000, 'b');
    put(o, 8, big);
    put(o, 15, std::string(32768, 'x'));
    put(o, 1, std::string(40, 'f'));
    CONTAINEROBJECTCLOSE(o);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);

    c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    ASSERT_NE(c, nullptr);
    o = CONTAINEROBJECTOPEN(c, kObjectAppData, nullptr);
    EXPECT_EQ(get(o, 8), big);
    ContainerDataHandle exact = CONTAINERDATAOPEN(o, 15, 0);
    // The buffer is one byte larger than the 32768-byte value.
    EXPECT_EQ(exact->buffer_size, 32769);  // read with a single library call
    CONTAINERDATACLOSE(exact);

    ContainerDataHandle d = CONTAINERDATAOPEN(o, 1, 0);
    char buf[100];
    EXPECT_EQ(CONTAINERREAD(d, buf, 100), 40);
    EXPECT_EQ(CONTAINERREAD(d, buf, 100), 0);
    struct Seek {
        std::int32_t offset;
        std::uint16_t origin;
        std::int32_t result;
    };
    // Origins are 0 for the start, 1 for the current position and 2 for the end, and the value has
    // 40 bytes. The rows depend on their order: -10 from the end gives 30, then 5 onward gives 35,
    // then -35 gives 0, from where -1 falls before the start. Position 40 is allowed, 41 is not,
    // and an unknown origin such as 7 fails.
    const Seek seeks[] = {
        {0, 0, 0},    {40, 0, 40}, {41, 0, -1}, {-1, 0, -1}, {1, 2, -1}, {-41, 2, -1},
        {-10, 2, 30}, {5, 1, 35},  {-35, 1, 0}, {-1, 1, -1}, {0, 7, -1},
    };
    for (const auto& s : seeks)
        EXPECT_EQ(CONTAINERSEEK(d, s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
    // After a read, a write goes where the reader stands.
    ASSERT_EQ(CONTAINERSEEK(d, 0, 0), 0);
    // The read may load more than the ten bytes asked for, but the write must start at 10, where
    // the caller stands. WXYZ therefore replaces bytes 10 to 13 and 26 of the old letters remain
    // behind it.
    ASSERT_EQ(CONTAINERREAD(d, buf, 10), 10);
    CONTAINERWRITE(d, "WXYZ", 4);
    ASSERT_EQ(CONTAINERSEEK(d, 0, 2), 40);
    CONTAINERWRITE(d, "++", 2);  // the end, then a write appends
    ASSERT_EQ(CONTAINERSEEK(d, 0, 0), 0);
    // The 40 bytes kept their length through the overwrite and grew by the two appended ones, so
    // the read stops at 42 although 100 were asked for.
    EXPECT_EQ(CONTAINERREAD(d, buf, 100), 42);
    EXPECT_EQ(std::string(buf, 42), std::string(10, 'f') + "WXYZ" + std::string(26, 'f') + "++");
    // Within the loaded piece a relative seek only moves in the buffer.
    ASSERT_EQ(CONTAINERSEEK(d, -32, 1), 10);
    EXPECT_EQ(CONTAINERREAD(d, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "WXYZ");
    CONTAINERDATACLOSE(d);

    EXPECT_EQ(CONTAINERDATANEW(o, 8, 0), nullptr);  // a second value of the kind is refused
    EXPECT_EQ(CONTAINERWRITE(nullptr, buf, 1), -1);
    EXPECT_EQ(CONTAINERREAD(nullptr, buf, 1), -1);
    CONTAINEROBJECTCLOSE(o);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    c = CONTAINEROPEN(path.c_str(), kContainerRead);
    o = CONTAINEROBJECTOPEN(c, kObjectAppData, nullptr);
    EXPECT_EQ(get(o, 1), std::string(10, 'f') + "WXYZ" + std::string(26, 'f') + "++");
    CONTAINERCLOSE(c, 0);
}

// A string is stored as a two-byte count, low byte first, followed by its characters without a
// NUL. The reader has to cope with a count larger than what is left and with no count at all.
TEST_F(ContainerTest, LengthPrefixedStrings) {
    std::string path = file("strings.jor");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectAppData, nullptr);
    ContainerDataHandle d = CONTAINERDATANEW(o, 8, 0);
    CONTAINERWRITESTRING(d, "hello");
    CONTAINERWRITESTRING(d, "");
    CONTAINERWRITESTRING(d, std::string(65535, 'L').c_str());  // too long: not written
    // The literal is split in two because a, b and c are hex digits: written together, they would
    // be taken as part of the \x00 escape.
    CONTAINERWRITE(d,
                   "\x64\x00"
                   "abc",
                   5);  // a count of 100 with 3 bytes behind it
    CONTAINERDATACLOSE(d);
    d = CONTAINERDATAOPEN(o, 8, 0);
    // "hello" takes 2 + 5 bytes, the empty string 2, and the raw write 5, which makes 14. Any
    // trace of the string of 65535 characters, even its count alone, would change the sum.
    EXPECT_EQ(d->size, 7u + 2u + 5u);
    // The same pointer is handed to each read and released once at the end with UtilStringFree.
    char* s = nullptr;
    CONTAINERREADSTRING(d, &s);
    EXPECT_STREQ(s, "hello");
    CONTAINERREADSTRING(d, &s);
    EXPECT_STREQ(s, "");
    // A relative seek by 0 moves nothing and reports the position: 7 bytes for "hello" and 2 for
    // the empty string.
    EXPECT_EQ(CONTAINERSEEK(d, 0, 1), 9);  // the empty string took its two bytes
    CONTAINERREADSTRING(d, &s);
    EXPECT_STREQ(s, "abc");  // the NUL right after the bytes there were
    CONTAINERREADSTRING(d, &s);
    EXPECT_STREQ(s, "");  // nothing left for a count
    UtilStringFree(&s);
    CONTAINERDATACLOSE(d);
    CONTAINEROBJECTCLOSE(o);
    CONTAINERCLOSE(c, 0);
}

// What a close in UPDATE mode does to the file, by what was done to it.
TEST_F(ContainerTest, UpdateCommitsEveryKindOfChange) {
    std::string path = file("upd.jor");
    // One way of working on an open container and what its close must leave. The work function
    // gets the container in update mode, discard is passed on to the close, and changes tells
    // whether the file's bytes must differ afterwards.
    struct Case {
        const char* what;
        void (*work)(ContainerHandle);
        std::uint8_t discard;
        bool changes;
        const char* main_data;  // the Main screen's value afterwards, null when it is gone
    };
    const Case cases[] = {
        {"nothing", [](ContainerHandle) {}, 0, false, "data of Main"},
        {"rewrite a value",
         [](ContainerHandle c) {
             ContainerObjectHandle s = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
             ContainerDataHandle d = CONTAINERDATAOPEN(s, 1, 0);
             CONTAINERWRITE(d, "DATA", 4);
             CONTAINERDATACLOSE(d);
             CONTAINEROBJECTCLOSE(s);
         },
         0, true, "DATA of Main"},
        {"value left open",
         [](ContainerHandle c) {
             // The close of the container has to store what is pending in handles still open;
             // otherwise these four bytes would be lost without an error.
             ContainerObjectHandle s = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
             ContainerDataHandle d = CONTAINERDATAOPEN(s, 1, 0);
             CONTAINERWRITE(d, "OPEN", 4);  // neither value nor object closed
         },
         0, true, "OPEN of Main"},
        {"rename",
         [](ContainerHandle c) { CONTAINEROBJECTRENAME(c, "Orders", "Sales", kObjectScreen); }, 0,
         true, "data of Main"},
        {"add an object",
         [](ContainerHandle c) {
             CONTAINEROBJECTCLOSE(CONTAINEROBJECTNEW(c, kObjectScreen, "New"));
         },
         0, true, "data of Main"},
        {"delete an object",
         [](ContainerHandle c) {
             CONTAINEROBJECTDELETE(CONTAINEROBJECTOPEN(c, kObjectScreen, "Main"));
         },
         0, true, nullptr},
        {"delete a value",
         [](ContainerHandle c) {
             ContainerObjectHandle s = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
             CONTAINERDATADELETE(CONTAINERDATAOPEN(s, 1, 0));
             CONTAINEROBJECTCLOSE(s);
         },
         0, true, "<none>"},
        {"discard",
         [](ContainerHandle c) {
             CONTAINEROBJECTDELETE(CONTAINEROBJECTOPEN(c, kObjectScreen, "Main"));
         },
         1, false, "data of Main"},
    };
    for (const auto& k : cases) {
        // Each case starts from a freshly built file, so a deletion or rename in one cannot
        // influence the next.
        std::filesystem::remove(path);
        build_app(path);
        auto before = read_bytes(path);
        ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
        ASSERT_NE(c, nullptr) << k.what;
        EXPECT_EQ(listing().size(), 2u) << k.what;  // the file and its working copy
        k.work(c);
        ASSERT_TRUE(CONTAINERCLOSE(c, k.discard) & 0xFF) << k.what;
        EXPECT_EQ(listing(), std::vector<std::string>{"upd.jor"}) << k.what;
        // An untouched or discarded update must leave the file identical byte for byte, not merely
        // equal in content.
        EXPECT_EQ(read_bytes(path) != before, k.changes) << k.what;
        c = CONTAINEROPEN(path.c_str(), kContainerRead);
        ASSERT_NE(c, nullptr) << k.what;
        ContainerObjectHandle s = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
        EXPECT_EQ(s ? get(s, 1) : std::string("gone"), k.main_data ? k.main_data : "gone")
            << k.what;
        ContainerObjectHandle h = CONTAINEROBJECTOPEN(c, kObjectHeader, nullptr);
        EXPECT_EQ(get(h, 0).substr(4, 2), std::string("\0\0", 2))
            << k.what;  // flags 0 after a normal close
        CONTAINERCLOSE(c, 0);
    }
}

// The stored flags tell how the file was last closed; the temporary-file flag belongs to an open
// container alone, so a file that carries it in its header still commits an update.
TEST_F(ContainerTest, AStoredTemporaryFlagDoesNotDiscardAnUpdate) {
    std::string path = file("flags.jor");
    build_app(path);
    auto bytes = read_bytes(path);
    // Patching the file from outside is the way to get this flag into a stored header, since a
    // normal close writes flags of 0.
    bytes[merok::host::kHeaderFlags] = kTempFile;  // the header value is the file's first data
    merok::testkit::write_file(path, std::string(bytes.begin(), bytes.end()));
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    ASSERT_NE(c, nullptr);
    CONTAINEROBJECTCLOSE(CONTAINEROBJECTNEW(c, kObjectScreen, "New"));
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    EXPECT_EQ(listing(), std::vector<std::string>{"flags.jor"});
    c = CONTAINEROPEN(path.c_str(), kContainerRead);
    ASSERT_NE(c, nullptr);
    // If the stored flag were taken over into the open container, the close would treat it as a
    // temporary one and the new screen would not be found here.
    EXPECT_TRUE(CONTAINERDOESOBJECTEXIST(c, kObjectScreen, "New") & 0xFF);
    CONTAINERCLOSE(c, 0);
}

TEST_F(ContainerTest, DeletionsAreCompactedAway) {
    std::string path = file("compact.jor");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ContainerObjectHandle big = CONTAINEROBJECTNEW(c, kObjectScreen, "Big");
    put(big, 1, std::string(50000, 'B'));
    // Deleting takes the object handle with it, so unlike the small screen this one is not closed
    // afterwards.
    CONTAINEROBJECTDELETE(big);
    ContainerObjectHandle small = CONTAINEROBJECTNEW(c, kObjectScreen, "Small");
    put(small, 1, "s");
    CONTAINEROBJECTCLOSE(small);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    // The deleted value alone had 50000 bytes, so a smaller file proves that its space was given
    // back and not just marked unused.
    EXPECT_LT(std::filesystem::file_size(path), 50000u);
    EXPECT_EQ(listing(), std::vector<std::string>{"compact.jor"});
    c = CONTAINEROPEN(path.c_str(), kContainerRead);
    EXPECT_FALSE(CONTAINERDOESOBJECTEXIST(c, kObjectScreen, "Big") & 0xFF);
    EXPECT_EQ(get(CONTAINEROBJECTOPEN(c, kObjectScreen, "Small"), 1), "s");
    CONTAINERCLOSE(c, 0);
}

// Runs close, close with discard, and abort against the modes. Giving up a new container leaves no
// file at all, giving up an update leaves the original bytes, and for a reader discard makes no
// difference.
TEST_F(ContainerTest, CloseAndAbortOfEachMode) {
    std::string path = file("modes.jor");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    EXPECT_TRUE(CONTAINERCLOSE(c, 1) & 0xFF);  // a new file given up leaves nothing
    EXPECT_TRUE(listing().empty());
    c = CONTAINERNEW(path.c_str(), kContainerWrite);
    EXPECT_TRUE(CONTAINERABORT(c) & 0xFF);
    EXPECT_TRUE(listing().empty());
    build_app(path);
    auto before = read_bytes(path);
    c = CONTAINEROPEN(path.c_str(), kContainerRead);
    EXPECT_EQ(CONTAINEROBJECTNEW(c, kObjectScreen, "x"),
              nullptr);                        // read only: the library refuses
    EXPECT_TRUE(CONTAINERCLOSE(c, 1) & 0xFF);  // discard means nothing here
    c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    CONTAINEROBJECTCLOSE(CONTAINEROBJECTNEW(c, kObjectScreen, "x"));
    EXPECT_TRUE(CONTAINERABORT(c) & 0xFF);
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(listing(), std::vector<std::string>{"modes.jor"});
    EXPECT_FALSE(CONTAINERCLOSE(nullptr, 0) & 0xFF);
    EXPECT_FALSE(CONTAINERABORT(nullptr) & 0xFF);

    // A temporary container has its file on disk from the start, unlike a new one, whose path
    // stays empty until the close. It is removed even though the close does not ask for discard.
    ContainerHandle t = CONTAINERNEWTEMPFILE();
    ASSERT_NE(t, nullptr);
    char name[512];
    CONTAINERGETFILENAME(t, name);
    EXPECT_NE(std::string(name).find("cbt"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_TRUE(CONTAINERCLOSE(t, 0) & 0xFF);  // a temporary container goes at close
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(ContainerTest, SaveAsKeepsTheSourceAndItsFlags) {
    std::string path = file("src.jor"), copy = file("copy.jor");
    build_app(path);
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    CONTAINEROBJECTCLOSE(CONTAINEROBJECTNEW(c, kObjectScreen, "Added"));
    // The save takes the source as it stands in memory, including the screen added a moment ago
    // and not yet committed. Both files are checked for it below.
    ContainerHandle s = CONTAINERSAVE(c, copy.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CONTAINEROPENMODE(s), kContainerWrite);
    ASSERT_TRUE(CONTAINERCLOSE(s, 0) & 0xFF);
    // The source still knows it was changed: its close commits the added screen.
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    for (const std::string& p : {path, copy}) {
        ContainerHandle r = CONTAINEROPEN(p.c_str(), kContainerRead);
        ASSERT_NE(r, nullptr) << p;
        EXPECT_TRUE(CONTAINERDOESOBJECTEXIST(r, kObjectScreen, "Added") & 0xFF) << p;
        EXPECT_EQ(get(CONTAINEROBJECTOPEN(r, kObjectConnection, "Sales"), 14), "dsn=sales") << p;
        CONTAINERCLOSE(r, 0);
    }

    // Saving onto the path of the open source: the source is read whole, then replaced.
    ContainerHandle r = CONTAINEROPEN(path.c_str(), kContainerRead);
    ContainerHandle same = CONTAINERSAVE(r, path.c_str());
    ASSERT_NE(same, nullptr);
    // The reader must still work while a second container for the same path is open, since the
    // path is only replaced when that one closes.
    EXPECT_EQ(get(CONTAINEROBJECTOPEN(r, kObjectScreen, "Main"), 1), "data of Main");
    ContainerObjectHandle n = CONTAINEROBJECTNEW(same, kObjectScreen, "Third");
    CONTAINEROBJECTCLOSE(n);
    ASSERT_TRUE(CONTAINERCLOSE(same, 0) & 0xFF);
    CONTAINERCLOSE(r, 0);
    r = CONTAINEROPEN(path.c_str(), kContainerRead);
    EXPECT_TRUE(CONTAINERDOESOBJECTEXIST(r, kObjectScreen, "Third") & 0xFF);
    EXPECT_EQ(get(CONTAINEROBJECTOPEN(r, kObjectScreen, "Orders"), 1), "data of Orders");
    CONTAINERCLOSE(r, 0);
}

// Copying works from a read-only source into a container being written. A null name keeps the
// source's name, a name of 32 characters is refused just as on creation, and the copies outlive
// the source, which is closed first.
TEST_F(ContainerTest, ObjectsCopyBetweenContainersUnderANewName) {
    std::string path = file("a.jor"), other = file("b.jor");
    build_app(path);
    ContainerHandle a = CONTAINEROPEN(path.c_str(), kContainerRead);
    ContainerHandle b = CONTAINERNEW(other.c_str(), kContainerWrite);
    ContainerObjectHandle main = CONTAINEROBJECTOPEN(a, kObjectScreen, "Main");
    EXPECT_TRUE(CONTAINEROBJECTCOPY(main, b, "Copied") & 0xFF);
    EXPECT_TRUE(CONTAINEROBJECTCOPY(main, b, nullptr) & 0xFF);
    EXPECT_FALSE(CONTAINEROBJECTCOPY(main, b, std::string(32, 'c').c_str()) & 0xFF);
    EXPECT_FALSE(CONTAINEROBJECTCOPY(nullptr, b, "x") & 0xFF);
    EXPECT_EQ(CONTAINERGETCNTRFROMOBJECT(main), a);
    EXPECT_NE(CONTAINERGETOBJECTFROMCNOBJECT(main), nullptr);
    CONTAINERCLOSE(a, 0);
    ASSERT_TRUE(CONTAINERCLOSE(b, 0) & 0xFF);
    b = CONTAINEROPEN(other.c_str(), kContainerRead);
    EXPECT_EQ(get(CONTAINEROBJECTOPEN(b, kObjectScreen, "Copied"), 1), "data of Main");
    EXPECT_EQ(get(CONTAINEROBJECTOPEN(b, kObjectScreen, "Main"), 1), "data of Main");
    CONTAINERCLOSE(b, 0);
}

TEST_F(ContainerTest, ErrorsInsideValueOperationsReachTheCallersTarget) {
    std::string path = file("err.jor");
    build_app(path);
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
    BentoErrTarget mine{};
    mine.step = "caller";
    // Setting a target returns the one before it, which has to be kept so that it can be put back.
    BentoErrTarget* previous = CONTAINERSETERRJMP(&mine);
    EXPECT_EQ(CONTAINERGETERRJMP(), &mine);
    ContainerObjectHandle s = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
    EXPECT_EQ(CONTAINERDATANEW(s, 3, 0), nullptr);  // a read-only container refuses new values
    EXPECT_TRUE(mine.raised);
    EXPECT_EQ(mine.code, kCMErrReadOnly);
    // The error is recorded in the caller's own target with its code, while the step the caller
    // set stays as it was.
    EXPECT_STREQ(mine.step, "caller");
    // The target is a local variable, so it must be taken out before the test returns; otherwise a
    // later error would be written to a dead stack frame.
    CONTAINERSETERRJMP(previous);
    CONTAINERCLOSE(c, 0);
}

TEST_F(ContainerTest, DamagedFilesDoNotOpenAndLeaveNothingBehind) {
    std::string path = file("bad.jor");
    build_app(path);
    auto good = read_bytes(path);
    // The trailer is found by counting back from the end of the file, so a single missing byte
    // already shifts it. The other cuts remove ten bytes and half of the file.
    for (std::size_t cut : {std::size_t{1}, std::size_t{10}, good.size() / 2}) {
        merok::testkit::write_file(
            path, std::string(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut)));
        EXPECT_EQ(CONTAINEROPEN(path.c_str(), kContainerUpdate), nullptr) << cut;
        // Opening for update makes a working copy beside the file, and a failed open has to remove
        // it again.
        EXPECT_EQ(listing(), std::vector<std::string>{"bad.jor"}) << cut;
    }
}

TEST_F(ContainerTest, FileRemovalAndRenaming) {
    std::vector<std::string> shown;
    // The provider answers in place of a real message box and records caption and text, so the
    // test can count messages as well as compare them.
    merok::user::SetMessageBoxProvider(
        [&](std::uint16_t, std::string_view text, std::string_view caption, std::uint16_t) {
            shown.push_back(std::string(caption) + "|" + std::string(text));
            return merok::user::IDOK;
        });
    std::string a = file("a.txt"), b = file("b.txt");
    merok::testkit::write_file(a, "x");
    // Removing a file that is not there counts as success and shows no message, as the empty list
    // below confirms.
    EXPECT_EQ(QLREMOVEFILE(file("missing.txt").c_str()), 0);
    EXPECT_EQ(QLRENAMEFILE(a.c_str(), b.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(b));
    EXPECT_EQ(QLREMOVEFILE(b.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_TRUE(shown.empty());
    // This path has 131 characters and is refused as an invalid argument, not reported as a
    // missing file.
    std::string long_path = "/" + std::string(130, 'p');
    EXPECT_EQ(QLREMOVEFILE(long_path.c_str()), -1);
    EXPECT_EQ(QLRENAMEFILE(a.c_str(), b.c_str()), -1);  // a is gone
    ASSERT_EQ(shown.size(), 2u);
    // The two messages are built differently: removal puts two spaces after the colon and names
    // one path, renaming puts one space and names both.
    EXPECT_EQ(shown[0], "Dravi Jor|" + std::string(std::strerror(EINVAL)) + ":  " + long_path);
    EXPECT_EQ(shown[1], "Dravi Jor|" + std::string(std::strerror(ENOENT)) + ": " + a + " " + b);
    // The provider holds a reference to the local list, so it must be withdrawn before the test
    // ends.
    merok::user::SetMessageBoxProvider(nullptr);
}

TEST_F(ContainerTest, TermEndsTheSessionAndInitStartsAgain) {
    std::string path = file("term.jor");
    build_app(path);
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
    ASSERT_NE(c, nullptr);
    CMSession before = CONTAINERGETSESSIONDATA();
    // The session ends with a container still open. The old handle is not used again; the variable
    // gets a new container once the library has been started anew.
    CONTAINERTERM();
    EXPECT_EQ(CONTAINERGETSESSIONDATA(), nullptr);
    EXPECT_EQ(CONTAINEROPEN(path.c_str(), kContainerRead), nullptr);  // no library, no containers
    ASSERT_TRUE(CONTAINERINIT() & 0xFF);
    EXPECT_NE(CONTAINERGETSESSIONDATA(), nullptr);
    (void)before;
    c = CONTAINEROPEN(path.c_str(), kContainerRead);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
}

TEST_F(ContainerTest, CommittedFilesKeepTheirPermissionsAndFollowTheirPath) {
    namespace fs = std::filesystem;
    std::string path = file("perm.jor"), moved = file("moved.jor");
    // The mask belongs to the whole process, so it is fixed at 022 for a predictable result and
    // put back right after the file is built. With 022, reading by group and others stays
    // permitted.
    mode_t mask = ::umask(022);
    build_app(path);
    ::umask(mask);
    // A new file gets the usual permissions, not those of the private working file.
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_read, fs::perms::none);
    EXPECT_NE(fs::status(path).permissions() & (fs::perms::group_read | fs::perms::others_read),
              fs::perms::none);
    // The update replaces the file, so without carrying these permissions over the committed file
    // would come out with different ones. Comparing for equality also catches a permission that
    // was added.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
    CONTAINEROBJECTCLOSE(CONTAINEROBJECTNEW(c, kObjectScreen, "More"));
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    c = CONTAINERNEW(file("first.jor").c_str(), kContainerWrite);
    // The new name is set before the close, and the close renames the working file to whatever
    // path the container then has. The first path is never created.
    EXPECT_EQ(CONTAINERSETFILENAME(c, moved.c_str()), 0);
    char name[256];
    CONTAINERGETFILENAME(c, name);
    EXPECT_EQ(name, moved);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    EXPECT_TRUE(CONTAINERISVALID(moved.c_str()) & 0xFF);
    EXPECT_FALSE(fs::exists(file("first.jor")));
}

TEST_F(ContainerTest, HandlesDieWithTheirHeapAtShutDown) {
    std::string path = file("late.jor");
    build_app(path);
    ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
    ContainerObjectHandle o = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
    ASSERT_NE(o, nullptr);
    // This frees the records behind c and o while both handles are still held. The calls after it
    // must recognise the dead handles and answer with 0, false or failure.
    QLDESTROYALLHEAPS();
    EXPECT_EQ(CONTAINEROPENMODE(c), 0);  // refused without reading the freed record
    EXPECT_FALSE(CONTAINEROBJECTCLOSE(o) & 0xFF);
    EXPECT_FALSE(CONTAINERCLOSE(c, 0) & 0xFF);
    EXPECT_EQ(QLMFCREAT("__late", 0, 0), kMfFailed);  // memory files need QLMFINIT again
}

// Sends 40000 bytes from a memory file into a container value and back into a second memory file,
// checking the count each way.
TEST_F(ContainerTest, MemoryFilesCopyToAndFromValues) {
    ASSERT_EQ(QLMFINIT(), 0);
    std::string path = file("mf.jor");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectAppData, nullptr);
    MemoryFile* m = QLMFCREAT("__pic", 0, 0);
    std::string data(40000, 'm');
    // Marking the last byte makes a copy that loses or shifts its tail visible, which 40000 equal
    // letters would not.
    data[39999] = 'E';
    ASSERT_EQ(QLMFWRITE(m, data.data(), 30000), 30000);
    ASSERT_EQ(QLMFWRITE(m, data.data() + 30000, 10000), 10000);
    // The writes left the position at the end, so the file is rewound before it is copied. With a
    // count of -1 the copy takes everything, as the result of 40000 shows.
    QLMFSEEK(m, 0, 0);
    ContainerDataHandle d = CONTAINERDATANEW(o, 8, 0);
    EXPECT_EQ(QLMFTOCONTAINER(m, d, -1), 40000);
    CONTAINERDATACLOSE(d);
    QLMFCLOSE(m);
    // The first memory file is gone before the value is read, so the second can only be filled
    // from the container.
    QLMFDELETE("__pic");
    d = CONTAINERDATAOPEN(o, 8, 0);
    MemoryFile* back = QLMFCREAT("__back", 0, 0);
    EXPECT_EQ(QLMFFROMCONTAINER(back, d, -1), 40000);
    std::uint32_t size = 0;
    QLMFGETSIZE(back, &size);
    EXPECT_EQ(size, 40000u);
    // One back from the end is byte 39999, the marked one.
    QLMFSEEK(back, -1, 2);
    char last = 0;
    QLMFREAD(back, &last, 1);
    EXPECT_EQ(last, 'E');
    CONTAINERDATACLOSE(d);
    CONTAINEROBJECTCLOSE(o);
    // Closing with discard gives up the new container, as the value has already been checked
    // through the open handles.
    CONTAINERCLOSE(c, 1);
}

}  // namespace
