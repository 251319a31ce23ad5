// The template rewrite: the modal frame, and the private class taken out of each menu form;
// and the template handler of a registered module.
#include "dialog3d/template_rewrite.h"
#include "dialog3d/tests/dialog3d_fixture.h"
#include "platform/user/dialog_template.h"
#include "platform/user/window_class.h"

namespace merok::dialog3d::testing {
namespace {

using namespace merok::user;

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION;

// A template with the menu field's bytes as given and the class, caption and one item.
std::vector<std::uint8_t> Template(const std::vector<std::uint8_t>& menu, const std::string& cls) {
    ByteWriter w;
    w.u32(kStyle).u8(1).i16(1).i16(2).i16(100).i16(50);
    w.bytes(menu).cstr(cls).cstr("Cap");
    w.i16(4).i16(4).i16(40).i16(14).u16(1).u32(WS_CHILD | BS_PUSHBUTTON).u8(kDialogClassButton);
    w.cstr("OK").u8(0);
    return w.take();
}

const std::vector<std::uint8_t> kNoMenu = {0};
const std::vector<std::uint8_t> kNamedMenu = {'M', 'e', 'n', 'u', 0};
const std::vector<std::uint8_t> kNumberedMenu = {0xFF, 0x00, 0x05};  // menu 0x0500

TEST(TemplateRewrite, ThePrivateClassGoesForEachMenuForm) {
    struct Case {
        const std::vector<std::uint8_t>* menu;
        std::string cls;
        bool removed;
    } cases[] = {
        {&kNoMenu, "MerokDialogNC01", true},
        {&kNoMenu, "MerokDialog01", true},
        {&kNamedMenu, "merokdialognc01", true},
        {&kNumberedMenu, "MEROKDIALOG01", true},
        {&kNoMenu, "OtherClass", false},
        {&kNumberedMenu, "MerokDialogNC011", false},
        {&kNamedMenu, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        std::vector<std::uint8_t> block = Template(*c.menu, c.cls);
        const std::vector<std::uint8_t> original = block;
        RewriteDialogTemplate(block, kOptionRemoveClass);
        ASSERT_EQ(block.size(), original.size());
        if (!c.removed) {
            EXPECT_EQ(block, original);
            continue;
        }
        // The bytes behind the name moved down over it; the block's end repeats what was there.
        std::vector<std::uint8_t> expected = Template(*c.menu, "");
        expected.insert(expected.end(), original.end() - static_cast<long>(c.cls.size()),
                        original.end());
        EXPECT_EQ(block, expected);
        DialogTemplate t = ParseDialogTemplate(block);
        EXPECT_EQ(t.class_name, "");
        EXPECT_EQ(t.caption, "Cap");
        ASSERT_EQ(t.items.size(), 1u);
        EXPECT_EQ(t.items[0].text.text, "OK");
    }
}

TEST(TemplateRewrite, TheModalFrameIsForcedIntoTheStyle) {
    std::vector<std::uint8_t> block = Template(kNoMenu, "MerokDialog01");
    RewriteDialogTemplate(block, kOptionModalFrame);
    EXPECT_EQ(ParseDialogTemplate(block).style, kStyle | DS_MODALFRAME);
    EXPECT_EQ(ParseDialogTemplate(block).class_name, "MerokDialog01");
    // Cut short: the style is still reached, the class is not, nothing is read past the end.
    std::vector<std::uint8_t> cut(block.begin(), block.begin() + 14);
    std::vector<std::uint8_t> before = cut;
    RewriteDialogTemplate(cut, kOptionModalFrame | kOptionRemoveClass);
    EXPECT_EQ(cut[0], before[0] | DS_MODALFRAME);
    EXPECT_TRUE(std::equal(cut.begin() + 4, cut.end(), before.begin() + 4));
    std::vector<std::uint8_t> tiny = {1, 2};
    RewriteDialogTemplate(tiny, kOptionModalFrame);
    EXPECT_EQ(tiny, (std::vector<std::uint8_t>{1, 2}));
}

using TemplateLoaderTest = Dialog3dTest;

TEST_F(TemplateLoaderTest, RegisteredModulesLoadRewrittenTemplates) {
    HWND holder = MakeHolder();
    // Unregistered, the private class is unknown and the dialog cannot be made.
    EXPECT_FALSE(CreateDialog(TestInstance(), "PRIVATE", holder, nullptr));
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    MEROKDIALOGSETOPTIONS(HWND{}, kOptionRemoveClass | kOptionModalFrame);
    HWND dlg = CreateDialog(TestInstance(), "PRIVATE", holder, nullptr);
    ASSERT_TRUE(dlg);
    char cls[32] = {};
    GetClassName(dlg, cls, sizeof cls);
    EXPECT_STREQ(cls, kDialogClass);
    EXPECT_TRUE(GetWindowLong(dlg, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_DLGMODALFRAME));
    DestroyWindow(dlg);
    // Without the removal the class stays.
    MEROKDIALOGSETOPTIONS(HWND{}, kOptionModalFrame);
    EXPECT_FALSE(CreateDialog(TestInstance(), "PRIVATE", holder, nullptr));
}

TEST_F(TemplateLoaderTest, ForcedModalFrameActsForEveryTask) {
    HWND holder = MakeHolder();
    auto modal_frame = [](HWND dlg) {
        return (GetWindowLong(dlg, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_DLGMODALFRAME)) != 0;
    };
    HWND before = CreateDialog(TestInstance(), "PLAIN", holder, nullptr);
    ASSERT_TRUE(before);
    EXPECT_FALSE(modal_frame(before));
    EXPECT_TRUE(MEROKDIALOGFORCEMODALFRAME(TestInstance(), kTrue));
    {
        kernel::TaskContext other(0x201);  // a task that never registered
        HWND dlg = CreateDialog(TestInstance(), "PLAIN", holder, nullptr);
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(modal_frame(dlg));
        EXPECT_EQ(FindDialog(dlg), nullptr);  // no set-up without a registration
        DestroyWindow(dlg);
    }
    EXPECT_FALSE(MEROKDIALOGFORCEMODALFRAME(TestInstance(), kTrue));  // already there
    ASSERT_EQ(Lib().tasks.size(), 1u);
    EXPECT_EQ(Lib().tasks.front().options, kOptionModalFrame);
    // The private class is not removed by a modal-frame record alone.
    EXPECT_FALSE(CreateDialog(TestInstance(), "PRIVATE", holder, nullptr));
    EXPECT_TRUE(MEROKDIALOGFORCEMODALFRAME(TestInstance(), kFalse));
    EXPECT_TRUE(Lib().tasks.empty());
    EXPECT_FALSE(MEROKDIALOGFORCEMODALFRAME(TestInstance(), kFalse));
    HWND after = CreateDialog(TestInstance(), "PLAIN", holder, nullptr);
    EXPECT_FALSE(modal_frame(after));
    DestroyWindow(after);
    DestroyWindow(before);
}

std::vector<HINSTANCE> loaded_through;

HGLOBAL RecordingHandler(HGLOBAL memory, HINSTANCE instance, HRSRC resource) {
    loaded_through.push_back(instance);
    return DefaultResourceHandler(memory, instance, resource);
}

TEST_F(TemplateLoaderTest, EachModuleLoadsThroughTheHandlerItHadBefore) {
    static const kernel::ModuleDefinition other_def{
        "D3DOTHER", nullptr, 0, nullptr, 0, kTestResources, kTestResourcesCount};
    kernel::RegisterBuiltinModule(&other_def);
    const HINSTANCE other = kernel::LoadLibrary("D3DOTHER");
    ASSERT_GE(other, 32);
    HWND holder = MakeHolder();
    loaded_through.clear();
    SetResourceHandler(TestInstance(), ResourceName(kernel::RT_DIALOG), &RecordingHandler);
    ASSERT_TRUE(MEROKDIALOGREGISTER(TestInstance()));
    ASSERT_TRUE(MEROKDIALOGFORCEMODALFRAME(other, kTrue));
    // The registered task loads from the other module: the options are the task's, the
    // template comes through the other module's own handler, not the first module's.
    HWND dlg = CreateDialog(other, "PLAIN", holder, nullptr);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(loaded_through.empty());
    DestroyWindow(dlg);
    dlg = CreateDialog(TestInstance(), "PLAIN", holder, nullptr);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(loaded_through, std::vector<HINSTANCE>{TestInstance()});
    DestroyWindow(dlg);
    MEROKDIALOGFORCEMODALFRAME(other, kFalse);
    MEROKDIALOGUNREGISTER();
    SetResourceHandler(TestInstance(), ResourceName(kernel::RT_DIALOG), nullptr);
    kernel::FreeLibrary(other);
}

}  // namespace
}  // namespace merok::dialog3d::testing
