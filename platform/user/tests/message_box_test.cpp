/*
 * Checks where a message box's answer comes from: the default button, an installed provider, or a
 * line typed at a terminal. The default answer is computed straight from the style word, while the
 * terminal prompt runs on in-memory streams. The provider outlasts the call that sets it, so the
 * test that installs one also removes it.
 */
#include "platform/user/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(MessageBox, DefaultAnswers) {
    struct Case {
        std::uint16_t style;
        int answer;
    };
    const Case cases[] = {
        {merok::user::MB_OK, merok::user::IDOK},
        {merok::user::MB_OKCANCEL | merok::user::MB_DEFBUTTON2, merok::user::IDCANCEL},
        {merok::user::MB_YESNOCANCEL | merok::user::MB_DEFBUTTON3, merok::user::IDCANCEL},
        {merok::user::MB_YESNO, merok::user::IDYES},
        {merok::user::MB_YESNO | merok::user::MB_DEFBUTTON3,
         merok::user::IDYES},  // no third button: the first
        {merok::user::MB_ABORTRETRYIGNORE | merok::user::MB_DEFBUTTON2, merok::user::IDRETRY},
        {merok::user::MB_RETRYCANCEL | merok::user::MB_SYSTEMMODAL, merok::user::IDRETRY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merok::user::DefaultMessageBoxAnswer(c.style), c.answer) << c.style;
}

TEST(MessageBox, ProviderAnswersAndSeesTheBox) {
    std::string seen;
    // The callback writes to a local by reference, so it must be gone before this test returns.
    // Setting an empty provider below does that.
    merok::user::SetMessageBoxProvider(
        [&](std::uint16_t, std::string_view text, std::string_view caption, std::uint16_t style) {
            seen = std::string(caption) + "|" + std::string(text) + "|" + std::to_string(style);
            return merok::user::IDNO;
        });
    EXPECT_EQ(merok::user::MessageBox(0, "Save?", "Jor", merok::user::MB_YESNO), merok::user::IDNO);
    EXPECT_EQ(seen, "Jor|Save?|4");
    merok::user::SetMessageBoxProvider({});
    // Tests run without a terminal: the default button answers.
    EXPECT_EQ(merok::user::MessageBox(0, "x", nullptr,
                                      merok::user::MB_OKCANCEL | merok::user::MB_DEFBUTTON2),
              merok::user::IDCANCEL);
}

TEST(MessageBox, TerminalPrompt) {
    struct Case {
        const char* input;
        std::uint16_t style;
        int answer;
    };
    // An answer may be a letter or a whole word, with blanks before it. An empty line or the end
    // of input takes the default, and unknown lines are passed over: x, then q, then c gives
    // Cancel.
    const Case cases[] = {
        {"n\n", merok::user::MB_YESNO, merok::user::IDNO},
        {"  retry\n", merok::user::MB_ABORTRETRYIGNORE, merok::user::IDRETRY},
        {"\n", merok::user::MB_OKCANCEL | merok::user::MB_DEFBUTTON2, merok::user::IDCANCEL},
        {"", merok::user::MB_YESNO, merok::user::IDYES},
        {"x\nq\nc\n", merok::user::MB_YESNOCANCEL, merok::user::IDCANCEL},
    };
    for (const auto& c : cases) {
        std::string input = c.input;
        // The size counts the closing NUL, so the empty input still makes a one-byte buffer;
        // fmemopen may refuse a size of zero.
        std::FILE* in = fmemopen(input.data(), input.size() + 1, "r");
        char* out_buf = nullptr;
        std::size_t out_size = 0;
        std::FILE* out = open_memstream(&out_buf, &out_size);
        EXPECT_EQ(merok::user::TerminalMessageBox(in, out, "Caf\xE9", "Title", c.style), c.answer)
            << c.input;
        std::fclose(in);
        // Closing the stream flushes it and settles out_buf, which is then the caller's to free.
        std::fclose(out);
        EXPECT_EQ(std::string(out_buf).rfind("Title\nCaf\xC3\xA9\n", 0), 0u);
        std::free(out_buf);
    }
}

}  // namespace
