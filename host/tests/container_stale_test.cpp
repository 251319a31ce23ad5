// A process that ends in the middle of an update leaves its working files behind; the next
// open of that container removes them, but keeps the files of a process still at work and the
// files of other containers.
#include "host/tests/container_fixture.h"

#include "platform/container/container_manager.h"
#include "platform/containerhandlers/bento_handlers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

std::string g_dir;  // the directory whose compaction file ends the process at its first write

bool compaction_started() {
    for (auto& e : std::filesystem::directory_iterator(g_dir))
        if (e.path().filename().string().rfind("~SQZ", 0) == 0) return true;
    return false;
}

std::int32_t dying_write(CMRefCon f, CMSize offset, const void* buffer, CMSize count) {
    if (compaction_started()) ::_exit(0);  // killed: nothing is cleaned up
    auto real = reinterpret_cast<CMWriteHandler>(CONTAINERMETAHANDLER(nullptr, CM_OP_WRITE));
    return real(f, offset, buffer, count);
}

CMHandlerAddr dying_meta(CMType type, const char* op) {
    if (std::strcmp(op, CM_OP_WRITE) == 0) return reinterpret_cast<CMHandlerAddr>(&dying_write);
    return CONTAINERMETAHANDLER(type, op);
}

std::vector<std::string> added(const std::vector<std::string>& before,
                               const std::vector<std::string>& after) {
    std::vector<std::string> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(out));
    return out;
}

class StaleWorkingFileTest : public ContainerTest {
protected:
    // A child process opens the container for update, changes it and ends without closing:
    // during its edits, or during the compaction of its close.
    void die_in_update(const std::string& path, bool during_compaction) {
        g_dir = dir.path().string();
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
            if (!c) ::_exit(2);
            ContainerObjectHandle s = CONTAINEROBJECTNEW(c, kObjectScreen, "Added");
            CONTAINEROBJECTCLOSE(s);
            if (!during_compaction) ::_exit(0);
            CONTAINEROBJECTDELETE(CONTAINEROBJECTOPEN(c, kObjectScreen, "Orders"));
            CMSetMetaHandler(CONTAINERGETSESSIONDATA(), "QRL", &dying_meta);
            CONTAINERCLOSE(c, 0);
            ::_exit(3);  // the compaction wrote nothing
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
};

TEST_F(StaleWorkingFileTest, TheNextOpenRemovesOnlyWhatNoProcessHolds) {
    const std::string app = file("app.jor"), other = file("other.jor");
    build_app(app);
    build_app(other);
    const auto original = merok::testkit::read_bytes(app);

    auto before = listing();
    ContainerHandle live = CONTAINEROPEN(app.c_str(), kContainerUpdate);
    ASSERT_NE(live, nullptr);
    const auto live_files = added(before, listing());
    ASSERT_EQ(live_files.size(), 1u);

    before = listing();
    die_in_update(app, true);
    const auto killed_in_compaction = added(before, listing());
    ASSERT_EQ(killed_in_compaction.size(), 2u);  // its working copy and its compacted copy
    before = listing();
    die_in_update(other, false);
    const auto killed_elsewhere = added(before, listing());
    ASSERT_EQ(killed_elsewhere.size(), 1u);

    // Opening app removes its two stale files; the live update and other's file stay.
    ContainerHandle reader = CONTAINEROPEN(app.c_str(), kContainerRead);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(get(CONTAINEROBJECTOPEN(reader, kObjectScreen, "Orders"), 1), "data of Orders");
    ASSERT_TRUE(CONTAINERCLOSE(reader, 0) & 0xFF);
    std::vector<std::string> expected{"app.jor", "other.jor", live_files[0], killed_elsewhere[0]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(), expected);
    EXPECT_EQ(merok::testkit::read_bytes(app), original);

    // The live update still closes normally, and other's next open clears its file.
    ContainerObjectHandle s = CONTAINEROBJECTNEW(live, kObjectScreen, "Later");
    ASSERT_NE(s, nullptr);
    CONTAINEROBJECTCLOSE(s);
    ASSERT_TRUE(CONTAINERCLOSE(live, 0) & 0xFF);
    ContainerHandle again = CONTAINEROPEN(other.c_str(), kContainerUpdate);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(CONTAINERCLOSE(again, 0) & 0xFF);
    EXPECT_EQ(listing(), (std::vector<std::string>{"app.jor", "other.jor"}));
}

}  // namespace
