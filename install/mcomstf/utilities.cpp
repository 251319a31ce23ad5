// The install script's small services: message boxes, the memory probe, directory removal,
// the file-sharing test, file dates and FAT path cleaning.
#include <filesystem>
#include <string>
#include <vector>

#include "install/mcomstf/library.h"
#include "install/mcomstf/messages.h"
#include "mcomstf.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/environment.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/user/message_box.h"

namespace mc = merok::mcomstf;
namespace dos = merok::kernel::dos;
namespace setup = merok::setup;

namespace {

constexpr std::uint16_t kProbeBlock = 4096;
constexpr int kShareProbeTries = 99;

bool IsDirectory(const std::string& dos_path) {
    dos::HostPath hp;
    std::error_code ec;
    return dos::Resolve(dos_path, hp) == dos::kOk && hp.exists &&
           std::filesystem::is_directory(hp.host, ec);
}

// The directory GetTempDrive and GetTempFileName use: TEMP when it names a directory, else
// the host's temporary directory as a path on the drive that maps the host's root.
std::string TemporaryDirectory() {
    if (const char* temp = merok::kernel::GetEnvironmentValue("TEMP"); temp && IsDirectory(temp)) {
        std::string dir(temp);
        if (dir.back() != '\\') dir += '\\';
        return dir;
    }
    std::error_code ec;
    std::string host = std::filesystem::temp_directory_path(ec).string();
    dos::HostPath root;
    if (ec || dos::Resolve("C:\\", root) != dos::kOk || root.host != "/") return {};
    std::string dir = "C:" + host;
    for (char& c : dir)
        if (c == '/') c = '\\';
    if (dir.back() != '\\') dir += '\\';
    return IsDirectory(dir) ? dir : std::string();
}

enum class Probe { kNoHeap, kEnough, kShort };

// One pass of the memory probe: n bytes in 4096-byte blocks from a heap of its own in the
// calling task's MEM service, found once for the whole pass.
Probe ProbeOnce(std::uint32_t n) {
    ServiceObject* mem = ZASSERVICEGETPTR(merok::zas::kMem);
    MmHeap heap = mem ? ZASMMHEAPCREATE(mem, "XYZ", 0) : MmHeap{};
    if (!heap) return Probe::kNoHeap;
    Probe answer = Probe::kEnough;
    for (std::uint64_t had = 0; had < n; had += kProbeBlock) {
        if (!ZASMMBLKALLOC(mem, heap, kProbeBlock, MM_ZEROINIT)) {
            answer = Probe::kShort;
            break;
        }
    }
    ZASMMHEAPDESTROY(mem, heap);
    return answer;
}

// Reads a decimal number of exactly the digits at text[at, at + count); -1 when any is not one.
int Digits(const char* text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

extern "C" {

int16_t DOMSGBOX(const char* text, const char* caption, uint16_t style) {
    return static_cast<int16_t>(merok::user::MessageBox(setup::HWNDFRAME(), text, caption, style));
}

int16_t TESTMEMORY(uint32_t bytes) {
    for (;;) {
        switch (ProbeOnce(bytes)) {
            case Probe::kNoHeap:
                return 1;
            case Probe::kEnough:
                return 0;
            case Probe::kShort:
                break;
        }
        // Only Yes tries again: a silent box answers OK, which is taken as No.
        if (mc::InstallMessage(setup::HWNDFRAME(), true, mc::kMsgNotEnoughMemory,
                               merok::user::MB_YESNO) != merok::user::IDYES)
            return 1;
    }
}

int16_t FREMOVEDIR(const char* directory) {
    if (!directory || !*directory) return 0;
    return dos::RemoveDirectory(directory) == dos::kOk ? 1 : 0;
}

int16_t ISSHAREINSTALLED(void) {
    std::string dir = TemporaryDirectory();
    if (dir.empty()) return 0;
    // A name of our own, made only where none exists, open to no one else.
    for (int n = 1; n <= kShareProbeTries; ++n) {
        std::string path = dir + mc::FormatText("tmpfile.x%02d", {static_cast<int32_t>(n)});
        dos::OpenMode mode;
        mode.access = dos::Access::kReadWrite;
        mode.share = dos::Share::kDenyAll;
        mode.create = true;
        mode.create_new = true;
        std::uint16_t h = 0;
        std::uint16_t err = dos::Open(path, mode, h);
        if (err == dos::kFileExists) continue;
        if (err != dos::kOk) return 0;
        int16_t answer = 0;
        if (dos::LockRange(h, 0, 1, true) == dos::kOk) {
            answer = 1;
            dos::LockRange(h, 0, 1, false);
        }
        dos::Close(h);
        dos::DeleteFile(path);
        return answer;
    }
    return 0;
}

int16_t FSETDATEOFFILE(const char* path, const char* date) {
    if (!path || !*path || !date) return 0;
    std::string_view text(date);
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        (text.size() > 10 && text[10] >= '0' && text[10] <= '9'))
        return 0;
    int year = Digits(date, 0, 4), month = Digits(date, 5, 2), day = Digits(date, 8, 2);
    // A date a DOS directory entry cannot hold is refused, not wrapped into another one.
    if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    dos::OpenMode mode;
    mode.access = dos::Access::kReadWrite;
    std::uint16_t h = 0;
    if (dos::Open(path, mode, h) != dos::kOk) return 0;
    std::uint16_t err =
        dos::SetFileTime(h, dos::PackDate(year, month, day), dos::PackTime(1, 23, 0));
    dos::Close(h);
    return err == dos::kOk ? 1 : 0;
}

int16_t FCLEANFATPATH(char* path) {
    if (!path) return 0;
    std::string_view text(path);
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (text.size() <= 2 || !letter(text[0]) || text[1] != ':' || text[2] != '\\' ||
        text.substr(2) == "\\..")
        return 0;
    if (text.size() == 3) return 1;
    for (char c : text)
        if (static_cast<unsigned char>(c) & 0x80) return 0;
    // Component by component: ".." takes the one before it away (never the drive), "." goes.
    std::vector<std::string_view> parts;
    std::string_view rest = text.substr(3);
    bool trailing = !rest.empty() && rest.back() == '\\';
    if (trailing) rest.remove_suffix(1);
    for (;;) {
        std::size_t at = rest.find('\\');
        std::string_view part = rest.substr(0, at);
        if (part == "..") {
            if (parts.empty()) return 0;
            parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    std::string clean(text.substr(0, 3));
    for (std::size_t i = 0; i < parts.size(); ++i) clean += (i ? "\\" : "") + std::string(parts[i]);
    if (trailing && !parts.empty()) clean += '\\';
    clean.copy(path, clean.size());
    path[clean.size()] = 0;
    if (parts.empty()) return 1;
    if (trailing) clean.pop_back();
    return setup::FVALIDFATPATH(clean.c_str());
}

}  // extern "C"
