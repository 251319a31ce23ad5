// The copy engine: carries out the copy list disk by disk. Files marked DECOMPRESS are members
// of the disk's archive "merokNNN.dsk", extracted with one UNARJ_DIG call per disk; the others
// are copied here in 4096-byte blocks. The engine's callbacks decide, member by member, what
// the extraction server does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace merok::mcomstf {

// The engine's marks in a member-list entry beside the server's flags: the member was handled
// (written, skipped as not needed, or copied from another target), and its finishing failed.
inline constexpr std::uint32_t kItemHandled = 0x80, kItemFinishFailed = 0x20;

// The progress word of an entry.
enum CopyProgress : std::uint16_t {
    kProgressPreparing = 0x0001,
    kProgressPrepared = 0x0002,
    kProgressFinishing = 0x0004,
    kProgressDone = 0x0008,
    kProgressPrepareFailed = 0x0010,
    kProgressFinishFailed = 0x0020,
    kProgressCopyFailed = 0x0040,
    kProgressRemoveFailed = 0x0080,
};

// "merok000.dsk" with the disk id in its sixth to eighth characters.
std::string ArchiveName(std::uint16_t disk_id);

// Whether the destination is a module that is loaded now (its name without extension is
// loaded from that path). Modules here have no DOS path of their own, so the default takes a
// loaded module of that name for the file; tests and hosts give the answer.
using LoadedModuleTest = std::function<bool(std::string_view dos_path)>;
void SetLoadedModuleTest(LoadedModuleTest test);

}  // namespace merok::mcomstf
