// A session's object run time seen through the value hooks and the ADT exports.
#include "script/runtime/objects/session_objects.h"

#include <gtest/gtest.h>

#include "script/runtime/interpreter/interpreter.h"
#include "testkit/recording_class.h"
#include "testkit/recording_host.h"

namespace merok::script {
namespace {

// One host object is reached two ways, through the session's object table and through the ADT
// exports. The 9 given in cls stands again in ref and in the property block, which ties the
// exports to the cell behind obj.
TEST(SessionObjects, HooksAndAdtExportsReachTheSessionsCells) {
    merok::testkit::RecordingHost client;
    merok::testkit::RecordingClass host;
    ZSISESSION h = 0;
    ASSERT_EQ(ZSIOPEN("test", "", merok::testkit::RecordingHost::proc(), &h), ZSI_S_OK);
    client.attach(h);
    ScriptSession* s = SessionOf(h);
    ASSERT_NE(s, nullptr);
    HostClassInfo cls{0, 40, 9, 0, 0, merok::testkit::RecordingClass::proc()};
    std::uint32_t obj = s->objects_rt->createHostObject(cls, 0, nullptr);
    s->objects.addRef(obj);
    EXPECT_FALSE(s->objects.isNothing(obj));

    ZSIOBJECTCONTEXT ref = {100, h, 9};
    // The hook answers property 3 alone and writes straight into the caller's slot; any other
    // request would leave the -1 set below in place.
    host.member = [](std::uint16_t code, ZSIOBJECTCONTEXT&, std::uintptr_t block) -> std::uint16_t {
        auto* b = reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block);
        if (code == ZSI_ADT_GETPROPERTY && b->property_id == 3 && b->reserved == 9)
            static_cast<ValueSlot*>(b->slot)->setLong(42);
        return 0;
    };
    ValueSlot v;
    v.setLong(-1);
    EXPECT_EQ(ZSIADTGETPROPERTY(h, &ref, 3, &v), ZSI_S_OK);
    EXPECT_EQ(v.type, VtLong);
    EXPECT_EQ(v.v.i32, 42);

    // The reference counted in obj outlives the host's object: obj reads as Nothing from here on,
    // and a second notice finds no object.
    EXPECT_EQ(ZSIADTDESTROYED(h, &ref), ZSI_S_OK);
    EXPECT_TRUE(s->objects.isNothing(obj));
    EXPECT_EQ(ZSIADTDESTROYED(h, &ref), ZSI_S_NOTAVAILABLE);
    EXPECT_EQ(ZSIADTGETPROPERTY(h, &ref, 3, &v), ZSI_S_NOTAVAILABLE);
    EXPECT_EQ(ZSIADTDESTROYED(h, nullptr), ZSI_S_BADARG);
    EXPECT_EQ(ZSIADTDESTROYED(0, &ref), ZSI_S_BADARG);

    // Drops the calls recorded so far, so that the empty list below speaks for the release alone.
    host.clear();
    s->objects.release(obj);  // the key is gone: no code 46
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(s->objects_rt->statistic(30), 0u);
    EXPECT_EQ(ZSICLOSE(h), ZSI_S_OK);
}

}  // namespace
}  // namespace merok::script
