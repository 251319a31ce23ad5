// The connection registry: flags as text, names and tags, storage in the application file
// without passwords, copies, levels established on SQLite with a Directory level, and the ID
// and password dialog answered on the desktop against a private PostgreSQL server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dataobject/connection_registry.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/container.h"
#include "testkit/desktop.h"
#include "testkit/pg_server.h"
#include "testkit/recording_host.h"
#include "testkit/testkit.h"
#include "zsi.h"

namespace merok::grid {
namespace {

// The text is the binary number read backwards without zeros after the last 1: 6 is 110 in binary
// and becomes 011, and 0 becomes an empty text. In the last check the only 1 within the first 16
// characters stands at index 2, which gives 4.
TEST(ConnectionFlagsTest, DigitsLowestBitFirstEndingAtTheHighestSetBit) {
    const struct {
        std::uint16_t value;
        const char* text;
    } cases[] = {{0, ""}, {1, "1"}, {2, "01"}, {6, "011"}, {0x8000, "0000000000000001"},
                 {0xFFFF, "1111111111111111"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FlagsText(c.value), c.text) << c.value;
        EXPECT_EQ(FlagsValue(c.text), c.value) << c.text;
    }
    // Only the first 16 characters count, and only the digit 1 sets a bit.
    EXPECT_EQ(FlagsValue("0x1" "0000000000000" "11"), 4);
}

// The reader accepts a value as a whole or not at all. Each damaged form starts from a good one
// and changes one thing, so a refusal can be traced to that change.
TEST(ConnectionValueTest, OnlyAWholeFourBySixValueOfVersionOneIsRead) {
    std::vector<std::string> cells(24, "x");
    const auto bytes = ConnectionValue(cells, 4, 6);
    // Ten bytes of header, then three bytes for each one-letter cell: 10 + 72 = 82.
    EXPECT_EQ(bytes.size(), 10u + 24 * 3);
    EXPECT_EQ(ReadConnectionValue(bytes), cells);
    auto cut = bytes;
    cut.pop_back();
    EXPECT_FALSE(ReadConnectionValue(cut));
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(ReadConnectionValue(longer));
    // This value is well formed, but has 5 rows and 5 columns, so it is the shape alone that is
    // refused.
    EXPECT_FALSE(ReadConnectionValue(ConnectionValue(std::vector<std::string>(25, ""), 5, 5)));
    auto version = bytes;
    // The version is stored low byte first, so changing the first byte turns 1 into 2.
    version[0] = 2;
    EXPECT_FALSE(ReadConnectionValue(version));
}

// Fixture with a session, one registry and two ways to reach it: locator 1 goes through the
// current application record and locator 0 through the design screen. The design screen is
// prepared here but not set, so tests that use locator 0 must call UtilSetDesignScreen first.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ZSIOPEN("Test host", "", testkit::RecordingHost::proc(), &session_), 0);
        host_.attach(session_);
        ASSERT_EQ(DBREGINIT(&registry_, 0), 0);
        app_.connections = registry_;
        design_.application = &app_;
        UtilSetCurrentApplicationRecord(&app_);
        // Boxes are recorded and answered with OK, so no test waits for a user. The function
        // captures this fixture, so TearDown has to take it out again.
        user::SetMessageBoxProvider([this](std::uint16_t, std::string_view text,
                                           std::string_view caption, std::uint16_t) {
            boxes_.push_back(std::string(caption) + ": " + std::string(text));
            return user::IDOK;
        });
    }
    // The global pointers to members of the fixture are cleared first, then the registry is ended
    // while its session is still open. TearDown also runs when SetUp stopped early, hence the
    // check for a registry that was never made.
    void TearDown() override {
        UtilSetDesignScreen(nullptr);
        UtilSetCurrentApplicationRecord(nullptr);
        user::SetMessageBoxProvider({});
        if (registry_) {
            EXPECT_EQ(DBREGTERM(&registry_), 0);
        }
        ZSICLOSE(session_);
    }
    ScriptStringValue Out() { return ScriptStringValue{nullptr, 0, session_, 0}; }
    // The text is copied before the value is cleared, and its stored length is used. Since the
    // value is cleared, it is taken once and made anew with Out before the next use.
    std::string Take(ScriptStringValue& v) {
        std::string text(v.text ? v.text : "", v.length);
        LangClearValue(&v);
        return text;
    }
    // Besides answering a name this adds a connection to the registry, so the number of calls
    // decides the names and entries that follow.
    std::string TempName() {
        ScriptStringValue v = Out();
        EXPECT_EQ(DBREGMAKETEMPCONN(1, &v), 0);
        return Take(v);
    }
    // A name that is not found is reported without ending the test and gives null, so callers that
    // go on to use the entry depend on the name being there.
    ConnectionEntry* Entry(const std::string& name, ConnectionRegistry* r = nullptr) {
        ConnectionEntry* e = nullptr;
        EXPECT_EQ(FindConnection(r ? r : registry_, name.c_str(), &e), 0);
        return e;
    }
    // Fills the three levels in order, with no ID, password or flags, which also replaces what the
    // levels held before. Level n is kept in row n + 1 of the definition, since row 1 describes
    // the connection itself. A failed ASSERT leaves just this helper and the calling test goes on.
    void Define(const std::string& name, const char* model, const char* server,
                const char* server_kind, const char* database, const char* database_kind) {
        ASSERT_EQ(DBREGSETNUMLEVELS(1, name.c_str(), 3), 0);
        ASSERT_EQ(DBREGSETLEVEL(1, name.c_str(), 1, "Model", model, "", "", 0), 0);
        ASSERT_EQ(DBREGSETLEVEL(1, name.c_str(), 2, server_kind, server, "", "", 0), 0);
        ASSERT_EQ(DBREGSETLEVEL(1, name.c_str(), 3, database_kind, database, "", "", 0), 0);
    }

    testkit::RecordingHost host_;
    ZSISESSION session_{};
    ConnectionRegistry* registry_ = nullptr;
    ApplicationRecord app_;
    ScreenRecord design_;
    std::vector<std::string> boxes_;
};

// Names are compared without regard to case: orders finds Orders, and CONNECTION2 clashes with
// connection2. A refused rename answers 0 like a successful one, so the status alone does not tell
// a caller which of them happened.
TEST_F(RegistryTest, NamesAreGeneratedRegisteredAndWalked) {
    EXPECT_EQ(TempName(), "connection1");
    EXPECT_EQ(TempName(), "connection2");
    EXPECT_EQ(DBREGREGISTER(1, "connection1", "Orders"), 0);
    // A new name that another connection has changes nothing.
    EXPECT_EQ(DBREGREGISTER(1, "Orders", "CONNECTION2"), 0);
    ConnectionEntry* orders = Entry("orders");
    EXPECT_EQ(orders->keep, 1);
    EXPECT_EQ(orders->registered, 0);  // registered while the application runs
    // The number goes on to 3 although the rename has freed connection1.
    EXPECT_EQ(TempName(), "connection3");

    std::vector<std::string> walked;
    ScriptStringValue v = Out();
    std::string name;
    // An empty name asks for the first connection, each name for the one after it, and an empty
    // answer ends the walk.
    do {
        ASSERT_EQ(DBREGNEXTCONNNAME(1, name.c_str(), &v), 0);
        name = Take(v);
        if (!name.empty()) walked.push_back(name);
        v = Out();
    } while (!name.empty());
    EXPECT_EQ(walked, (std::vector<std::string>{"Orders", "connection2", "connection3"}));
    EXPECT_EQ(DBREGNEXTCONNNAME(1, "", nullptr), -1);

    EXPECT_EQ(DBREGUNREGISTER(1, "connection2"), 0);
    // A second removal answers that the name is not found, while an empty name has a status of its
    // own and is not looked up as a missing one.
    EXPECT_EQ(DBREGUNREGISTER(1, "connection2"), kRegNotFound);
    EXPECT_EQ(DBREGUNREGISTER(1, ""), kRegEmptyName);
}

TEST_F(RegistryTest, LocatorsAndTagsAreChecked) {
    const std::string name = TempName();
    std::uint16_t count = 9;
    EXPECT_EQ(DBREGGETNUMLEVELS(2, name.c_str(), &count), kRegBadLocator);
    // Locator 0 needs a design screen. Without one the call shows a message box as well as
    // answering a status, and leaves setting the screen to the caller.
    EXPECT_EQ(DBREGGETNUMLEVELS(0, name.c_str(), &count), kRegNoDesignScreen);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].substr(0, 29), "*** No author mode screen ***");
    UtilSetDesignScreen(&design_);
    EXPECT_EQ(DBREGGETNUMLEVELS(0, name.c_str(), &count), 0);
    EXPECT_EQ(count, 0);
    // A connection has at most three levels, so a count of 4 is refused.
    EXPECT_EQ(DBREGSETNUMLEVELS(1, name.c_str(), 4), kRegLevelRange);

    // The registry is recognised by marks in its memory, and one wrong character is enough to have
    // it refused. It is put back at once, because later calls and TearDown use the same registry.
    registry_->tag_end[0] = 'x';
    EXPECT_EQ(DBREGGETNUMLEVELS(1, name.c_str(), &count), kRegBadRegistry);
    registry_->tag_end[0] = 'Q';
    ConnectionEntry* e = Entry(name);
    // A damaged mark in an entry is answered differently from one in the registry: the entry is
    // treated as if it were not there.
    e->tag[1] = 'x';
    EXPECT_EQ(DBREGGETNUMLEVELS(1, name.c_str(), &count), kRegNotFound);
    e->tag[1] = 'l';
    ConnectionRegistry* none = nullptr;
    EXPECT_EQ(DBREGTERM(&none), kRegBadRegistry);
}

TEST_F(RegistryTest, LevelsFlagsAndCharacterSetAreKeptAndThePasswordIsNeverAnswered) {
    const std::string name = TempName();
    // A level needs both a kind and a value, each with its own status, and its number may not
    // exceed three.
    EXPECT_EQ(DBREGSETLEVEL(1, name.c_str(), 2, "", "host", "", "", 0), kRegKindMissing);
    EXPECT_EQ(DBREGSETLEVEL(1, name.c_str(), 2, "Server", "", "", "", 0), kRegValueMissing);
    EXPECT_EQ(DBREGSETLEVEL(1, name.c_str(), 4, "Server", "host", "", "", 0), kRegLevelRange);
    ASSERT_EQ(DBREGSETLEVEL(1, name.c_str(), 2, "Server", "host", "ann", "secret", 6), 0);
    // The flags of the connection go to row 1 and those of level 2 to row 3, both in column 6 as
    // text with the lowest bit first: 5 is 101 and 6 is 011.
    ASSERT_EQ(DBREGSETFLAGS(1, name.c_str(), 5), 0);
    ASSERT_EQ(DBREGSETCHARSET(1, name.c_str(), "UTF8"), 0);
    std::string text;
    MatrixText(Entry(name)->definition, 3, 6, text);
    EXPECT_EQ(text, "011");
    MatrixText(Entry(name)->definition, 1, 6, text);
    EXPECT_EQ(text, "101");

    ScriptStringValue kind = Out(), value = Out(), id = Out(), password = Out();
    std::uint16_t flags = 0;
    ASSERT_EQ(DBREGGETLEVEL(1, name.c_str(), 2, &kind, &value, &id, &password, &flags), 0);
    EXPECT_EQ(Take(kind), "Server");
    EXPECT_EQ(Take(value), "host");
    EXPECT_EQ(Take(id), "ann");
    // The password set above is answered as an empty text, while the call succeeds and the other
    // values come back unchanged.
    EXPECT_EQ(Take(password), "");
    EXPECT_EQ(flags, 6);
    ScriptStringValue charset = Out();
    ASSERT_EQ(DBREGGETCHARSET(1, name.c_str(), &charset), 0);
    EXPECT_EQ(Take(charset), "UTF8");
    ASSERT_EQ(DBREGGETFLAGS(1, name.c_str(), &flags), 0);
    EXPECT_EQ(flags, 5);
}

TEST_F(RegistryTest, SavedConnectionsCarryNoPasswordAndLoadBack) {
    // The truth value is in the low byte of the answer, so the other bits are masked off before
    // the test. CONTAINERCLOSE is read the same way below.
    ASSERT_TRUE(CONTAINERINIT() & 0xFF);
    testkit::TempDir dir;
    const std::string path = (dir / "app.jor").string();
    UtilSetDesignScreen(&design_);
    // Two of the connections are registered through locator 0 and one through locator 1. Only
    // those named through the design screen are to be saved, so Scratch must be missing from the
    // file.
    const std::string designed = TempName(), running = TempName(), old = TempName();
    ASSERT_EQ(DBREGREGISTER(0, designed.c_str(), "Sales"), 0);
    ASSERT_EQ(DBREGREGISTER(0, old.c_str(), "Gone"), 0);
    ASSERT_EQ(DBREGREGISTER(1, running.c_str(), "Scratch"), 0);
    Define("Sales", "POSTGRES", "db.example", "Server", "sales", "Database");
    // Level 3 is set again after Define to add an ID, a password and the flags 3, which are read
    // back below as 11 in row 4.
    ASSERT_EQ(DBREGSETLEVEL(0, "Sales", 3, "Database", "sales", "clerk", "Hunter2Secret", 3), 0);
    ASSERT_EQ(DBREGSETCHARSET(0, "Sales", "LATIN1"), 0);

    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(DBREGSAVE(registry_, c), 0);
    // Saving again after an unregister deletes the old objects first.
    ASSERT_EQ(DBREGUNREGISTER(0, "Gone"), 0);
    ASSERT_EQ(DBREGSAVE(registry_, c), 0);
    // Saving also notes in the registry which file it went to.
    EXPECT_EQ(std::string(registry_->file_name), path);
    EXPECT_TRUE(CONTAINERDOESOBJECTEXIST(c, kObjectConnection, "Sales"));
    EXPECT_FALSE(CONTAINERDOESOBJECTEXIST(c, kObjectConnection, "Gone"));
    EXPECT_FALSE(CONTAINERDOESOBJECTEXIST(c, kObjectConnection, "Scratch"));
    // A value of another version names an empty connection.
    ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectConnection, "Future");
    ContainerDataHandle value = CONTAINERDATANEW(o, 14, 0);
    // Just the header, low byte first: version 2, 4 rows, 6 columns and no cells. The version
    // differs from the 1 that is read, so loading keeps the object's name and no values.
    const std::uint8_t v2[] = {2, 0, 4, 0, 0, 0, 6, 0, 0, 0};
    CONTAINERWRITE(value, v2, sizeof v2);
    CONTAINERDATACLOSE(value);
    CONTAINEROBJECTCLOSE(o);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    // The raw file is searched. The ID is expected in it as plain text, which shows that the
    // search would have found the password too had it been written the same way.
    const std::string bytes = testkit::read_file(path);
    EXPECT_EQ(bytes.find("Hunter2Secret"), std::string::npos);
    EXPECT_NE(bytes.find("clerk"), std::string::npos);

    // A fresh registry, so whatever is found in it can only have come from the file. The container
    // is closed before the entries are examined, so they must not depend on it.
    ConnectionRegistry* loaded = nullptr;
    ASSERT_EQ(DBREGINIT(&loaded, 0), 0);
    c = CONTAINEROPEN(path.c_str(), kContainerRead);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(DBREGLOAD(loaded, c), 0);
    CONTAINERCLOSE(c, 0);
    ConnectionEntry* sales = Entry("Sales", loaded);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->level_count, 3);
    // Unlike a connection named at run time, one that comes from the file counts as registered, so
    // it would be saved again.
    EXPECT_EQ(sales->registered, 1);
    EXPECT_EQ(sales->keep, 1);
    const struct {
        std::int32_t row, column;
        const char* text;
    } cells[] = {{1, 1, "Sales"}, {1, 3, "LATIN1"}, {2, 3, "POSTGRES"}, {3, 3, "db.example"},
                 {4, 2, "Database"}, {4, 3, "sales"}, {4, 4, "clerk"}, {4, 5, ""}, {4, 6, "11"}};
    // Row 1 holds the name and the character set, and rows 2 to 4 the levels, with kind, value,
    // ID, password and flags in columns 2 to 6. The password cell of level 3 comes back empty.
    for (const auto& cell : cells) {
        std::string text;
        MatrixText(sales->definition, cell.row, cell.column, text);
        EXPECT_EQ(text, cell.text) << cell.row << "," << cell.column;
    }
    ConnectionEntry* future = Entry("Future", loaded);
    ASSERT_NE(future, nullptr);
    std::string text;
    MatrixText(future->definition, 2, 3, text);
    EXPECT_EQ(text, "");
    // Ending a registry also sets the caller's pointer to null.
    EXPECT_EQ(DBREGTERM(&loaded), 0);
    EXPECT_EQ(loaded, nullptr);
}

TEST_F(RegistryTest, ACopyReusesAnEqualConnectionOrTakesAFreeName) {
    const std::string name = TempName();
    Define(name, "LOCAL", "LOCAL", "Server", "a.db", "Database");
    ConnectionRegistry* target = nullptr;
    ASSERT_EQ(DBREGINIT(&target, 0), 0);
    // Filled beforehand, so that the empty answer of the next call is seen to be written. Copying
    // a registry onto itself succeeds, makes nothing and answers no name.
    char out[256] = "x";
    EXPECT_EQ(DBREGCOPYCONN_(registry_, registry_, name.c_str(), out), 0);
    EXPECT_STREQ(out, "");
    ASSERT_EQ(DBREGCOPYCONN_(registry_, target, name.c_str(), out), 0);
    EXPECT_STREQ(out, "connection1");
    // The same three values again: the copy made first is reused.
    ASSERT_EQ(DBREGCOPYCONN_(registry_, target, name.c_str(), out), 0);
    EXPECT_STREQ(out, "connection1");
    // The count proves that the second copy added no entry; the name alone would not show it.
    EXPECT_EQ(UtilListCount(target->entries), 1u);
    // Another connection of the same name in the source goes under a generated name.
    ASSERT_EQ(DBREGSETLEVEL(1, name.c_str(), 3, "Database", "b.db", "", "", 0), 0);
    // The source's connection1 now names b.db while the copy in the target still names a.db. The
    // earlier copy must stay as it is, so the new one gets connection2, and the caller must use
    // the name in out.
    ASSERT_EQ(DBREGCOPYCONN_(registry_, target, name.c_str(), out), 0);
    EXPECT_STREQ(out, "connection2");
    std::string text;
    MatrixText(Entry("connection2", target)->definition, 4, 3, text);
    EXPECT_EQ(text, "b.db");
    // TearDown ends registry_ alone, so this second registry is ended by the test.
    EXPECT_EQ(DBREGTERM(&target), 0);
}

// The same connection goes up and down through its levels. connected_level says how far it has
// come, and fully_connected is set only when the last level is there and names a database. Each
// step starts from the level the one before it left.
TEST_F(RegistryTest, LevelsAreEstablishedAndReleasedOnSqliteAndADirectoryLevelSendsNothing) {
    testkit::TempDir dir;
    const std::string name = TempName();
    Define(name, "LOCAL", "files", "Directory", (dir / "levels.db").string().c_str(), "Database");
    std::int16_t reached = 5;
    ScriptStringValue message = Out();
    EXPECT_EQ(DBREGCONNECT(1, name.c_str(), 2, 3, &reached, &message), kRegBadPromptMode);
    ASSERT_EQ(DBREGCONNECT(1, name.c_str(), 0, 2, &reached, &message), 0) << Take(message);
    ConnectionEntry* e = Entry(name);
    EXPECT_EQ(e->connected_level, 2);
    EXPECT_EQ(e->fully_connected, 0);
    // A target of -1 connects every level there is. Level 2 is already established from the call
    // before, so only level 3 is added, and reached becomes 0.
    ASSERT_EQ(DBREGCONNECT(1, name.c_str(), 0, -1, &reached, &message), 0) << Take(message);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(e->connected_level, 3);
    EXPECT_EQ(e->fully_connected, 1);
    EXPECT_EQ(e->reference_count, 1);
    // Establishing the Database level creates the SQLite file, so its presence shows that the
    // engine really was called.
    EXPECT_TRUE(std::filesystem::exists(dir / "levels.db"));
    // Already there: nothing to do, the reached level stays -1.
    ASSERT_EQ(DBREGCONNECT(1, name.c_str(), 0, 3, &reached, &message), 0);
    EXPECT_EQ(reached, -1);
    EXPECT_EQ(DBREGDISCONNECT(1, name.c_str(), 0), kRegMissingArgument);
    ASSERT_EQ(DBREGDISCONNECT(1, name.c_str(), 1), 0);
    // Releasing takes away the top level and leaves the ones below it established.
    EXPECT_EQ(e->connected_level, 2);
    EXPECT_EQ(e->fully_connected, 0);
    // Changing a connected level releases it first; a lower count releases those above.
    ASSERT_EQ(DBREGCONNECT(1, name.c_str(), 0, 3, &reached, &message), 0);
    // Level 3 stands on level 2, so changing level 2 has to release both. The connection is left
    // at level 1 and must be connected again to use the new value.
    ASSERT_EQ(DBREGSETLEVEL(1, name.c_str(), 2, "Directory", "other", "", "", 0), 0);
    EXPECT_EQ(e->connected_level, 1);
    ASSERT_EQ(DBREGSETNUMLEVELS(1, name.c_str(), 0), 0);
    EXPECT_EQ(e->connected_level, 0);
    // No levels are left, so even a target of 1 lies above the count.
    EXPECT_EQ(DBREGCONNECT(1, name.c_str(), 0, 1, &reached, &message), kRegTargetAboveCount);

    // A Directory level 3 does not make the connection fully connected.
    const std::string folder = TempName();
    // Reaching the top is not enough by itself: all three levels are established here, but the
    // last is no database, so fully_connected stays 0.
    Define(folder, "LOCAL", "LOCAL", "Server", "somewhere", "Directory");
    ASSERT_EQ(DBREGCONNECT(1, folder.c_str(), 0, 3, &reached, &message), 0) << Take(message);
    EXPECT_EQ(Entry(folder)->connected_level, 3);
    EXPECT_EQ(Entry(folder)->fully_connected, 0);
    LangClearValue(&message);
}

TEST_F(RegistryTest, AnUnknownModelIsAnsweredWithTheEnginesStatusAndMessage) {
    const std::string name = TempName();
    Define(name, "NOSUCH", "s", "Server", "d", "Database");
    std::int16_t reached = 0;
    ScriptStringValue message = Out();
    // On failure reached holds the level that could not be established, here the first, and the
    // engine's own status is passed on unchanged.
    EXPECT_EQ(DBREGCONNECT(1, name.c_str(), 0, 3, &reached, &message), 5703);
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(Take(message).empty());
}

// Adds a desktop and answers for the password dialog, which appears while the connect call is
// still running.
class PromptTest : public RegistryTest {
protected:
    // The dialog's step: types the ID and password into the dialog and presses the button.
    void Answer(const std::string& id, const std::string& password, int button) {
        // The step runs later, when the desktop is idle, so Answer must be called before the
        // connect that opens the dialog, once for each dialog expected. The arguments are captured
        // by value, because the caller's strings may be gone by then.
        desktop_.WhenIdle([this, id, password, button] {
            // The dialog has one of two titles, depending on whether the ID is asked for as well,
            // so both are tried.
            user::HWND dialog = user::FindWindow(nullptr, "ID & Password required.");
            if (!dialog) dialog = user::FindWindow(nullptr, "Password required.");
            ASSERT_TRUE(dialog);
            char text[256] = {};
            user::GetDlgItemText(dialog, 102, text, sizeof text);
            names_.push_back(text);
            user::GetDlgItemText(dialog, 104, text, sizeof text);
            messages_.push_back(text);
            user::SetDlgItemText(dialog, 202, id.c_str());
            user::SetDlgItemText(dialog, 204, password.c_str());
            // Sends the command with the button's number, as a press of that button would.
            user::SendMessage(dialog, user::WM_COMMAND, static_cast<user::WPARAM>(button), 0);
        });
    }
    testkit::Desktop desktop_;
    std::vector<std::string> names_, messages_;
};

TEST_F(PromptTest, AWrongPasswordIsAskedAgainAndTheRightOneConnects) {
    testkit::PgServer server;
    const std::string name = TempName();
    Define(name, "POSTGRES", server.server().c_str(), "Server", "postgres", "Database");
    // The two answers are used in this order: the first is refused by the server, which brings the
    // dialog up again, and the second is accepted.
    Answer(server.user(), "not-it", user::IDOK);
    Answer(server.user(), server.password(), user::IDOK);
    std::int16_t reached = 0, cancelled = 0;
    ScriptStringValue message = Out();
    ASSERT_EQ(DBREGCONNECTX(1, name.c_str(), 1, -2, &cancelled, &reached, &message), 0)
        << Take(message);
    EXPECT_EQ(cancelled, 0);
    ConnectionEntry* e = Entry(name);
    EXPECT_EQ(e->fully_connected, 1);
    // With a target of -2 the reference count is -1, where a target of -1 gave 1 in the SQLite
    // test. The connection is fully established in both cases.
    EXPECT_EQ(e->reference_count, -1);
    ASSERT_EQ(names_.size(), 2u);
    EXPECT_EQ(names_[0], name);
    EXPECT_EQ(messages_[0], "ID & Password required.");
    // The second dialog says more than the plain request shown first: its text has parts set apart
    // by a blank line.
    EXPECT_NE(messages_[1].find("\r\n\r\n"), std::string::npos);
    // What was typed is in no definition cell, and no message shows the password.
    std::string text;
    MatrixText(e->definition, 4, 5, text);
    EXPECT_EQ(text, "");
    MatrixText(e->definition, 4, 4, text);
    EXPECT_EQ(text, "");
    for (const std::string& m : messages_) EXPECT_EQ(m.find(server.password()), std::string::npos);
    EXPECT_EQ(Take(message).find(server.password()), std::string::npos);
    ASSERT_EQ(DBREGDISCONNECT(1, name.c_str(), 1), 0);
    // The live values are checked apart from the definition: after the release no password may
    // remain in them either.
    MatrixText(e->live, 4, 5, text);
    EXPECT_EQ(text, "");
}

TEST_F(PromptTest, CancellingTheDialogAnswers5006) {
    testkit::PgServer server;
    const std::string name = TempName();
    Define(name, "POSTGRES", server.server().c_str(), "Server", "postgres", "Database");
    Answer("", "", user::IDCANCEL);
    std::int16_t reached = 0;
    ScriptStringValue message = Out();
    // Cancelling ends the attempt at level 3, which is what reached reports. The levels below it
    // stay established, so the connection is left at level 2.
    EXPECT_EQ(DBREGCONNECT(1, name.c_str(), 1, 3, &reached, &message), kRegCancelled);
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(Entry(name)->connected_level, 2);
    LangClearValue(&message);
    // Without prompting the refusal is answered as the engine gave it.
    EXPECT_EQ(DBREGCONNECT(1, name.c_str(), 0, 3, &reached, &message), 5705);
    // The second connect filled the message again, so it has to be cleared a second time.
    LangClearValue(&message);
}

}  // namespace
}  // namespace merok::grid

namespace merok::grid {
namespace {

// Runs an SQL command on an SQLite file through the query engine.
void SqliteCommand(const std::string& file, const std::string& sql) {
    // Builds the two matrices a request needs: four rows that describe the connection, with LOCAL
    // as model and the file as database, and a request whose first row names the kind of command
    // and whose second holds the SQL.
    MatrixHandle connection{}, request{}, result{};
    ASSERT_EQ(MatrixCreate(0, 4, 3, -1, -1, &connection), 0);
    const char* cells[4][3] = {{"Connect", "", ""}, {"", "Model", "LOCAL"},
                               {"", "Server", "LOCAL"}, {"", "Database", file.c_str()}};
    // The array counts from 0 and matrix cells from 1, hence the two additions.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            MatrixStoreCell(connection, r + 1, c + 1, kMatrixString, cells[r][c], 0);
    ASSERT_EQ(MatrixCreate(2, 2, 2, -1, -1, &request), 0);
    MatrixStoreCell(request, 1, 1, kMatrixString, "VENDOR_COMMAND", 0);
    MatrixStoreCell(request, 1, 2, kMatrixString, "1", 0);
    MatrixStoreCell(request, 2, 1, kMatrixString, sql.c_str(), 0);
    char message[256] = "";
    // EXPECT and not ASSERT, so that the matrices are still destroyed when the command fails; the
    // engine's message is printed with the failure.
    EXPECT_EQ(RunRequest(connection, request, &result, message), 0) << message;
    MatrixDestroy(result);
    MatrixDestroy(request);
    MatrixDestroy(connection);
}

TEST_F(RegistryTest, ThePlatformsConnectionDocumentsRefreshKnownConnectionsOnly) {
    testkit::TempDir dir;
    const std::string file = (dir / "JORCONN.QDF").string();
    SqliteCommand(file,
                  "CREATE TABLE Connection (ConnectName TEXT, Model TEXT, Server TEXT, "
                  "ServerID TEXT, ServerPW TEXT, Database TEXT, DatabaseID TEXT, "
                  "DatabasePW TEXT, CharSet TEXT)");
    // YES in an ID column becomes the lowest flag and YES in a password column the next one. Sales
    // thus gets 1 at the server level and 01 at the database level.
    SqliteCommand(file,
                  "INSERT INTO Connection VALUES ('Sales', 'POSTGRES', 'db.example', 'YES', "
                  "'NO', 'sales', 'NO', 'YES', ''), ('Stranger', 'LOCAL', 's', '', '', 'x', "
                  "'', '', '')");
    const std::string name = TempName();
    ASSERT_EQ(DBREGREGISTER(1, name.c_str(), "Sales"), 0);
    // The connection starts with other values and with server flags 2, stored as 01. The expected
    // 1 afterwards shows that the flags are replaced and not added to the old ones.
    Define("Sales", "LOCAL", "old", "Server", "old.db", "Database");
    ASSERT_EQ(DBREGSETLEVEL(1, "Sales", 2, "Server", "old", "", "", 2), 0);
    ASSERT_EQ(DBSETCONNECTIONSFROMDRAVI(dir.path().string().c_str(), ""), 0);
    ConnectionEntry* e = Entry("Sales");
    const struct {
        std::int32_t row, column;
        const char* text;
    } cells[] = {{2, 3, "POSTGRES"}, {3, 3, "db.example"}, {3, 6, "1"}, {4, 3, "sales"},
                 {4, 6, "01"}};
    for (const auto& cell : cells) {
        std::string text;
        MatrixText(e->definition, cell.row, cell.column, text);
        EXPECT_EQ(text, cell.text) << cell.row << "," << cell.column;
    }
    ConnectionEntry* stranger = nullptr;
    // The second row of the table has no connection of that name in the registry, and the refresh
    // must not create one.
    EXPECT_EQ(FindConnection(registry_, "Stranger", &stranger), kRegNotFound);
}

}  // namespace
}  // namespace merok::grid
