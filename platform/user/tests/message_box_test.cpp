#include "user/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "user/top_windows.h"

namespace {

TEST(MessageBox, DefaultAnswers) {
    struct Case {
        std::uint16_t style;
        int answer;
    };
    const Case cases[] = {
        {user::MB_OK, user::IDOK},
        {user::MB_OKCANCEL | user::MB_DEFBUTTON2, user::IDCANCEL},
        {user::MB_YESNOCANCEL | user::MB_DEFBUTTON3, user::IDCANCEL},
        {user::MB_YESNO, user::IDYES},
        {user::MB_YESNO | user::MB_DEFBUTTON3, user::IDYES},  // no third button: the first
        {user::MB_ABORTRETRYIGNORE | user::MB_DEFBUTTON2, user::IDRETRY},
        {user::MB_RETRYCANCEL | user::MB_SYSTEMMODAL, user::IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(user::DefaultMessageBoxAnswer(c.style), c.answer) << c.style;
}

TEST(MessageBox, ProviderAnswersAndSeesTheBox) {
    std::string seen;
    user::SetMessageBoxProvider(
        [&](std::uint16_t, std::string_view text, std::string_view caption, std::uint16_t style) {
            seen = std::string(caption) + "|" + std::string(text) + "|" + std::to_string(style);
            return user::IDNO;
        });
    EXPECT_EQ(user::MessageBox(0, "Save?", "Jor", user::MB_YESNO), user::IDNO);
    EXPECT_EQ(seen, "Jor|Save?|4");
    user::SetMessageBoxProvider({});
    // Tests run without a terminal: the default button answers.
    EXPECT_EQ(user::MessageBox(0, "x", nullptr, user::MB_OKCANCEL | user::MB_DEFBUTTON2),
              user::IDCANCEL);
}

TEST(MessageBox, TerminalPrompt) {
    struct Case {
        const char* input;
        std::uint16_t style;
        int answer;
    };
    const Case cases[] = {
        {"n\n", user::MB_YESNO, user::IDNO},
        {"  retry\n", user::MB_ABORTRETRYIGNORE, user::IDRETRY},
        {"\n", user::MB_OKCANCEL | user::MB_DEFBUTTON2, user::IDCANCEL},
        {"", user::MB_YESNO, user::IDYES},
        {"x\nq\nc\n", user::MB_YESNOCANCEL, user::IDCANCEL},
    };
    for (const auto& c : cases) {
        std::string input = c.input;
        std::FILE* in = fmemopen(input.data(), input.size() + 1, "r");
        char* out_buf = nullptr;
        std::size_t out_size = 0;
        std::FILE* out = open_memstream(&out_buf, &out_size);
        EXPECT_EQ(user::TerminalMessageBox(in, out, "Caf\xE9", "Title", c.style), c.answer)
            << c.input;
        std::fclose(in);
        std::fclose(out);
        EXPECT_EQ(std::string(out_buf).rfind("Title\nCaf\xC3\xA9\n", 0), 0u);
        std::free(out_buf);
    }
}

TEST(TopWindows, ActivationBringsToFront) {
    int activated = 0;
    user::HWND a = user::RegisterTopWindow("First", [&] { ++activated; });
    user::HWND b = user::RegisterTopWindow("A long caption of the second window");
    EXPECT_EQ(user::TopWindows(), (std::vector<user::HWND>{b, a}));
    EXPECT_TRUE(user::SetActiveWindow(a));
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(user::GetActiveWindow(), a);
    char buf[7];
    EXPECT_EQ(user::GetWindowText(b, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "A long");
    user::UnregisterTopWindow(a);
    user::UnregisterTopWindow(b);
    EXPECT_FALSE(user::SetActiveWindow(a));
    EXPECT_TRUE(user::TopWindows().empty());
}

}  // namespace
