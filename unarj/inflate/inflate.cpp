// inflate: extracts named members of an archive through the extraction server, which it
// loads from its own directory, with console callbacks that show the progress.
//   inflate archive name-or-@listfile ...
#include "arjx.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/module_loader.h"
#include "unarj/host_file.h"
#include "unarj/inflate/message_file.h"
#include "unarj/inflate/name_list.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace merok::inflate {
namespace {

constexpr const char* kMessageFileName = "vavediv5.ri";

// Exit codes: 1 for the usage text, the message file, a list file or memory; 2 when the
// extraction failed or left names unextracted.
constexpr int kExitUsage = 1;
constexpr int kExitIncomplete = 2;

enum class Side { none, archive, target };

// One row per result code that has a text of its own; side picks the words that close the line, so
// codes 1 and 4 share message 1031 and differ only in naming the compressed or the uncompressed
// file.
struct ResultText {
    int code;
    std::uint16_t message;  // 0: the program's own success text
    Side side;
};

const ResultText kResults[] = {
    {0, 0, Side::none},        {1, 1031, Side::archive},  {2, 1032, Side::archive},
    {3, 1033, Side::target},   {4, 1031, Side::target},   {5, 1034, Side::archive},
    {6, 1034, Side::target},   {7, 1035, Side::archive},  {8, 1035, Side::target},
    {9, 1036, Side::archive},  {10, 1036, Side::target},  {17, 1037, Side::archive},
    {18, 1038, Side::archive}, {19, 1039, Side::archive}, {20, 1040, Side::archive},
    {21, 1041, Side::archive}, {22, 1042, Side::archive}, {23, 1043, Side::none},
};
// Taken for a code without a row, such as 11; its own code of -1 is never compared.
constexpr ResultText kOtherResult = {-1, 1044, Side::none};

// Points at the MessageFile local to Run, so Text may be called only after Run has set it and
// before Run returns.
const MessageFile* g_messages = nullptr;
unsigned g_tick = 0;
// A member was named and has not been reported transferred: the server found it damaged (the
// run goes on) or the run ended on it with an error.
bool g_member_open = false;

// The leading backspace puts the text over the last spinner character, or over a trailing space
// when no tick came.
constexpr const char* kDamagedText = "\b Damaged (CRC or size check failed), not kept";
constexpr const char* kStoppedText = "\b Not extracted: stopped by the error below";

std::string Text(std::uint16_t m) {
    return std::string(g_messages->Get(m));
}

void Print(const std::string& s) {
    // fputs takes the text as it is, so a percent sign in a message is not read as a format.
    std::fputs(s.c_str(), stdout);
}

std::string ProgramDirectory() {
    std::error_code ec;
    // The link names the running program; when it cannot be read, the current directory stands in.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : exe.parent_path().string() + "/";
}

bool LoadMessages(MessageFile& messages, const std::string& path) {
    // These texts are built in, since the file that holds the others is the one that failed.
    const char* format = nullptr;
    switch (messages.Load(path)) {
        case MessageLoad::ok:
            return true;
        case MessageLoad::missing:
            format = "Missing message file \"%s\"\n";
            break;
        case MessageLoad::unreadable:
            format = "Error reading message file \"%s\"\n";
            break;
        case MessageLoad::invalid:
            format = "Invalid file specification \"%s\"\n";
            break;
        case MessageLoad::incompatible:
            format = "Incompatible version \"%s\"\n";
            break;
        case MessageLoad::empty:
            format = "Empty String file \"%s\"\n";
            break;
        case MessageLoad::no_memory:
            format = "Not enough memory \"%s\"\n";
            break;
    }
    std::printf(format, path.c_str());
    return false;
}

// Console callbacks.
void OnMessage(Unarj_Control*, const char* t) {
    std::printf("%.256s", t);
}
uint16_t OnError(Unarj_Control*, uint16_t code) {
    // The code is printed in hexadecimal: 22 appears as 16.
    std::printf("\nError of type %x\n\n", code);
    return 0;
}
void OnName(Unarj_Control*, const char* target) {
    // Still set from the member before, the flag means OnFinal never came for it, so that member's
    // line is finished before a new one starts.
    if (g_member_open) std::fputs(kDamagedText, stdout);
    g_member_open = true;
    std::printf("\n%s  ", merok::kernel::AnsiToUtf8(target).c_str());
}
void OnTick(Unarj_Control*) {
    static const char kSpinner[] = {'-', '/', '|', '\\'};
    // Shown at once on a terminal; into a file or a pipe the output goes as the buffer fills.
    static const bool kToTerminal = ::isatty(STDOUT_FILENO) == 1;
    // Each tick steps back over the previous character; a member's first lands on the second of
    // the two spaces OnName leaves. The count runs on from member to member.
    std::printf("\b%c", kSpinner[g_tick++ % 4]);
    if (kToTerminal) std::fflush(stdout);
}
void OnFinal(Unarj_Control*) {
    g_member_open = false;
    Print("\b Successfully transferred");
}
uint16_t OnQuery(Unarj_Control*, const char* t) {
    std::printf("%s [Y/N]: ", t);
    std::fflush(stdout);
    // Anything but y or n, a line end included, rings the bell and is dropped.
    for (int c; (c = std::getchar()) != EOF;) {
        if (c == 'y' || c == 'Y') {
            std::putchar(c);
            return 1;
        }
        if (c == 'n' || c == 'N') {
            std::printf("%c\n", c);
            return 0;
        }
        std::putchar('\a');
    }
    return 0;  // no more input: no
}

std::string ResultLine(int result) {
    // Starts at the fallback row, which a match in the table replaces.
    const ResultText* r = &kOtherResult;
    for (const auto& e : kResults)
        if (e.code == result) r = &e;
    std::string s = "\n\n" + Text(1024) + Text(1030);
    s += r->message == 0 ? "Successfully completed operation" : Text(r->message);
    s += " ";
    s += r->side == Side::archive  ? "compressed file"
         : r->side == Side::target ? "uncompressed file"
                                   : "";
    return s + "\n";
}

// Loads the server, runs one UNARJ_DIG over the entries; answers the result, or -1 when the
// extraction did not run.
int Extract(const std::string& dir, const std::string& archive, std::vector<ArjListType*>& items) {
    // A module value below 32 stands for a failed load: it is neither asked for the table nor
    // freed.
    merok::kernel::HMODULE module = merok::kernel::LoadLibrary((dir + Text(512)).c_str());
    const Unarj_Entry_Table* table =
        module >= 32 ? static_cast<const Unarj_Entry_Table*>(
                           merok::kernel::GetProcAddress(module, "UNARJ_ENTRY_TABLE"))
                     : nullptr;
    // Stays -1 on the three failures below, which print their own text and no result line; Run
    // turns it into exit code 2.
    int result = -1;
    if (!table) {
        Print("\n" + Text(1024) + " " + Text(513) + "\n");
    } else if (!table->unarj_dig || !table->unarj_init || !table->unarj_fini) {
        Print("\n" + Text(1045) + "\n");
    } else if (Unarj_Control* control = table->unarj_init(); !control) {
        Print("\n" + Text(1047) + "\n");
    } else {
        control->FUN = {OnMessage, OnError, OnName, OnTick, OnFinal, OnQuery};
        control->DS_CLIENT = 1;
        // The count goes over as 16 bits; Run has already refused lists longer than
        // NameList::kNamesMax.
        result = table->unarj_dig(archive.c_str(), static_cast<uint16_t>(items.size()),
                                  items.data(), control);
        // The last member has no following OnName to report it, so it is settled here: after a run
        // that reached its end it was damaged, otherwise the error stopped it.
        if (g_member_open)
            Print(result == UNARJ_OK || result == UNARJ_ERR_BAD_MEMBERS ? kDamagedText
                                                                        : kStoppedText);
        g_member_open = false;
        Print(ResultLine(result));
        // The control goes back before the module is freed, because unarj_fini is reached through
        // a table inside that module.
        table->unarj_fini(control);
    }
    if (module >= 32) merok::kernel::FreeLibrary(module);
    return result;
}

int Run(int argc, char** argv) {
    std::string dir = ProgramDirectory();
    MessageFile messages;
    if (!LoadMessages(messages, dir + kMessageFileName)) return kExitUsage;
    g_messages = &messages;

    Print("\n" + Text(0) + "\n\n");
    if (argc < 3) {
        Print("\n");
        // Usage lines are messages 256 up to 511, ending early at the first empty one.
        for (std::uint16_t m = 256; m < 512 && !messages.Get(m).empty(); ++m) Print(Text(m) + "\n");
        return kExitUsage;
    }

    NameList names(messages, stdout);
    {
        merok::unarj::NameCacheScope cached;  // the names' directories, made and checked
        for (int i = 2; i < argc; ++i) {
            if (!names.Add(merok::kernel::Utf8ToAnsi(argv[i]))) {
                std::printf("Cannot open list file \"%s\"\n", argv[i]);
                return kExitUsage;
            }
        }
    }
    if (names.TooMany()) {
        std::printf("Too many names: one extraction takes at most %zu\n", NameList::kNamesMax);
        return kExitUsage;
    }

    // Sized once and never grown: items holds pointers into it, and its name pointers borrow from
    // names, so both must stay unchanged until the last listing below.
    std::vector<ArjListType> entries(names.Names().size());
    std::vector<ArjListType*> items;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = ArjListType{};
        entries[i].lpszSource = entries[i].lpszTarget = names.Names()[i].c_str();
        items.push_back(&entries[i]);
    }

    int result = Extract(dir, merok::kernel::Utf8ToAnsi(argv[1]), items);

    bool all_done = true;
    for (const auto& e : entries) {
        // Names without the flag are listed even when the result was 0, and one such name is
        // enough for exit code 2.
        if (e.dwFlags & ARJ_FLAG_DONE) continue;
        if (all_done) Print("\n");
        all_done = false;
        Print(Text(1049) + merok::kernel::AnsiToUtf8(e.lpszTarget) + "\n");
    }
    std::fflush(stdout);
    return result == 0 && all_done ? 0 : kExitIncomplete;
}

}  // namespace
}  // namespace merok::inflate

int main(int argc, char** argv) {
    // A write past the file-size limit fails as a full disk does, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // bad_alloc is caught first because it derives from std::exception, whose handler would
    // otherwise take it.
    try {
        return merok::inflate::Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::printf("Not enough memory \"%s\"\n", argc > 0 ? argv[0] : "inflate");
        return 1;
    } catch (const std::exception& e) {
        std::printf("inflate: %s\n", e.what());
        return 1;
    } catch (...) {
        std::printf("inflate: unexpected failure\n");
        return 1;
    }
}
