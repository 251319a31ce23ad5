/*
 * Records files that could not be replaced while in use, so that a restart can finish them. The
 * script sets a restart directory first; AddRestartEntry then appends an entry per waiting file to
 * the list there, and the closing export schedules the restart. The directory and the count in the
 * shared Lib() state link these calls.
 */
#include "install/mcomstf/restart.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "install/mcomstf/library.h"
#include "mcomstf.h"
#include "platform/kernel/ansi.h"
#include "platform/setup/restart_list.h"
#include "platform/setup/setup_toolkit.h"

namespace merok::mcomstf {
namespace {

constexpr std::size_t kRestartDirMax = 128;

// Text longer than the scratch buffer is cut to leave room for the terminating zero, which is
// written even for an empty text.
void ToScratch(std::string_view text) {
    auto& scratch = Lib().scratch;
    std::size_t n = std::min(text.size(), scratch.size() - 1);
    if (n) std::memcpy(scratch.data(), text.data(), n);
    scratch[n] = 0;
}

}  // namespace

CopyResult AddRestartEntry(const FileDescriptionEntry& entry, std::string_view destination,
                           std::string_view name) {
    Library& lib = Lib();
    if (lib.restart_dir.empty()) return kCopyNoRestartDirectory;
    using merok::setup::RestartAppend;
    RestartAppend r = merok::setup::AppendRestartEntry(
        lib.restart_dir, name.empty() ? std::string_view(entry.file_name) : name, destination);
    CopyResult result = r == RestartAppend::kOk            ? kCopyOk
                        : r == RestartAppend::kSeekFailed  ? kCopyRead
                        : r == RestartAppend::kWriteFailed ? kCopyWrite
                                                           : kCopyOpen;
    // The count rises just for an entry that was written, because the exports below judge from it
    // whether a restart is needed.
    if (result == kCopyOk)
        ++lib.restart_count;
    else
        ToScratch(lib.restart_dir + merok::setup::kRestartListName);
    return result;
}

}  // namespace merok::mcomstf

namespace mc = merok::mcomstf;

extern "C" {

int16_t FSETRESTARTDIR(const char* directory) {
    mc::Library& lib = mc::Lib();
    if (!directory || !merok::setup::FVALIDFATDIR(directory) ||
        !merok::setup::FCREATEDIR(directory, 1))
        return 0;
    std::string dir(directory);
    if (dir.back() != '\\') dir += '\\';
    // The limit of 128 counts the closing backslash added above.
    if (dir.size() > mc::kRestartDirMax) return 0;
    merok::kernel::AnsiLowerBuff(dir.data(), dir.size());
    // The restart step is the toolkit's own code: no program is copied into the directory.
    lib.restart_dir = dir;
    return 1;
}

int16_t FRESTARTLISTEMPTY(void) {
    return mc::Lib().restart_count == 0 ? 1 : 0;
}

int16_t FEXITEXECRESTART(void) {
    mc::Library& lib = mc::Lib();
    // Nothing waits, so leaving without a restart counts as success.
    if (lib.restart_count == 0) return 1;
    return merok::setup::ScheduleRestart(lib.restart_dir) ? 1 : 0;
}

}  // extern "C"
