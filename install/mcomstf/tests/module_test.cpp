#include <gtest/gtest.h>

#include "install/mcomstf/messages.h"
#include "mcomstf.h"
#include "platform/kernel/module_loader.h"

namespace {

namespace kernel = merok::kernel;

TEST(CopyEngineModule, ExportsAndStringsThroughTheLoader) {
    kernel::HMODULE module = kernel::LoadLibrary("MCOMSTF.DLL");
    ASSERT_GE(module, 32);
    ASSERT_TRUE(kernel::HasExportTable(module));
    void* open = kernel::GetProcAddress(module, "FOpenInf");
    EXPECT_EQ(open, reinterpret_cast<void*>(&FOPENINF));
    EXPECT_STREQ(kernel::GetProcSignature(module, open), "hss");
    char caption[81];
    EXPECT_EQ(kernel::LoadString(module, merok::mcomstf::kStrCaption, caption, sizeof caption), 21);
    EXPECT_STREQ(caption, "Merok Install Message");
    kernel::FreeLibrary(module);
}

}  // namespace
