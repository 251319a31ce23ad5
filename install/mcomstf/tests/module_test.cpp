/*
 * Loads the copy engine by its module name and checks what a program finds through the loader: an
 * export by name, two window procedures by ordinal, the caption string and the dialog templates.
 */
#include <gtest/gtest.h>

#include "install/mcomstf/messages.h"
#include "install/mcomstf/progress.h"
#include "mcomstf.h"
#include "platform/kernel/module_loader.h"

namespace {

namespace kernel = merok::kernel;

TEST(CopyEngineModule, ExportsAndStringsThroughTheLoader) {
    kernel::HMODULE module = kernel::LoadLibrary("MCOMSTF.DLL");
    // Values below 32 are LoadLibrary's error codes.
    ASSERT_GE(module, 32);
    ASSERT_TRUE(kernel::HasExportTable(module));
    void* open = kernel::GetProcAddress(module, "FOpenInf");
    EXPECT_EQ(open, reinterpret_cast<void*>(&FOPENINF));
    EXPECT_STREQ(kernel::GetProcSignature(module, open), "hss");
    char caption[81];
    // The length leaves out the terminating zero.
    EXPECT_EQ(kernel::LoadString(module, merok::mcomstf::kStrCaption, caption, sizeof caption), 21);
    EXPECT_STREQ(caption, "Merok Install Message");
    // The window procedures by ordinal, the dialog templates among the resources.
    EXPECT_EQ(kernel::GetProcAddress(module, kernel::Ordinal(2)),
              reinterpret_cast<void*>(&merok::mcomstf::GAUGEWNDPROC));
    EXPECT_EQ(kernel::GetProcAddress(module, kernel::Ordinal(5)),
              reinterpret_cast<void*>(&merok::mcomstf::SHAREDDLGPROC));
    // Adding up the ids makes the result independent of the order in which resources are listed.
    int dialogs = 0;
    for (const kernel::ResourceEntry& r : kernel::ModuleResources(module))
        if (!r.type.text && r.type.id == kernel::RT_DIALOG && !r.name.text) dialogs += r.name.id;
    EXPECT_EQ(dialogs, 3 + 4 + 5);
    kernel::FreeLibrary(module);
}

}  // namespace
