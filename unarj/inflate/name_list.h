// inflate's member names: from the command line and from list files ("@name"), with the
// directories of each name made beforehand and a name given twice refused.
#pragma once

#include "unarj/inflate/message_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace merok::inflate {

class NameList {
public:
    NameList(const MessageFile& messages, std::FILE* out) : messages_(messages), out_(out) {}

    // Adds a name, or the names of a list file; false when a list file cannot be opened.
    bool add(const std::string& arg);

    const std::vector<std::string>& names() const { return names_; }

private:
    bool add_list_file(const std::string& path, int depth);
    bool add(const std::string& arg, int depth);
    void make_directories(const std::string& name);
    void print(std::uint16_t message, const std::string& text);

    const MessageFile& messages_;
    std::FILE* out_;
    std::vector<std::string> names_;
};

}  // namespace merok::inflate
