// The database statement file: statements ending in ';', fields DN="...", DL="...",
// DD="...", DC="..." and AC=..., white space and ';' between statements, and the byte-level
// escapes: a byte below 0x20 other than CR, LF, form feed and tab, or any byte of 0x80 and
// above, is a prefix whose next byte (two bytes after 0x10 to 0x1F) is plain data, never a
// quote, a ';' or a field name. A Ctrl-Z that is not plain data ends the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merok::bcfedit {

// One statement to write; each field is cut to its length.
struct BcfStatement {
    static constexpr std::size_t kNameLength = 80, kAcLength = 19, kDcLength = 255;
    std::string dn, dl, ac, dc, dd;
};

BcfStatement MakeStatement(const char* dn, const char* dl, const char* dc, const char* ac,
                           const char* dd);

// A reader holds one statement, with the white space before it and its ';', in this many
// bytes; a file with a longer one cannot be read.
inline constexpr std::size_t kStatementBuffer = 530;

// A record that may be written: DN and DL not empty, no value holding a quote, a ';' or a
// Ctrl-Z, none ending inside an escape, and its statement short enough to be read back with
// the white space that stands before it once another statement follows.
bool WritableRecord(const BcfStatement& record);

// The old file's bytes with every statement whose DN and DL equal a record's left out (the
// white space before it too), and without the white space after the last statement; nothing
// when the file is not well formed. An empty or blank file holds no statement.
std::optional<std::vector<std::uint8_t>> CopyStatements(std::span<const std::uint8_t> old,
                                                        std::span<const BcfStatement> records);

// Whether the statement (from the start of its buffer to its ';') has a DN and a DL equal to
// the record's, compared exactly; a statement with a DB field never matches.
bool StatementMatches(std::span<const std::uint8_t> statement, const BcfStatement& record);

// The text appended for the record, after a blank line when an old file existed.
std::string StatementText(const BcfStatement& record, bool after_old_file);

}  // namespace merok::bcfedit
