// The links among objects written after them and read back for copies of them: bound to the
// copies (their members included), their fields kept, named anew where the screen has their
// names, and a value that does not hold whole, sound link records refused with no link made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlutil/util_screens.h"

namespace {

// A container value over a byte buffer.
struct Buffer {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
};
std::int16_t Write(void* value, const void* source, std::uint16_t count) {
    auto* b = static_cast<Buffer*>(value);
    const auto* s = static_cast<const std::uint8_t*>(source);
    b->bytes.resize(std::max(b->bytes.size(), b->at + count));
    std::copy(s, s + count, b->bytes.begin() + static_cast<std::ptrdiff_t>(b->at));
    b->at += count;
    return static_cast<std::int16_t>(count);
}
std::int16_t Read(void* value, void* destination, std::uint16_t count) {
    auto* b = static_cast<Buffer*>(value);
    const std::size_t n = std::min<std::size_t>(count, b->bytes.size() - b->at);
    if (n) std::memcpy(destination, b->bytes.data() + b->at, n);
    b->at += n;
    return static_cast<std::int16_t>(n);
}

class ClipboardLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        UtilSetValueIo({&Write, &Read});
        for (auto* o : {&text_, &button_, &group_, &left_}) screen_.objects.push_back(o);
        text_.name = "Text1";
        button_.name = "Button1";
        group_.name = "Group1";
        group_.type = kObjectGroup;
        group_.members = {&member_};
        member_.group = &group_;
        member_.name = "Option1";
        left_.name = "Left1";
        text2_.name = "Text2";
        button2_.name = "Button2";
        group2_.name = "Group2";
        copies_ = {&text2_, &button2_, &group2_};
        group2_.members = {&member2_};
    }
    void TearDown() override {
        LinkFreeScreen(&screen_);
        UtilSetValueIo({});
    }
    static UtilList* ListOf(const std::vector<ScreenObjectRecord*>& objects) {
        UtilList* list = UtilListNew(0);
        for (ScreenObjectRecord* o : objects) UtilListAppend(list, o);
        return list;
    }
    // Writes the links among the objects, rewound for reading.
    Buffer Written(const std::vector<ScreenObjectRecord*>& objects) {
        Buffer value;
        UtilList* list = ListOf(objects);
        EXPECT_EQ(LinkWriteLinks(&value, list), 0);
        UtilListDestroy(list);
        value.at = 0;
        return value;
    }
    std::int16_t ReadInto(Buffer& value) {
        UtilList* list = ListOf(copies_);
        const std::int16_t answer = LinkReadLinks(&screen_, &value, 1145, list);
        UtilListDestroy(list);
        return answer;
    }
    std::size_t LinkCount() {
        std::size_t n = 0;
        for (LinkRecord* l = LinkNextOfScreen(&screen_, nullptr); l; l = LinkNextOfScreen(&screen_, l)) ++n;
        return n;
    }

    ScreenRecord screen_;
    ScreenObjectRecord text_, button_, group_, member_, left_;
    // What a paste read back: not on the screen yet.
    ScreenObjectRecord text2_, button2_, group2_, member2_;
    std::vector<ScreenObjectRecord*> copies_;
};

TEST_F(ClipboardLinksTest, LinksComeBackBoundToTheCopiesUnderFreeNames) {
    LinkRecord* first = LinkCreate(&screen_, &text_, nullptr, 189, &button_, nullptr, 89);
    LinkRecord* into_group = LinkCreate(&screen_, &button_, nullptr, 210, &member_, nullptr, 114);
    LinkRecord* away = LinkCreate(&screen_, &text_, nullptr, 189, &left_, nullptr, 89);
    LinkRecord* second = LinkCreate(&screen_, &text_, nullptr, 106, &member_, nullptr, 220);
    ASSERT_TRUE(first && into_group && away && second);
    into_group->name = "Flow2";
    first->line_width = 3;
    first->line_color = 0x00C00000;
    first->enabled = 0;
    first->auto_disable = 1;
    first->description = "copied";
    first->behaviour_name = "Blink";

    Buffer value = Written({&text_, &button_, &group_});
    ASSERT_EQ(ReadInto(value), 0);
    EXPECT_EQ(value.at, value.bytes.size());  // the whole record read
    EXPECT_EQ(merok::outside::LinkCalls().back(), "read 1145 Text2 Button2 Group2");
    // The link to the object left out stays behind; the others join the copies, each from
    // end's links in their order, with the names free on the screen.
    LinkRecord* copy = LinkNextOfObject(&text2_, kLinkFromSide, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->to.object, &button2_);
    EXPECT_EQ(copy->name, "Link2");  // Link1 is taken; Link2 was renamed Flow2
    EXPECT_EQ(copy->screen, &screen_);
    EXPECT_EQ((std::vector<std::uint32_t>{copy->cause, copy->behaviour, copy->line_width, copy->line_color,
                                          copy->enabled, copy->auto_disable}),
              (std::vector<std::uint32_t>{189, 89, 3, 0x00C00000, 0, 1}));
    EXPECT_EQ(copy->description, "copied");
    EXPECT_EQ(copy->behaviour_name, "Blink");
    LinkRecord* copy_second = LinkNextOfObject(&text2_, kLinkFromSide, copy);
    ASSERT_NE(copy_second, nullptr);
    EXPECT_EQ(copy_second->to.object, &member2_);
    EXPECT_EQ(copy_second->name, "Link5");
    EXPECT_EQ(LinkNextOfObject(&text2_, kLinkFromSide, copy_second), nullptr);
    LinkRecord* copy_flow = LinkNextOfObject(&button2_, kLinkFromSide, nullptr);
    ASSERT_NE(copy_flow, nullptr);
    EXPECT_EQ(copy_flow->to.object, &member2_);
    EXPECT_EQ(copy_flow->name, "Flow1");
    EXPECT_EQ((std::vector<std::uint32_t>{copy_flow->cause, copy_flow->behaviour}),
              (std::vector<std::uint32_t>{210, 114}));
    // The originals keep theirs.
    EXPECT_EQ(LinkNextOfObject(&text_, kLinkFromSide, nullptr), first);
    EXPECT_EQ(first->to.object, &button_);
    EXPECT_EQ(LinkCount(), 7u);

    // Read again: every name is taken now.
    value.at = 0;
    ASSERT_EQ(ReadInto(value), 0);
    std::vector<std::string> names;
    for (LinkRecord* l = LinkNextOfScreen(&screen_, nullptr); l; l = LinkNextOfScreen(&screen_, l))
        names.push_back(l->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Link1", "Flow2", "Link3", "Link4", "Link2", "Link5",
                                               "Flow1", "Link6", "Link7", "Flow3"}));
}

TEST_F(ClipboardLinksTest, AValueWithoutWholeSoundRecordsMakesNoLink) {
    ASSERT_NE(LinkCreate(&screen_, &text_, nullptr, 189, &button_, nullptr, 89), nullptr);
    ASSERT_NE(LinkCreate(&screen_, &button_, nullptr, 189, &member_, nullptr, 89), nullptr);
    const Buffer whole = Written({&text_, &button_, &group_});
    // Every value cut short.
    for (std::size_t n = 0; n < whole.bytes.size(); ++n) {
        Buffer cut{{whole.bytes.begin(), whole.bytes.begin() + static_cast<std::ptrdiff_t>(n)}, 0};
        EXPECT_EQ(ReadInto(cut), -1) << n;
    }
    // Ends beyond the objects read, on one object, or more links than allowed.
    const struct {
        std::size_t at;
        std::uint8_t byte;
    } damaged[] = {{2, 4}, {4, 200}, {4, 0}, {1, 0x7F}};
    for (const auto& d : damaged) {
        Buffer bad = whole;
        bad.bytes[d.at] = d.byte;
        EXPECT_EQ(ReadInto(bad), -1) << d.at;
    }
    EXPECT_EQ(LinkNextOfObject(&text2_, kLinkFromSide, nullptr), nullptr);
    EXPECT_EQ(LinkCount(), 2u);
    // No links at all: nothing to read but the count.
    Buffer none = Written({&left_});
    EXPECT_EQ(none.bytes, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(ReadInto(none), 0);
}

}  // namespace
