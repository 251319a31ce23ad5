// inflate's member names: from the command line and from list files ("@name"), with the
// directories of each name made beforehand and a name given twice refused.
#pragma once

#include "unarj/inflate/message_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace merok::inflate {

class NameList {
public:
    // The most names one extraction takes (its count is 16 bits).
    static constexpr std::size_t kNamesMax = 0xFFFF;

    NameList(const MessageFile& messages, std::FILE* out) : messages_(messages), out_(out) {}

    // Adds a name, or the names of a list file; false when a list file cannot be opened.
    bool Add(const std::string& arg);

    const std::vector<std::string>& Names() const { return names_; }
    // True when more than kNamesMax names were given; those past it were not taken.
    bool TooMany() const { return too_many_; }

private:
    bool AddListFile(const std::string& path, int depth);
    bool Add(const std::string& arg, int depth);
    void MakeDirectories(const std::string& name);
    void Print(std::uint16_t message, const std::string& text);

    const MessageFile& messages_;
    std::FILE* out_;
    std::vector<std::string> names_;
    // A name given twice is found by the hash of its folded form: the last name of each hash,
    // and for every name the one before it with the same hash.
    std::unordered_map<std::uint32_t, std::uint32_t> last_of_hash_;
    std::vector<std::uint32_t> previous_of_hash_;
    std::unordered_set<std::string> directories_;  // directory parts known to exist
    bool too_many_ = false;
};

}  // namespace merok::inflate
