/*
 * Splits the manager's command line into leading options and the remaining text, and turns a file
 * argument into the full path of a checked application container. ParseCommandLine consumes words
 * from the front of a view until one is not an option; CheckFileArgument cuts, completes, looks up
 * and validates a name.
 */
#include "manager/command_line.h"

#include <array>
#include <cctype>
#include <string_view>

#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"

namespace merok::manager {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The first option name the word begins (case-blind, over the word's length); an empty word
// begins every name and so selects the first.
int MatchOption(std::string_view word) {
    static constexpr std::array<std::string_view, 3> kNames = {"QNC", "NOQNC", "LIB"};
    // The order of the names settles ties, and a word longer than a name cannot match it: "n"
    // gives NOQNC, a lone "-" gives QNC, and "qncx" gives -1.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (word.size() > kNames[i].size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < word.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(word[k])) == kNames[i][k];
        if (same) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

CommandLine ParseCommandLine(const std::string& text) {
    CommandLine line;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t at = 0;
        while (at < rest.size() && IsBlank(rest[at])) ++at;
        rest.remove_prefix(at);
        if (rest.empty()) break;
        if (rest[0] != '-' && rest[0] != '/') break;
        std::size_t end = 1;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        const std::string_view word = rest.substr(1, end - 1);
        // "/apps/one.jor" stops the loop here and stays whole in rest, while "/apps" alone is an
        // unknown option and is dropped.
        if (rest[0] == '/' && word.find_first_of("/\\.") != std::string_view::npos) break;
        switch (MatchOption(word)) {
            case 0:
                line.traps = true;
                break;
            case 1:
                line.traps = false;
                break;
            case 2: {
                std::size_t from = end;
                while (from < rest.size() && IsBlank(rest[from])) ++from;
                line.library_tool = true;
                line.library_argument = std::string(rest.substr(from));
                // LIB takes all the remaining text, so later options are not read. Emptying rest
                // ends the loop, and continue skips the remove_prefix below, whose count no longer
                // fits the empty view.
                rest = {};
                continue;
            }
            default:
                break;
        }
        rest.remove_prefix(end);
    }
    line.rest = std::string(rest);
    return line;
}

std::uint16_t CheckFileArgument(const std::string& text, std::string& path) {
    std::string name = text.substr(0, kMaxPath);
    // A comma wins even after a blank: "my app,x" gives the name "my app" and the tail ",x", while
    // "one x" gives "one" and " x".
    std::size_t cut = name.find(',');
    if (cut == std::string::npos) cut = name.find(' ');
    std::string tail;
    if (cut != std::string::npos) {
        tail = name.substr(cut);
        name.resize(cut);
    }
    char extension[kMaxPath];
    UtilSplitPath(name.c_str(), nullptr, 0, nullptr, 0, nullptr, 0, extension, sizeof extension);
    char found[kMaxPath + 1];
    // Cleared only after name and tail are copied, so path may be the same string as text; on
    // failure it stays empty.
    path.clear();
    if (extension[0]) {
        if (!UtilSearchFile(0, name.c_str(), found, sizeof found)) return kMsgNotFound;
    } else if (!UtilSearchFile(0, (name + ".JOR").c_str(), found, sizeof found) &&
               // Host file names tell the cases apart: the lower-case form is looked for too.
               !UtilSearchFile(0, (name + ".jor").c_str(), found, sizeof found)) {
        return kMsgNotFound;
    }
    if (!CONTAINERISVALID(found)) return kMsgNotValid;
    path = found;
    path += tail;
    return 0;
}

}  // namespace merok::manager
