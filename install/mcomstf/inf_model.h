// The in-memory model of the installer's INF file: source disks, the default file settings,
// the sections and their file description lines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "install/mcomstf/directory_table.h"
#include "install/mcomstf/node_list.h"

namespace merok::mcomstf {

inline constexpr std::int16_t kDefaultFlag = -1;  // an option left to the defaults

// OVERWRITE values.
enum Overwrite : std::int16_t {
    kOverwriteAlways = 0,
    kOverwriteNever = 1,
    kOverwriteOlder = 2,
    kOverwriteUnprotected = 3,
};

struct SourceMediaEntry {
    std::uint16_t disk_id = 0;  // 1 to 999
    std::string description;
    std::string tag_file;
    std::string path;
};

struct InfSection;

// One file description line. Texts that the line leaves empty stay empty (no value).
struct FileDescriptionEntry {
    const std::string* source_dir = nullptr;  // interned while in the copy list
    const std::string* dest_dir = nullptr;
    InfSection* section = nullptr;
    std::string file_name;
    std::string date;
    std::string key;
    std::string append;
    std::string backup;  // after reading: "*" or a single blank when not given
    std::string destination;
    std::string rename;
    std::uint32_t size = 0;
    std::uint32_t bytes_written = 0;
    std::uint32_t time_to_copy = 0;
    std::uint16_t copy_status = 0;
    std::int16_t copy = kDefaultFlag;
    std::int16_t decompress = kDefaultFlag;
    std::int16_t read_only = kDefaultFlag;
    std::int16_t remove = 0;
    std::int16_t root = kDefaultFlag;
    std::int16_t set_timestamp = kDefaultFlag;
    std::int16_t shared = 0;
    std::int16_t system = 0;
    std::int16_t vital = kDefaultFlag;
    std::uint16_t in_copy_list = 0;
    std::uint16_t status_computed = 0;
    std::uint16_t progress = 0;
    std::uint16_t disk_id = 0;
    std::array<std::uint16_t, 4> version{};
    std::int16_t overwrite = kDefaultFlag;
    std::int16_t reserved = 0;
    FileDescriptionEntry* next_all = nullptr;         // the all-entries chain, newest first
    FileDescriptionEntry* next_in_section = nullptr;  // the section's list, newest first
    FileDescriptionEntry* next_copy = nullptr;
    FileDescriptionEntry* prev_copy = nullptr;
};

inline constexpr std::size_t kMaxChapterLevels = 8;
inline constexpr std::size_t kMaxChapterKeyword = 32, kMaxChapterText = 31;

// A section of file descriptions. Sections whose name begins with "-" are chapters: the name
// carries the chapter number and thirteen fields; plain sections use only the name, the
// source directory, the copy-list count, the selected flag, the file list and the partner.
struct InfSection {
    std::string name;
    const std::string* source_dir = nullptr;  // interned in the source table
    std::uint16_t install_type = 0;           // 16, 32 or 64 once a type was applied
    std::uint16_t title_string = 0;           // field 3
    std::uint16_t second_string = 0;          // field 9
    std::uint16_t field10 = 0;
    std::uint16_t field12 = 0;
    std::uint16_t depth = 0;  // levels of the chapter number
    std::uint16_t copy_list_count = 0;
    std::uint16_t installable = 0;  // field 4
    std::uint16_t selected = 0;     // 1 while any of its entries is in the copy list
    std::uint16_t listed = 0;       // field 5
    std::uint16_t cp = 0, lt = 0, cu = 0;
    std::uint16_t chapter = 0;
    std::uint16_t box = 0;                        // the check-list box it is shown in, 0 for none
    std::uint16_t item = 0;                       // its 1-based item there
    FileDescriptionEntry* first_entry = nullptr;  // newest first
    InfSection* partner = nullptr;                // the next of its ring
    std::array<std::uint8_t, kMaxChapterLevels> levels{};
    std::string keyword;        // the symbol whose first item is the destination
    std::string function_name;  // asked before the selection changes; empty for none
    std::string field14;
    std::string field15;  // the lookup keyword

    // The chapter number as "1.2.1".
    std::string Number() const;
};

// The section "Default File Settings", as every FOPENINF starts it.
struct InfDefaults {
    bool backup = false;
    std::int16_t copy = 1;
    std::int16_t decompress = 0;
    std::int16_t overwrite = kOverwriteAlways;
    std::int16_t read_only = 0;
    std::int16_t root = 0;
    std::int16_t set_time = 1;
    std::uint32_t time = 0;
    std::int16_t vital = 1;
};

struct InfModel {
    NodeList<SourceMediaEntry> media;  // ascending disk id
    NodeList<InfSection> sections;
    DirectoryTable source_dirs;
    DirectoryTable dest_dirs;
    std::vector<std::unique_ptr<FileDescriptionEntry>> entries;  // owns what the chain links
    FileDescriptionEntry* all_entries = nullptr;
    InfDefaults defaults;

    // Inserts in front of the first entry whose id is equal or greater.
    bool AddMedia(std::unique_ptr<SourceMediaEntry> media_entry);
    SourceMediaEntry* FindMedia(std::uint16_t disk_id);
    // By name, case-blind.
    InfSection* FindSection(std::string_view name);
    // Puts the entry at the head of the all-entries chain and of its section's list.
    FileDescriptionEntry* AddEntry(std::unique_ptr<FileDescriptionEntry> entry,
                                   InfSection& section);
    // Puts a chapter by its number among the chapters (in front of the first one equal or
    // greater, else in front of the first plain section), a plain section at the end.
    InfSection* AddSection(std::unique_ptr<InfSection> section);
    // Releases everything (the defaults stay).
    void Release();
};

}  // namespace merok::mcomstf
