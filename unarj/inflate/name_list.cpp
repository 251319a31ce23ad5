/*
 * Collects member names from arguments and nested list files into one list, in the order given.
 * While there is room, a name has its parent directories made and its slashes turned to
 * backslashes, then is checked against the earlier names; a repeat is reported and left out
 * without failing. Names from list files go through the same adding step, so a line may itself
 * name a list file, and the depth passed along stops cycles.
 */
#include "unarj/inflate/name_list.h"

#include "platform/kernel/ansi.h"
#include "unarj/host_file.h"

#include <sstream>

namespace merok::inflate {
namespace {

constexpr std::size_t kLineMax = 511;
constexpr int kListDepthMax = 16;  // list files naming list files: no endless loop

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Two names are the same name when they are equal without regard to case: they have the same
// hash of their folded form.
std::uint32_t FoldedHash(const std::string& name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (char c : name)
        h = (h ^ merok::kernel::AnsiLowerChar(static_cast<std::uint8_t>(c))) * 16777619u;
    return h;
}

}  // namespace

void NameList::Print(std::uint16_t message, const std::string& text) {
    std::fprintf(out_, "%.*s%s\n", static_cast<int>(messages_.Get(message).size()),
                 messages_.Get(message).data(), merok::kernel::AnsiToUtf8(text).c_str());
}

bool NameList::Add(const std::string& arg) {
    return Add(arg, 0);
}

bool NameList::Add(const std::string& arg, int depth) {
    if (!arg.empty() && arg[0] == '@') return AddListFile(arg.substr(1), depth + 1);
    // A full list still returns true, so adding goes on without an error; only TooMany tells the
    // caller.
    if (names_.size() == kNamesMax) {
        too_many_ = true;
        return true;
    }
    MakeDirectories(arg);
    std::string name = arg;
    for (char& c : name)
        if (c == '/') c = '\\';
    const std::uint32_t hash = FoldedHash(name);
    auto last = last_of_hash_.find(hash);
    for (std::uint32_t i = last == last_of_hash_.end() ? kNone : last->second; i != kNone;
         i = previous_of_hash_[i]) {
        if (merok::kernel::AnsiEqualNoCase(names_[i], name)) {
            Print(1050, name);
            return true;
        }
    }
    const auto index = static_cast<std::uint32_t>(names_.size());
    // The old chain head must be read before the map entry is overwritten below. This vector stays
    // parallel to names_.
    previous_of_hash_.push_back(last == last_of_hash_.end() ? kNone : last->second);
    last_of_hash_[hash] = index;
    names_.push_back(name);
    return true;
}

void NameList::MakeDirectories(const std::string& name) {
    // For a\b\c.txt this makes a, then a\b; the last part is never made. Starting at 1 skips a
    // leading slash.
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] != '\\' && name[i] != '/') continue;
        std::string part = name.substr(0, i);
        if (directories_.count(part)) continue;
        if (!merok::unarj::IsDirectory(part)) {
            Print(1048, part);
            merok::unarj::MakeDirectory(part);
        }
        directories_.insert(part);
    }
}

bool NameList::AddListFile(const std::string& path, int depth) {
    // A list file given by the caller has depth 1, so sixteen levels open and the seventeenth
    // fails.
    if (depth > kListDepthMax) return false;
    std::string text;
    if (!merok::unarj::ReadWholeFile(path, text)) return false;
    std::istringstream f(text);
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kLineMax) line.resize(kLineMax);
        std::size_t i = 0;
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size() || line[i] == ';') continue;
        std::size_t end = i;
        while (end < line.size() && !IsBlank(line[end]) && line[end] != ';') ++end;
        // For the line "a.txt ;note" the name is a.txt and " ;note" is printed.
        if (end < line.size())
            std::fprintf(out_, "%s\n", merok::kernel::AnsiToUtf8(line.substr(end)).c_str());
        // A failing nested list ends this one too; names already added stay.
        if (!Add(line.substr(i, end - i), depth)) return false;
    }
    return true;
}

}  // namespace merok::inflate
