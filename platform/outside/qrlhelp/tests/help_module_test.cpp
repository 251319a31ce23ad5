// The help module records each request and answers as its callers rely on.
#include <gtest/gtest.h>

#include "platform/outside/bind_export.h"
#include "platform/outside/qrlhelp/qrlhelp.h"
#include "platform/outside/qrlutil/util_screens.h"

namespace {

using merok::outside::HelpCalls;
using merok::user::HWND;

// The exact list at the end fixes both the order and the text of the lines, so a change of wording
// in the module shows here. The opening Take drops what earlier calls left in the shared log.
TEST(HelpModule, RequestsAreRecordedWithTheirTopics) {
    HelpCalls().Take();
    EXPECT_EQ(HelpShowTopic(HWND{}, "qrl_help.hlp", kHelpContext, 3005), 1);
    EXPECT_EQ(HelpShowTopic(HWND{}, "qrl_help.hlp", kHelpPartialKey,
                            reinterpret_cast<std::uintptr_t>("")),
              1);
    // An empty or null file answers 0 yet is logged, which is why the expected lines have two
    // blanks before 257.
    EXPECT_EQ(HelpShowTopic(HWND{}, "", kHelpKey, reinterpret_cast<std::uintptr_t>("Grid")), 0);
    EXPECT_EQ(HelpShowTopic(HWND{}, nullptr, kHelpKey, 0), 0);
    HelpMenuSelect(HWND{}, 101, 0x10);
    HelpToolHint(HWND{}, -1);
    EXPECT_EQ(HelpHookDialog(HWND{}), 1);
    HelpAttachWindow();
    HelpTerminate();
    EXPECT_EQ(HelpCalls().Take(),
              (std::vector<std::string>{
                  "HelpShowTopic qrl_help.hlp 1 3005", "HelpShowTopic qrl_help.hlp 261 \"\"",
                  "HelpShowTopic  257 \"Grid\"", "HelpShowTopic  257 \"\"", "HelpMenuSelect 101 16",
                  "HelpToolHint -1", "HelpHookDialog", "HelpAttachWindow", "HelpTerminate"}));
}

TEST(HelpModule, TheContextBracketGoesThroughItsTable) {
    auto* set_context = merok::outside::BindExport<decltype(HelpSetContext)>("QRLHELP", 2);
    ASSERT_EQ(set_context, &HelpSetContext);
    // The call answers the context it replaces, so passing that answer back restores the old
    // context and must return 1001.
    std::uint32_t before = set_context(1001);
    EXPECT_EQ(set_context(before), 1001u);
    EXPECT_EQ(merok::outside::BindExport<decltype(HelpShowTopic)>("QRLHELP", 1), &HelpShowTopic);
}

}  // namespace
