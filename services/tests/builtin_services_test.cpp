// The six built-in services start in the hosts' order and their exports answer under both names.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

#include "services/tests/task_fixture.h"
#include "zas_cls.h"
#include "zas_dlib.h"
#include "zas_file.h"
#include "zas_plat.h"

namespace {

TEST(BuiltinServices, StartInTheHostsOrderAndStopInReverse) {
    merok::kernel::TaskContext task(servicetest::NextTask());
    // MEM leads because the other services take their memory from it, and SAM comes next because
    // creators such as those of DLIB, CLS and PLAT answer null without it.
    const ServiceId order[] = {merok::zas::kMem,  merok::zas::kSam, merok::zas::kFile,
                               merok::zas::kDlib, merok::zas::kCls, merok::zas::kPlat};
    for (ServiceId id : order) {
        ServiceObject* obj = ZASSERVICEINIT(id);
        // On failure, shows the four bytes of the id as text.
        ASSERT_NE(obj, nullptr) << std::string(reinterpret_cast<const char*>(&id), 4);
        ServiceDescriptor d{};
        EXPECT_EQ(obj->methods->GetInfo(obj, id, &d), 0);
        EXPECT_EQ(d.id, id);
        EXPECT_EQ(obj->methods->GetVectorCnt(obj), 0u);
        EXPECT_EQ(obj->methods->GetVector(obj, 0), nullptr);
    }
    EXPECT_EQ(ZASCLSSTRLEN(nullptr, "four"), 4);
    // Each service was started once, so a single stop is expected to answer 0. Going backwards
    // keeps MEM and SAM alive until the services built on them are gone.
    for (int i = 5; i >= 0; --i) EXPECT_EQ(ZASSERVICETERM(order[i]), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kFile), nullptr);
}

TEST(BuiltinServices, EveryExportAlsoHasItsUnderscoreName) {
    const char* names[] = {
        "ZASFMOPEN",        "ZASFMPATHOPEN",    "ZASFMCLOSE",      "ZASFMWRITE",
        "ZASFMREAD",        "ZASFMSEEK",        "ZASFMCHDIR",      "ZASFMCHDRIVE",
        "ZASFMDATETIME",    "ZASFMFILESIZE",    "ZASFMCURDIR",     "ZASFMMKDIR",
        "ZASFMRMDIR",       "ZASFMKILL",        "ZASFMRENAME",     "ZASFMGETATTR",
        "ZASFMSETATTR",     "ZASFMDIRFIRST",    "ZASFMDIRNEXT",    "ZASFMENDOFFILE",
        "ZASFMFILELOCK",    "ZASLMLOADLIB",     "ZASLMFREELIB",    "ZASLMGETMOD",
        "ZASLMGETPROC",     "ZASLMGETSTRING",   "ZASCLSSTRCMP",    "ZASCLSSTRCPY",
        "ZASCLSSTRICMP",    "ZASCLSSTRLEN",     "ZASCLSSTRLWR",    "ZASCLSSTRNCPY",
        "ZASCLSSTRNICMP",   "ZASCLSSTRUPR",     "ZASCLSTOLOWER",   "ZASCLSTOUPPER",
        "ZASCLSISLEADBYTE", "ZASCLSNEXTCHAR",   "ZASCLSPREVCHAR",  "ZASCLSCURRCHAR",
        "ZASCLSSTRRCHR",    "ZASCLSSTRCHR",     "ZASCLSMEMCMP",    "ZASCLSMEMICMP",
        "ZASCLSMEMUPR",     "ZASCLSMEMLWR",     "ZASCLSCHARCOUNT", "ZASPFGETDATE",
        "ZASPFSETDATE",     "ZASPFGETTIME",     "ZASPFSETTIME",    "ZASPFGETPROFILE",
        "ZASPFSHELL",       "ZASPFAPPACTIVATE", "ZASPFENVIRON",    "ZASPFMSGBOX",
        "ZASPFIMESTATUS",   "ZASPFIMESETMODE",
    };
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the test looks
    // at the copy it is linked with and does not load another. The handle still counts as a
    // reference, which dlclose gives back.
    void* lib = ::dlopen("libmrkssw21.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    for (const char* n : names) {
        void* plain = ::dlsym(lib, n);
        EXPECT_NE(plain, nullptr) << n;
        // Equal addresses prove an alias and not a second function. If both names were missing,
        // two nulls would compare equal here; the check for null above catches that.
        EXPECT_EQ(::dlsym(lib, ("_" + std::string(n)).c_str()), plain) << n;
    }
    ::dlclose(lib);
}

}  // namespace
