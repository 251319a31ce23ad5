/*
 * Joins the screens of many application files into one library container, or splits a library into
 * one file for each usable screen name. LibraryToolMain starts the container library, and
 * LibraryTool cuts the command into words and hands them to Compose or Extract. Compose takes the
 * application data from the first source and the screens from each, and gives the whole library up
 * at the first failure. Extract copies the library's application data into each file beside a
 * single screen, and a file that fails is dropped while the rest go on.
 */
#include "manager/library_tool.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/kernel/dos_file.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/cursor.h"
#include "platform/user/resource.h"
#include "qrlhost/container.h"
#include "qrlhost/container_trap.h"

namespace merok::manager {

namespace {

constexpr std::size_t kMaxWord = 128;
constexpr std::size_t kFileNameChars = 8;

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

// The words of the command: each up to the next blank or tab, at most 128 characters.
std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    const char* p = text;
    while (*p && words.size() < 3) {
        while (IsBlankChar(*p)) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !IsBlankChar(*p)) ++p;
        // The length is cut to 128 after p has passed the whole word, so the rest of a long word
        // does not turn up as the next one.
        words.emplace_back(start, std::min<std::size_t>(static_cast<std::size_t>(p - start), kMaxWord));
    }
    return words;
}

struct SplitWord {
    std::string prefix;  // drive and directory
    std::string name;
    std::string extension;  // with its dot
};

SplitWord Split(const std::string& word) {
    // Directory, name and extension can each be as long as the whole word, which has at most 128
    // characters; one more leaves room for the NUL.
    char drive[8], directory[kMaxWord + 1], name[kMaxWord + 1], extension[kMaxWord + 1];
    UtilSplitPath(word.c_str(), drive, sizeof drive, directory, sizeof directory, name, sizeof name,
                  extension, sizeof extension);
    return {std::string(drive) + directory, name, extension};
}

// The wait cursor around one file's work.
class WaitCursor {
public:
    // The destructor puts the previous cursor back, so each continue and break in the loops below
    // restores it too.
    WaitCursor() : previous_(user::SetCursor(user::LoadCursor(user::HINSTANCE{}, user::ResourceName(user::IDC_WAIT)))) {}
    ~WaitCursor() { user::SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    user::HCURSOR previous_;
};

// The files of the directory whose names match the DOS pattern, in name order.
std::vector<std::string> MatchingFiles(const std::string& prefix, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path directory = prefix.empty() ? std::filesystem::path(".") : std::filesystem::path(prefix);
    // A directory that cannot be opened gives an empty list, not an error.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string name = it->path().filename().string();
        if (kernel::dos::WildcardMatch(pattern, name)) names.push_back(name);
    }
    // Directory order is arbitrary; sorting settles which file comes first, and Compose depends on
    // that.
    std::sort(names.begin(), names.end());
    return names;
}

// Copies every screen of source into the library by name; false on a container failure.
bool CopyScreens(ContainerHandle source, ContainerHandle library) {
    char name[kMaxObjectName + 2];
    // A null cursor starts the enumeration, and each call fills name for the screen it answers.
    for (CMObject cursor = CONTAINERENUMOBJECTS(source, nullptr, kObjectScreen, name); cursor;
         cursor = CONTAINERENUMOBJECTS(source, cursor, kObjectScreen, name)) {
        ContainerObjectHandle screen = CONTAINEROBJECTOPEN(source, kObjectScreen, name);
        if (!screen) return false;
        // The result is kept so that the screen is closed on both outcomes before the function
        // leaves.
        const bool copied = CONTAINEROBJECTCOPY(screen, library, name) != 0;
        CONTAINEROBJECTCLOSE(screen);
        if (!copied) return false;
    }
    return true;
}

std::int16_t Compose(const std::string& library_path, const std::string& pattern_word) {
    host::ContainerTrap trap("library tool");
    ContainerHandle library = CONTAINERNEW(library_path.c_str(), kContainerWrite);
    if (!library) return kLibCannotCreate;
    const SplitWord pattern = Split(pattern_word);
    std::int16_t result = kLibDone;
    bool first = true;
    for (const std::string& found : MatchingFiles(pattern.prefix, pattern.name + pattern.extension)) {
        WaitCursor wait;
        const std::string path = pattern.prefix + found;
        std::error_code same_error;
        // The library was created above and may itself match the pattern, for example when it lies
        // beside the sources and the pattern is *.*. It is skipped before first is looked at, so
        // it never supplies the application data.
        if (std::filesystem::equivalent(path, library_path, same_error)) continue;  // the library itself
        ContainerHandle source = CONTAINEROPEN(path.c_str(), kContainerRead);
        if (!source) {
            result = kLibSourceUnreadable;
            break;
        }
        // Only the first source supplies application data: from B.JOR and A.JOR it is A.JOR's, and
        // B.JOR gives just its screens.
        if (first) {
            ContainerObjectHandle data = CONTAINEROBJECTOPEN(source, kObjectAppData, nullptr);
            if (!data) result = kLibSourceNoAppData;
            else if (!CONTAINEROBJECTCOPY(data, library, nullptr)) result = kLibSourceUnreadable;
            if (data) CONTAINEROBJECTCLOSE(data);
            first = false;
        }
        if (result == kLibDone && !CopyScreens(source, library)) result = kLibSourceUnreadable;
        CONTAINERCLOSE(source, 0);
        if (result != kLibDone) break;
    }
    if (result != kLibDone) {
        // A library begun from part of the sources is of no use: it goes.
        CONTAINERCLOSE(library, 1);
        QLREMOVEFILE(library_path.c_str());
        return result;
    }
    CONTAINERCLOSE(library, 0);
    return kLibDone;
}

// The first eight characters of a screen's name as a file name of the target directory; empty
// when they would name another directory or only dots.
std::string FileNameOf(const std::string& screen) {
    // CUSTOMERLIST becomes CUSTOMER. An empty name has no character other than a dot either, so
    // the next test refuses it together with "." and "..".
    const std::string name = screen.substr(0, kFileNameChars);
    if (name.find_first_not_of('.') == std::string::npos) return {};
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20) return {};
    return name;
}

std::int16_t Extract(const std::string& library_path, const std::string& target_word) {
    host::ContainerTrap trap("library tool");
    ContainerHandle library = CONTAINEROPEN(library_path.c_str(), kContainerRead);
    if (!library) return kLibCannotOpen;
    ContainerObjectHandle data = CONTAINEROBJECTOPEN(library, kObjectAppData, nullptr);
    if (!data) {
        CONTAINERCLOSE(library, 0);
        return kLibNoAppData;
    }
    // Only the target's directory and extension are used: for out/ANY.JOR the screen MAIN goes to
    // out/MAIN.JOR.
    const SplitWord target = Split(target_word);
    if (target.extension.empty()) {
        CONTAINEROBJECTCLOSE(data);
        CONTAINERCLOSE(library, 0);
        return kLibNoExtension;
    }
    std::set<std::string> written;
    char name[kMaxObjectName + 2];
    for (CMObject cursor = CONTAINERENUMOBJECTS(library, nullptr, kObjectScreen, name); cursor;
         cursor = CONTAINERENUMOBJECTS(library, cursor, kObjectScreen, name)) {
        WaitCursor wait;
        std::string file = FileNameOf(name);
        std::string key = file;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        // Names are compared in lower case after the cut to eight, so CustomerA and CUSTOMERB both
        // give customer and only the first gets a file; otherwise the second could replace it.
        if (file.empty() || !written.insert(key).second) continue;
        const std::string path = target.prefix + file + target.extension;
        ContainerHandle out = CONTAINERNEW(path.c_str(), kContainerWrite);
        if (!out) continue;
        bool copied = CONTAINEROBJECTCOPY(data, out, nullptr) != 0;
        if (ContainerObjectHandle screen = CONTAINEROBJECTOPEN(library, kObjectScreen, name)) {
            // The screen keeps its full name inside the file, though the file name is cut.
            copied = copied && CONTAINEROBJECTCOPY(screen, out, name) != 0;
            CONTAINEROBJECTCLOSE(screen);
        } else {
            copied = false;
        }
        if (copied) {
            CONTAINERCLOSE(out, 0);
        } else {
            // The container is closed before its file is removed; the loop then goes on with the
            // next screen.
            CONTAINERCLOSE(out, 1);
            QLREMOVEFILE(path.c_str());
        }
    }
    CONTAINEROBJECTCLOSE(data);
    CONTAINERCLOSE(library, 0);
    return kLibDone;
}

}  // namespace

std::int16_t LibraryTool(const char* command) {
    if (!command || !*command) return kLibNoText;
    const std::vector<std::string> words = Words(command);
    // Text of blanks alone gives no word and counts as a missing operation, not as missing text.
    // Past this point the first word has at least one character, so words[0][0] is there to read.
    if (words.empty()) return kLibNoOperation;
    const char operation = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0][0])));
    // The tests run in word order, so a wrong operation is told before a missing library or
    // target.
    if (operation != 'C' && operation != 'X') return kLibNoOperation;
    if (words.size() < 2) return kLibNoLibrary;
    if (words.size() < 3) return kLibNoTarget;
    return operation == 'C' ? Compose(words[1], words[2]) : Extract(words[1], words[2]);
}

const char* LibraryToolText(std::int16_t code) {
    switch (code) {
        case kLibDone: return "done";
        case kLibNoText: return "no command text";
        case kLibNoOperation: return "the operation is neither C nor X";
        case kLibNoLibrary: return "no library container named";
        case kLibNoTarget: return "no file pattern or target named";
        case kLibCannotCreate: return "the library container cannot be created";
        case kLibSourceUnreadable: return "an application file cannot be read";
        case kLibSourceNoAppData: return "the first application file has no application data";
        case kLibCannotOpen: return "the library container cannot be opened";
        case kLibNoAppData: return "the library container has no application data";
        case kLibNoExtension: return "the target has no extension";
        default: return "unknown result";
    }
}

int LibraryToolMain(const std::string& command) {
    if (!CONTAINERINIT()) {
        std::fputs("jor: the container library cannot be started\n", stderr);
        return 1;
    }
    // Start and end of the container library enclose the tool, which uses it throughout but does
    // not start it itself.
    const std::int16_t result = LibraryTool(command.c_str());
    CONTAINERTERM();
    if (result == kLibDone) return 0;
    std::fprintf(stderr, "jor: library tool: %d %s\n", result, LibraryToolText(result));
    return 1;
}

}  // namespace merok::manager
