// A failure injected at each write of an update, from the open to the close: the file on disk
// is the original or the complete new one, the close reports which, and no partial file is
// left beside it.
#include "host/tests/container_fixture.h"

#include "platform/container/container_manager.h"
#include "platform/containerhandlers/bento_handlers.h"

#include <cstring>

namespace {

int writes_left = -1;  // -1: no failure
int refused = 0;       // writes refused since the last run began

std::int32_t failing_write(CMRefCon f, CMSize offset, const void* buffer, CMSize count) {
    if (writes_left == 0) {
        // One write fails; the ones after it succeed again, as after a passing fault.
        ++refused;
        writes_left = -1;
        return -1;
    }
    if (writes_left > 0) --writes_left;
    auto real = reinterpret_cast<CMWriteHandler>(CONTAINERMETAHANDLER(nullptr, CM_OP_WRITE));
    return real(f, offset, buffer, count);
}

CMHandlerAddr failing_meta(CMType type, const char* op) {
    if (std::strcmp(op, CM_OP_WRITE) == 0) return reinterpret_cast<CMHandlerAddr>(&failing_write);
    return CONTAINERMETAHANDLER(type, op);
}

class PowerCutTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        CMSetMetaHandler(CONTAINERGETSESSIONDATA(), "QRL", &failing_meta);
    }
    void TearDown() override {
        writes_left = -1;
        CMSetMetaHandler(CONTAINERGETSESSIONDATA(), "QRL", &CONTAINERMETAHANDLER);
    }

    // Runs the update with the k-th write failing; answers whether the failure was reached.
    bool run(const std::string& path, int k, bool delete_one) {
        writes_left = k;
        refused = 0;
        ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerUpdate);
        bool closed = false;
        if (c) {
            ContainerObjectHandle s = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
            ContainerDataHandle d = CONTAINERDATAOPEN(s, 1, 0);
            CONTAINERWRITE(d, "NEW!", 4);
            CONTAINERDATACLOSE(d);
            CONTAINEROBJECTCLOSE(s);
            ContainerObjectHandle added = CONTAINEROBJECTNEW(c, kObjectScreen, "Added");
            std::string big(20000, 'a');
            ContainerDataHandle v = CONTAINERDATANEW(added, 1, 0);  // any of these may fail now
            CONTAINERWRITE(v, big.data(), static_cast<std::uint16_t>(big.size()));
            CONTAINERDATACLOSE(v);
            CONTAINEROBJECTCLOSE(added);
            if (delete_one) CONTAINEROBJECTDELETE(CONTAINEROBJECTOPEN(c, kObjectScreen, "Orders"));
            closed = CONTAINERCLOSE(c, 0) & 0xFF;
            if (!closed && CONTAINEROPENMODE(c)) CONTAINERABORT(c);
        }
        bool hit = refused > 0;
        writes_left = -1;
        EXPECT_EQ(closed, !hit) << "failure at write " << k;
        return hit;
    }
};

TEST_F(PowerCutTest, EveryWriteOfACommitOrACompaction) {
    std::string path = file("app.jor");
    for (bool delete_one : {false, true}) {
        std::filesystem::remove(path);
        build_app(path);
        auto original = merok::testkit::read_bytes(path);
        int k = 0;
        for (; k < 500 && run(path, k, delete_one); ++k) {
            EXPECT_EQ(merok::testkit::read_bytes(path), original) << "failure at write " << k;
            EXPECT_EQ(listing(), std::vector<std::string>{"app.jor"}) << "failure at write " << k;
        }
        ASSERT_GT(k, 3);  // the failures reached the open, the copy and the close
        // The run without a failure committed the whole update.
        ContainerHandle c = CONTAINEROPEN(path.c_str(), kContainerRead);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(get(CONTAINEROBJECTOPEN(c, kObjectScreen, "Main"), 1), "NEW! of Main");
        EXPECT_EQ(get(CONTAINEROBJECTOPEN(c, kObjectScreen, "Added"), 1), std::string(20000, 'a'));
        EXPECT_EQ(CONTAINERDOESOBJECTEXIST(c, kObjectScreen, "Orders") & 0xFF, delete_one ? 0 : 1);
        CONTAINERCLOSE(c, 0);
        EXPECT_EQ(listing(), std::vector<std::string>{"app.jor"});
    }
}

}  // namespace

namespace {

TEST_F(PowerCutTest, AnUpdateOpenFailsWhenItsCopyFails) {
    std::string path = file("app.jor");
    build_app(path);
    // The working copy takes one write per value: header, two screens of two, a connection of two.
    for (int k = 0; k < 7; ++k) {
        writes_left = k;
        refused = 0;
        EXPECT_EQ(CONTAINEROPEN(path.c_str(), kContainerUpdate), nullptr) << k;
        EXPECT_EQ(refused, 1) << k;
        EXPECT_EQ(listing(), std::vector<std::string>{"app.jor"}) << k;
    }
}

}  // namespace
