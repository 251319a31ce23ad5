/*
 * Turns a box's style word into a button list and gets one button's id as the answer. A call
 * copies the installed provider under the mutex and runs the copy; with none installed, the
 * fallback prompts on the terminal or takes the default button. The prompt and the default choice
 * both start from the same button table, so labels, order and ids agree in each path.
 */
#include "platform/user/message_box.h"

#include <unistd.h>

#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/ansi.h"

namespace merok::user {
std::vector<MessageBoxButton> MessageBoxButtons(std::uint16_t style) {
    // Only the low four bits choose the set, so icon, default-button and modal bits may be
    // present; MB_OK and undefined types get OK alone.
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO:
            return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default:
            return {{IDOK, "OK"}};
    }
}

namespace {

// The label without its mnemonic mark.
const char* LabelName(const MessageBoxButton& b) {
    return b.label[0] == '&' ? b.label + 1 : b.label;
}

std::mutex g_mu;
MessageBoxProvider g_provider;

int DefaultProvider(std::uint16_t, std::string_view text, std::string_view caption,
                    std::uint16_t style) {
    if (::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO))
        return TerminalMessageBox(stdin, stderr, text, caption, style);
    // Nobody to ask: the box is written down, and its default button answers.
    std::fprintf(stderr, "%s: %s\n", kernel::AnsiToUtf8(caption).c_str(),
                 kernel::AnsiToUtf8(text).c_str());
    return DefaultMessageBoxAnswer(style);
}

}  // namespace

void SetMessageBoxProvider(MessageBoxProvider provider) {
    std::lock_guard lock(g_mu);
    g_provider = std::move(provider);
}

int MessageBox(std::uint16_t owner, const char* text, const char* caption, std::uint16_t style) {
    MessageBoxProvider provider;
    {
        // The lock covers only the copy: a provider may then open another box or replace the
        // provider without deadlocking on this non-recursive mutex.
        std::lock_guard lock(g_mu);
        provider = g_provider;
    }
    std::string_view t = text ? text : "", c = caption ? caption : "Error";
    return provider ? provider(owner, t, c, style) : DefaultProvider(owner, t, c, style);
}

bool HasMessageBoxProvider() {
    std::lock_guard lock(g_mu);
    return static_cast<bool>(g_provider);
}

int DefaultMessageBoxAnswer(std::uint16_t style) {
    auto buttons = MessageBoxButtons(style);
    // The default-button bits become a zero-based index: MB_DEFBUTTON2, 0x0100, gives 1. An index
    // past the end falls back to the first button, as with MB_OK | MB_DEFBUTTON3, where 2 is not
    // below size 1.
    std::size_t index = (style & MB_DEFMASK) >> 8;
    return buttons[index < buttons.size() ? index : 0].id;
}

int TerminalMessageBox(std::FILE* in, std::FILE* out, std::string_view text,
                       std::string_view caption, std::uint16_t style) {
    auto buttons = MessageBoxButtons(style);
    int fallback = DefaultMessageBoxAnswer(style);
    std::fprintf(out, "%s\n%s\n", merok::kernel::AnsiToUtf8(caption).c_str(),
                 merok::kernel::AnsiToUtf8(text).c_str());
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (const auto& b : buttons) {
            const char* name = LabelName(b);
            std::fprintf(out, "[%c]%s ", name[0], name + 1);
        }
        std::fprintf(out, "? ");
        std::fflush(out);
        // Input longer than 63 characters stays in the stream, and its next piece is read as the
        // next attempt's answer.
        char line[64];
        if (!std::fgets(line, sizeof line, in)) return fallback;
        char first = 0;
        for (char* p = line; *p && !first; ++p)
            if (!std::isspace(static_cast<unsigned char>(*p))) first = *p;
        if (!first) return fallback;
        // Only the typed letter is upper-cased, so each label must begin with a capital, and no
        // two labels of one box may share it. "yes" picks Yes by its "y".
        for (const auto& b : buttons)
            if (std::toupper(static_cast<unsigned char>(first)) == LabelName(b)[0]) return b.id;
    }
    return fallback;
}

}  // namespace merok::user
