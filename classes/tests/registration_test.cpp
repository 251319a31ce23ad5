// The classes handed to the language module: per class its identifier, the rows handed over
// (the common members its type keeps, then its own) and the first and last of them; the
// registration one class at a time; the rows accepted by a real script session; property
// lookup by name and the bind string split.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "classes/qrladt.h"
#include "platform/outside/qrllang/lang_state.h"
#include "platform/outside/qrllang/qrllang.h"
#include "testkit/recording_host.h"
#include "zsi_register.h"

namespace {

struct Expected {
    const char* name;
    std::uint32_t id;
    std::uint16_t properties, methods;
    const char *first_property, *last_property, *first_method, *last_method;
};

// Counts from the class table and the exclusion masks: e.g. a ListBox loses Transparent,
// Justify, LineWidth and LineColor (31 common + 11 own), keeps all 26 common methods (+ 15).
constexpr Expected kClasses[] = {
    {"Object", 256, 35, 26, "Enabled", "Parent", "New", "Repaint"},
    {"StaticText", 258, 30, 26, "Enabled", "Parent", "New", "Repaint"},
    {"Rectangle", 259, 39, 28, "Enabled", "PictureJustify", "New", "PictureLoad"},
    {"Ellipse", 261, 39, 28, "Enabled", "PictureJustify", "New", "PictureLoad"},
    {"LineObject", 260, 32, 25, "Enabled", "EndY", "New", "Repaint"},
    {"TimerObject", 262, 12, 23, "Enabled", "AutoDisable", "New", "Repaint"},
    {"Group", 271, 29, 29, "Enabled", "Hwnd", "New", "PictureLoad"},
    {"CommandButton", 263, 36, 29, "Enabled", "Cancel", "New", "PictureLoad"},
    {"OptionButton", 265, 34, 27, "Enabled", "State", "New", "SetFocus"},
    {"CheckBox", 266, 35, 27, "Enabled", "ThreeState", "New", "SetFocus"},
    {"ListBox", 267, 42, 41, "Enabled", "Contents", "New", "SetFocus"},
    {"ComboBox", 268, 37, 40, "Enabled", "Contents", "New", "LimitText"},
    {"TextBox", 269, 45, 44, "Enabled", "ShowSelection", "New", "SetTabStops"},
    {"ScrollBar", 270, 31, 26, "Enabled", "SmallChange", "New", "SetFocus"},
    {"AppWindow", 257, 46, 49, "Enabled", "HelpButton", "New", "MenuFindID"},
    {"Link", 274, 15, 22, "Enabled", "ValidBehaviors", "Class", "SetBehavior"},
    {"Matrix", 285, 0, 71, nullptr, nullptr, "Class", "xferCell"},
    {"data", 289, 60, 141, "Enabled", "Hwnd", "New", "RightClickColumn"},
    {"Ole", 283, 20, 30, "Enabled", "Hwnd", "New", "SetFocus"},
    {"Chart", 287, 19, 31, "Enabled", "Hwnd", "New", "SetFocus"},
    {"Draw", 286, 35, 26, "Enabled", "Parent", "New", "Repaint"},
    {"ClipboardObject", 288, 1, 9, "Text", "Text", "New", "FormatAvailable"},
};

bool HasProperty(const merok::qrllang::KeptClass& c, const char* name) {
    for (std::uint16_t i = 0; i < c.property_count; ++i)
        if (std::strcmp(c.properties[i].name, name) == 0) return true;
    return false;
}

class RegistrationTest : public ::testing::Test {
protected:
    void TearDown() override { LangTerm(1); }
};

TEST_F(RegistrationTest, EveryClassIsHandedOverWithTheMembersItsTypeKeeps) {
    LangAdtRegistration record{};
    ADTREGISTER(&record, 1);
    EXPECT_EQ(record.next_class, 0);
    EXPECT_EQ(record.flags, 2);
    EXPECT_EQ(record.object_properties, 35);
    EXPECT_EQ(record.object_methods, 26);
    const auto& kept = merok::qrllang::state().classes;
    ASSERT_EQ(kept.size(), std::size(kClasses));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Expected& e = kClasses[i];
        const auto& c = kept[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(c.name, e.name);
        EXPECT_EQ(c.class_id, e.id);
        EXPECT_STREQ(c.module, "qrladt.dll");
        ASSERT_EQ(c.property_count, e.properties);
        ASSERT_EQ(c.method_count, e.methods);
        if (e.first_property) {
            EXPECT_STREQ(c.properties[0].name, e.first_property);
            EXPECT_STREQ(c.properties[c.property_count - 1].name, e.last_property);
        }
        EXPECT_STREQ(c.methods[0].name, e.first_method);
        EXPECT_STREQ(c.methods[c.method_count - 1].name, e.last_method);
        // Every row is called by ordinal; the constructor through control code 41.
        for (std::uint16_t m = 0; m < c.method_count; ++m) {
            EXPECT_TRUE(c.methods[m].flags & 0x20);
            EXPECT_EQ((c.methods[m].flags & 0x10) != 0, c.methods[m].id == 0) << c.methods[m].name;
        }
    }
    // Excluded members: a ListBox has no Transparent, a Link no New of the Object class (its
    // own is the second-last row), the clipboard no Name.
    EXPECT_FALSE(HasProperty(kept[10], "Transparent"));
    EXPECT_TRUE(HasProperty(kept[10], "LineStyle"));
    EXPECT_FALSE(HasProperty(kept[21], "Name"));
    EXPECT_STREQ(kept[15].methods[kept[15].method_count - 2].name, "New");
    EXPECT_EQ(kept[15].ordinal, 212u);
    EXPECT_EQ(kept[17].ordinal, 223u);
    // DoEventArgs takes further arguments: call kind 4, the event name declared.
    const auto& object = kept[0];
    EXPECT_STREQ(object.methods[19].name, "DoEventArgs");
    EXPECT_EQ(object.methods[19].flags & 0x0F, 4);
    EXPECT_EQ(object.methods[19].argc, 1);
}

TEST_F(RegistrationTest, OneClassAtATimeTakesTwentyTwoCallsAndOnlyTheLastEndsIt) {
    LangAdtRegistration record{};
    for (int i = 0; i < 21; ++i) {
        ADTREGISTER(&record, 0);
        EXPECT_EQ(record.flags, 0);
        EXPECT_EQ(record.next_class, i + 1);
    }
    ADTREGISTER(&record, 0);
    EXPECT_EQ(record.flags, 2);
    EXPECT_EQ(record.next_class, 0);
    EXPECT_STREQ(QLADTPREFIXFORTYPE(11), "List");
    EXPECT_STREQ(QLADTPREFIXFORTYPE(20), "");
}

TEST_F(RegistrationTest, AScriptSessionAcceptsEveryClassAndCompilesWithThem) {
    ZSISESSION session = 0;
    ASSERT_EQ(ZSIOPEN("Test host", "", merok::testkit::RecordingHost::proc(), &session), 0);
    std::uint32_t handle = 0;
    ASSERT_EQ(LangInit(0, &handle, 1), 0);  // loads QRLADT by name and registers everything
    ASSERT_EQ(merok::qrllang::state().classes.size(), std::size(kClasses));
    EXPECT_EQ(LangServeSession(session), 0);
    const std::string source =
        "Sub Main\n"
        "  Dim l As ListBox\n  Dim d As data\n  Dim m As Matrix\n  Dim n As String\n"
        "  Bind l = [Screen1!List1]\n"
        "  n = l.FindProperty(\"\", -1)\n  l.Text = \"x\"\n  n = l.Contents\n"
        "  n = d.CellGetData(1, 2)\n  Set m = New Matrix\n"
        "End Sub\n";
    ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
    ZSIMODULE m = 0;
    EXPECT_EQ(ZSICOMPILE(session, "PROG", reinterpret_cast<uintptr_t>(&stream), nullptr,
                         ZSI_READ_STREAM, nullptr, ZSI_COMPILE_REPLACE, &m),
              0);
    LangEndSession(session);
    ZSICLOSE(session);
}

TEST(PropertyLookupTest, NamesAreFoundInTheClassThenTheCommonRows) {
    AdtPropertyRow row{};
    EXPECT_TRUE(ADTLOOKUP(11, "name", &row));
    EXPECT_STREQ(row.name, "Name");
    EXPECT_EQ(row.id, 18);
    EXPECT_TRUE(ADTLOOKUP(11, "ITEMCOUNT", &row));
    EXPECT_EQ(row.id, 101);
    EXPECT_TRUE(ADTLOOKUP(19, "Connection", &row));  // every data type takes the data rows
    EXPECT_EQ(row.type, 6);
    EXPECT_FALSE(ADTLOOKUP(29, "Name", &row));  // Matrix and Draw have no table
    EXPECT_FALSE(ADTLOOKUP(30, "Name", &row));
    EXPECT_FALSE(ADTLOOKUP(11, "NoSuch", &row));
}

TEST(NameExtractTest, BindStringsSplitAtTheFirstSeparator) {
    struct Case {
        std::string bind;
        bool separator;
        std::string screen, object;
    };
    const std::string long_name(300, 'x');
    const Case cases[] = {
        {"", false, "", ""},       {"!", true, "", ""},         {"S!o", true, "S", "o"},
        {"S\\o", true, "S", "o"},  {"a!b!c", true, "a", "b!c"}, {"o", false, "", "o"},
        {"S:x", false, "", "S:x"}, {long_name, false, "", ""},  {"S!" + long_name, true, "S", ""},
    };
    for (const Case& c : cases) {
        char screen[256] = "junk", object[256] = "junk";
        EXPECT_EQ(QLNAMEEXTRACT(c.bind.c_str(), screen, object) != 0, c.separator) << c.bind;
        EXPECT_EQ(screen, c.screen) << c.bind;
        EXPECT_EQ(object, c.object) << c.bind;
    }
    char one[256];
    EXPECT_EQ(QLNAMEEXTRACT("S!o", one, nullptr), 0);
}

}  // namespace
