// The restart list: files that were in use when the installer wanted to replace them. The
// new file waits in the restart directory; the list names it and the path it replaces, as
// data (never a command text), and the toolkit's own restart step copies each one into place
// at the next start, checks the copy and deletes the waiting file.
//
// File "_mssetup.lst" in the restart directory: "MRST", u16 version 1, then records of a
// u16-length name (relative to the restart directory) and a u16-length destination path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merok::setup {

inline constexpr const char* kRestartListName = "_mssetup.lst";

enum class RestartAppend { kOk, kOpenFailed, kSeekFailed, kWriteFailed, kBadEntry };

// Adds one record to the list of restart_dir (a DOS directory with its trailing backslash),
// making the list when there is none. The name must stay inside the restart directory and the
// destination be a full DOS path.
RestartAppend AppendRestartEntry(std::string_view restart_dir, std::string_view name,
                                 std::string_view destination);

struct RestartRecord {
    std::string name;
    std::string destination;
};
// The records of the list; nothing when the list is missing or damaged.
std::optional<std::vector<RestartRecord>> ReadRestartList(std::string_view restart_dir);

struct RestartOutcome {
    std::size_t applied = 0;
    std::vector<RestartRecord> failed;  // kept in the list for the next start
};
// Copies every waiting file over its destination, checks the copy and deletes the waiting
// file; records that failed stay, and the list goes when none is left.
RestartOutcome ApplyRestartList(std::string_view restart_dir);

// Ending the session with a restart: the restart directory is recorded in WIN.INI (section
// "Merok Setup", key "RestartDirectory") for the next start. False when it cannot be.
bool ScheduleRestart(std::string_view restart_dir);
bool RestartScheduled();
// At start: applies the scheduled list, if any, and forgets the schedule once nothing failed.
std::optional<RestartOutcome> RunScheduledRestart();

}  // namespace merok::setup
