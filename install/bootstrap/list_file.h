// The bootstrap's list file: "[Params]" with the window texts, sizes, names and the command
// line to start, "[Files]" to copy into the temporary set-up directory and "[ArchiveFiles]" to
// extract there from one archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merok::bootstrap {

// Field sizes of the parameter block, NUL included: a value must fit.
inline constexpr std::size_t kTitleSize = 128, kMessageSize = 256, kPathSize = 80,
                             kCommandSize = 128, kModuleNameSize = 16, kNameSize = 16;
inline constexpr const char* kDefaultArchive = "merok001.dsk";

struct BootstrapParams {
    std::string title;               // WndTitle
    std::string message1;            // WndMess1, shown while preparing
    std::string message2;            // WndMess2, shown once the temporary directory exists
    std::string temp_dir;            // TmpDirName, then the full temporary directory
    std::string command_line;        // CmdLine: a template with exactly two "%s"
    std::string module_name;         // DrvModName
    std::string archive;             // ArchiveName, then the full archive path
    std::string bootstrap_dir;       // the list file's directory, with its backslash
    std::uint32_t temp_size = 0;     // bytes (the list gives kilobytes)
    std::uint32_t windows_size = 0;  // bytes
    std::uint32_t merok_size = 0;    // bytes
    bool show_version = false;
};

struct ListFileEntry {
    std::string source;  // a file of the bootstrap directory, or an archive member
    std::string target;  // a plain name in the temporary directory
    bool archive = false;
    bool done = false;
};

enum class ListStatus : std::uint8_t { kOk, kCorrupt };

// Reads the list file's text. Every line outside a section, without both sides of "=", with
// an unknown key, a value that does not fit its field, a size that is not a number up to
// 65535, a command line that is not a template of two "%s", or a target or copied source
// that is not a plain file name is corrupt. The archive defaults to "merok001.dsk".
ListStatus ReadListFile(std::string_view text, BootstrapParams& params,
                        std::vector<ListFileEntry>& entries);

// A plain DOS file name: no drive, directory, ".." or "." and at most 15 characters.
bool IsPlainName(std::string_view name);

}  // namespace merok::bootstrap
