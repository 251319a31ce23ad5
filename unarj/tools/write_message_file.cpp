// Writes inflate's message file from its text source: write_message_file <source> <output>.
#include "unarj/inflate/message_file.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

// One source line "number "text"" into m; false when the line is not of that form.
bool ParseLine(const std::string& line, std::map<std::uint16_t, std::string>& m) {
    std::size_t q = line.find('"');
    // The length test keeps a lone quote from serving as both opening and closing one: 5 " has q =
    // 2 and size 3, below 4.
    if (q == std::string::npos || line.size() < q + 2 || line.back() != '"') return false;
    // Throws when no number precedes the quote; main catches that and reports the line like a
    // false result.
    unsigned long number = std::stoul(line.substr(0, q));
    if (number > 0xFFFF) return false;
    std::string text;
    for (std::size_t i = q + 1; i + 1 < line.size(); ++i) {
        char c = line[i];
        // A backslash directly before the closing quote stays a plain backslash, so the escape
        // never consumes that quote.
        if (c == '\\' && i + 2 < line.size()) {
            char e = line[++i];
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        text += c;
    }
    // A repeated number replaces the earlier text.
    m[static_cast<std::uint16_t>(number)] = text;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_message_file source output\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    std::map<std::uint16_t, std::string> texts;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before the skip below, so reported numbers include comments and empty lines.
        ++n;
        if (line.empty() || line[0] == '#') continue;
        try {
            if (ParseLine(line, texts)) continue;
        } catch (const std::exception&) {
        }
        std::fprintf(stderr, "%s:%d: not a message line\n", argv[1], n);
        return 1;
    }
    auto bytes = merok::inflate::BuildMessageFile(texts);
    // Opened only after every line has parsed, so a bad source leaves an existing output
    // untouched.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
