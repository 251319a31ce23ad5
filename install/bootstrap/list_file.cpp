// The list file reader.
#include "install/bootstrap/list_file.h"

#include <cctype>

namespace merok::bootstrap {
namespace {

// kNone holds until the first section header; a key line met in that state makes the list corrupt.
enum class Section : std::uint8_t { kNone, kParams, kFiles, kArchiveFiles };

// The size check comes first so that b[i] stays in range. The casts matter because std::toupper is
// undefined for a negative char, which a byte above 127 can be.
bool SameBlind(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Strictly smaller, because the field's size counts the NUL: 127 characters fit a field of 128,
// 128 do not.
bool Fits(std::string_view value, std::size_t field) {
    return value.size() < field;
}

// Kilobytes (decimal digits, at most 65535) as bytes.
bool KiloBytes(std::string_view value, std::uint32_t& out) {
    // Five digits keep n at 99999 or less, so the sum below cannot overflow before it is checked.
    // Leading zeros count too: "00100" is read as 100, "000100" is refused.
    if (value.empty() || value.size() > 5) return false;
    std::uint32_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (n > 65535) return false;
    // The largest result is 65535 * 1024 = 67107840, well inside 32 bits.
    out = n * 1024;
    return true;
}

// Exactly two "%s" and no other conversion.
bool IsCommandTemplate(std::string_view value) {
    int places = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') continue;
        // A "%" that ends the text fails here, and so does "%%", since the second character is not
        // an "s".
        if (i + 1 >= value.size() || value[i + 1] != 's') return false;
        ++places;
        ++i;
    }
    return places == 2;
}

// Stores one parameter; false makes ReadListFile reject the whole list. Keys match in either case,
// and a key given twice keeps its last value.
bool SetParam(std::string_view key, std::string_view value, BootstrapParams& p) {
    struct Text {
        const char* key;
        std::string BootstrapParams::*field;
        std::size_t size;
    };
    static const Text kTexts[] = {
        {"WndTitle", &BootstrapParams::title, kTitleSize},
        {"WndMess1", &BootstrapParams::message1, kMessageSize},
        {"WndMess2", &BootstrapParams::message2, kMessageSize},
        {"TmpDirName", &BootstrapParams::temp_dir, kPathSize},
        {"DrvModName", &BootstrapParams::module_name, kModuleNameSize},
        {"ArchiveName", &BootstrapParams::archive, kPathSize},
    };
    // The text fields differ just in destination and size, so one loop over member pointers serves
    // them. A value too long is refused, not cut.
    for (const Text& t : kTexts) {
        if (!SameBlind(key, t.key)) continue;
        if (!Fits(value, t.size)) return false;
        p.*t.field = std::string(value);
        return true;
    }
    if (SameBlind(key, "TmpDirSize")) return KiloBytes(value, p.temp_size);
    if (SameBlind(key, "WinDirSize")) return KiloBytes(value, p.windows_size);
    if (SameBlind(key, "MerokAppSize")) return KiloBytes(value, p.merok_size);
    if (SameBlind(key, "CmdLine")) {
        if (!Fits(value, kCommandSize) || !IsCommandTemplate(value)) return false;
        p.command_line = std::string(value);
        return true;
    }
    if (SameBlind(key, "ShowVersion")) {
        // Any value but "yes" turns the option off without an error, so "1" reads as no.
        p.show_version = SameBlind(value, "yes");
        return true;
    }
    return false;  // an unknown key
}

}  // namespace

bool IsPlainName(std::string_view name) {
    if (name.empty() || !Fits(name, kNameSize) || name == "." || name == "..") return false;
    return name.find_first_of("\\/:") == std::string_view::npos;
}

// Fills params and entries while it reads, so after kCorrupt they still hold what came before the
// bad line. Entries are appended in list order to whatever the vector already has.
ListStatus ReadListFile(std::string_view text, BootstrapParams& params,
                        std::vector<ListFileEntry>& entries) {
    Section section = Section::kNone;
    std::size_t at = 0;
    // With "<=" the offset may equal the size, where substr still gives an empty view. The step
    // past end then makes it size + 1 and ends the loop before substr could throw.
    while (at <= text.size()) {
        // Each of the three characters ends a line by itself: CR LF yields an extra empty line,
        // which is skipped, and text after 0x1A is still read.
        std::size_t end = text.find_first_of("\r\n\x1A", at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // The trimmed line must be the header and nothing else: "[Files] x" is corrupt.
            // Sections may come in any order and come again.
            if (SameBlind(line, "[Params]")) {
                section = Section::kParams;
            } else if (SameBlind(line, "[Files]")) {
                section = Section::kFiles;
            } else if (SameBlind(line, "[ArchiveFiles]")) {
                section = Section::kArchiveFiles;
            } else {
                return ListStatus::kCorrupt;
            }
            continue;
        }
        // The first "=" splits the line, so a value may hold further ones: "WndTitle=a=b" gives
        // "a=b".
        const std::size_t eq = line.find('=');
        if (section == Section::kNone || eq == std::string_view::npos) return ListStatus::kCorrupt;
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key.empty() || value.empty()) return ListStatus::kCorrupt;
        if (section == Section::kParams) {
            if (!SetParam(key, value, params)) return ListStatus::kCorrupt;
            continue;
        }
        // Targets and copied sources are plain names: nothing reaches outside the two
        // directories. A member's name is only matched against the archive's.
        const bool archive = section == Section::kArchiveFiles;
        if (!IsPlainName(value) || (!archive && !IsPlainName(key))) return ListStatus::kCorrupt;
        entries.push_back({std::string(key), std::string(value), archive, false});
    }
    // Applied after the last line, so an ArchiveName anywhere in the list takes precedence.
    if (params.archive.empty()) params.archive = kDefaultArchive;
    return ListStatus::kOk;
}

}  // namespace merok::bootstrap
