// The "ZSI " service object found through the service registry and its slots forwarding to
// the exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/task.h"
#include "testkit/recording_host.h"
#include "testkit/testkit.h"
#include "zsi_service.h"

namespace {

namespace fs = std::filesystem;

// The blank in the fourth place is part of the id, as the settings file below writes the name
// without it.
const ServiceId kZsi = merok::zas::MakeServiceId("ZSI ");

// A task whose service map names the interpreter library for "ZSI ".
class ZsiServiceTest : public ::testing::Test {
protected:
    // Two settings files lead the registry to the library: merok.ini in the Windows directory
    // gives the common directory, and tools/merokapp.ini below that maps ZSI to MRKSIW21.DLL. Both
    // must be in place before a test first asks for the service.
    ZsiServiceTest() : task_(7301) {
        fs::create_directories(root_.path() / "windows");
        fs::create_directories(root_.path() / "merok" / "tools");
        ::setenv(merok::kernel::kWindowsDirVariable, (root_.path() / "windows").c_str(), 1);
        merok::testkit::write_file(root_.path() / "windows" / "merok.ini",
                                   "[Merok Applications]\r\nCommon Directory=" +
                                       merok::testkit::dos_path(root_.path() / "merok") + "\r\n");
        merok::testkit::write_file(root_.path() / "merok" / "tools" / "merokapp.ini",
                                   "[System Services 2.1 - Windows 3.X]\r\nZSI = MRKSIW21.DLL\r\n");
    }
    // This body runs before the members are destroyed, so the registry shuts down while the task
    // and the directory tree still exist.
    ~ZsiServiceTest() override {
        ZASSERVICETERM(merok::zas::kMem);
        ::unsetenv(merok::kernel::kWindowsDirVariable);
    }
    // The cast holds only for objects of this service, whose method table starts with the common
    // methods and goes on with the ZSI slots.
    static const ZsiServiceTable& Table(ServiceObject* obj) {
        return *reinterpret_cast<const ZsiServiceTable*>(obj->methods);
    }

    merok::testkit::TempDir root_;
    merok::kernel::TaskContext task_;
    merok::testkit::RecordingHost host_;
};

TEST_F(ZsiServiceTest, DescriptorThroughTheEntryPoints) {
    // Filled with values the service does not give, so that a refused id can be seen to leave the
    // name alone and the later zeros are known to be written.
    ServiceDescriptor d{"untouched", 7, 7, 0, nullptr};
    EXPECT_EQ(_SERVICEGETINFO(merok::zas::kMem, &d), 0);
    EXPECT_STREQ(d.name, "untouched");
    EXPECT_EQ(_SERVICECREATEINSTANCE(merok::zas::kMem, nullptr), nullptr);
    ASSERT_EQ(_SERVICEGETINFO(kZsi, &d), 1);
    EXPECT_STREQ(d.name, "MerokScript Service");
    EXPECT_EQ(d.version, 0);
    EXPECT_EQ(d.subversion, 0);
    EXPECT_EQ(d.id, kZsi);
    ServiceDescriptor info{};
    EXPECT_EQ(ZASSERVICEGETINFO(kZsi, &info), 1);  // the registry asks the library
    EXPECT_STREQ(info.name, "MerokScript Service");
}

TEST_F(ZsiServiceTest, RegistryMakesTheObjectAndItsSlotsForward) {
    ServiceObject* obj = ZASSERVICEINIT(kZsi);
    ASSERT_NE(obj, nullptr);
    const ZsiServiceTable& t = Table(obj);
    ServiceDescriptor d{};
    // The slot reports success as 0 and a wrong id as 1, the reverse of the exported
    // _SERVICEGETINFO, which returns 1 when it has filled the descriptor.
    EXPECT_EQ(t.common.GetInfo(obj, kZsi, &d), 0);
    EXPECT_STREQ(d.name, "MerokScript Service");
    EXPECT_EQ(t.common.GetInfo(obj, merok::zas::kMem, &d), 1);

    // The slots stand in the published order.
    auto slot = [&](const void* field) {
        // The distance from the table start divided by the pointer size gives the index, so the
        // common part counts too: ZSIOPEN at 5 has five pointer-sized entries before it.
        return (reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(&t)) /
               sizeof(void*);
    };
    struct Place {
        const void* field;
        std::size_t index;
    } places[] = {{&t.ZSIOPEN, 5},
                  {&t.ZSIRETURNVALUEGET, 19},
                  {&t.ZSILOAD, 20},
                  {&t.ZSISAVE, 21},
                  {&t.ZSIVERSION, 22},
                  {&t.ZSISTRINGCOMPARESET, 29},
                  {&t.ZSIMODULEVARENUMBEGIN, 44},
                  {&t.ZSIMODULEPROCFIND, 54},
                  {&t.ZSITHREADCREATE, 60},
                  {&t.ZSIBREAKPOINTCLEAR, 66},
                  {&t.ZSICONSTREGISTER, 78},
                  {&t.ZSIFLOATSIGNALHANDLER, 87},
                  {&t.ZSIARRAYINFO, 88},
                  {&t.ZSITIMESERIAL, 96}};
    for (const Place& p : places) EXPECT_EQ(slot(p.field), p.index);

    // Slot 5 opens a session as ZSIOPEN does; a second object, and a null one, reach it too.
    ZSISESSION s = 0;
    ASSERT_EQ(t.ZSIOPEN(obj, "Host", "", merok::testkit::RecordingHost::proc(), &s), 0);
    host_.attach(s);
    ServiceObject* other = _SERVICECREATEINSTANCE(kZsi, ZASSERVICEGETPTR(merok::zas::kMem));
    ASSERT_NE(other, nullptr);
    // A new object counts from 0, so this first AddRef gives 1 and the single Release below brings
    // it back to 0.
    EXPECT_EQ(other->methods->AddRef(other), 1);
    // The value is set through one object and read through another and through null, which shows
    // that it belongs to the session and not to the object.
    EXPECT_EQ(Table(other).ZSIREFCONSET(other, s, 77), 0u);
    EXPECT_EQ(t.ZSIREFCONGET(obj, s), 77u);
    EXPECT_EQ(t.ZSIREFCONGET(nullptr, s), 77u);
    EXPECT_EQ(Table(other).ZSIVERSION(other, s), ZSIVERSION(s));
    ZSISTRING str = t.ZSISTRINGCREATE(obj, s, "abcd", -1);
    EXPECT_EQ(Table(other).ZSISTRINGLENGTH(other, s, str), 4);
    EXPECT_EQ(t.ZSIDEBUGMODESET(obj, s, 1), 0);
    // The mode reads back as 3 after 1 was set, so the getter does not simply return the setter's
    // argument.
    EXPECT_EQ(ZSIDEBUGMODEGET(s), 3);
    EXPECT_EQ(t.ZSIDEFAULTCLASSGET(obj, s), ZSIDEFAULTCLASSGET(s));

    // Releasing the last reference frees the object; the session stays open.
    EXPECT_EQ(other->methods->Release(other), 0);
    EXPECT_EQ(ZSIREFCONGET(s), 77u);
    EXPECT_EQ(t.ZSICLOSE(obj, s), 0);
    // A closed session no longer yields its 77; the call answers 0 for the old handle.
    EXPECT_EQ(ZSIREFCONGET(s), 0u);
    EXPECT_EQ(ZASSERVICETERM(kZsi), 0);
}

}  // namespace
