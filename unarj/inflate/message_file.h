// inflate's message file "vavediv5.ri": a header, the sizes of N tables, then the tables;
// each table starts with 16-bit offsets (from the table's start) of its NUL-terminated texts.
// Message m is text m & 0xFF of table m / 256.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace merok::inflate {

enum class MessageLoad { ok, missing, unreadable, invalid, incompatible, empty, no_memory };

class MessageFile {
public:
    MessageLoad Load(const std::string& path);
    MessageLoad Parse(const std::vector<std::uint8_t>& bytes);

    // The text of message m; empty when there is none or the table does not hold it soundly
    // (offset or terminator outside the table).
    std::string_view Get(std::uint16_t m) const;

private:
    std::vector<std::vector<std::uint8_t>> tables_;
};

// The bytes of a message file holding the given texts.
std::vector<std::uint8_t> BuildMessageFile(const std::map<std::uint16_t, std::string>& texts);

}  // namespace merok::inflate
