// The desktop file "JORMGR.CFG": the manager window's place, the options, the selected icon and
// the icons with their paths, titles, pictures and grid places. Read at versions 1 to 10,
// written at 10. Also the samples list "JORSAMPS.INI" and an application's title and icon.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "manager/desktop.h"

namespace merok::manager {

inline constexpr std::uint16_t kDesktopFileVersion = 10;
inline constexpr const char* kSamplesList = "JORSAMPS.INI";

// Results of ReadDesktopFile and WriteDesktopFile.
enum : std::int16_t {
    kDesktopOk = 0,
    kDesktopNoFile = 2,    // could not be opened or created
    kDesktopBadMagic = 3,  // no desktop file (or a version this reader does not know)
    kDesktopShort = -1,    // a read or write came short
};

// A desktop file as stored.
struct DesktopFileIcon {
    std::string path;
    std::optional<std::string> title;  // from version 10 on
    Picture picture{};                 // from version 6 on; owned until taken
    std::int16_t column = 0;
    std::int16_t row = 0;
};
struct DesktopFileContents {
    std::uint16_t version = 0;
    user::RECT rect{};  // as stored (versions 8 to 10 keep it converted)
    std::uint16_t show = 1;
    std::optional<std::uint16_t> minimize_on_use;
    std::optional<std::uint16_t> desktop_option;
    std::optional<std::uint16_t> show_file_names;
    std::int16_t selected_column = -1;
    std::int16_t selected_row = -1;
    std::vector<DesktopFileIcon> icons;
    ~DesktopFileContents();
};

// Reads the bytes of a desktop file; the icons read before a cut stay in contents.
std::int16_t ParseDesktopFile(std::span<const std::uint8_t> bytes, DesktopFileContents& out);
// The bytes of a version 10 file: the record's options, selection and icons, the rectangle
// (already converted) and show command given.
std::vector<std::uint8_t> EncodeDesktopFile(const ManagerRecord& record, const user::RECT& saved,
                                            std::uint16_t show, std::uint16_t desktop_option);

// Reads the file at path into the record (icons appended; the selection set).
std::int16_t ReadDesktopFile(ManagerRecord& record, const char* path);
// Writes the record to path: to a new file beside it that then replaces it, so a failed write
// leaves the old file as it was.
std::int16_t WriteDesktopFile(ManagerRecord& record, const char* path);
// The desktop file is kept in directory instead of beside the program (empty: beside it again),
// so that a test's desktop stays its own.
void SetDesktopFileDirectory(const std::string& directory);
// The desktop file of the product's directory; true only when it was read.
bool LoadDesktop(ManagerRecord& record);
// True when written; the desktop-changed flag is then cleared.
bool SaveDesktop(ManagerRecord& record);
// The valid applications of the samples list put on the desktop, the last one selected; the
// list is deleted.
void AddSampleApplications(ManagerRecord& record, user::HWND window);

// The application's title and icon from its application data; true when an icon was read.
// Without application data the title is the file's name.
bool ReadIconFromApplication(const char* path, std::string& title, Picture* picture);

}  // namespace merok::manager
