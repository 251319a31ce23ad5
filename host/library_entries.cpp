// The library's start and exit entries and the state the start keeps.
#include "qrlhost/library.h"

#include "platform/user/system_metrics.h"
#include "qrlhost/ruler.h"

namespace {

merok::user::HINSTANCE g_instance = 0;
std::uint16_t g_version = 0;

// GetVersion's low word has the major version in its low byte.
std::uint16_t VersionNow() {
    const auto low = static_cast<std::uint16_t>(merok::user::GetVersion() & 0xFFFF);
    return static_cast<std::uint16_t>(((low & 0xFF) << 8) | (low >> 8));
}

}  // namespace

namespace merok::host {

merok::user::HINSTANCE LibraryInstance() {
    return g_instance;
}

std::uint16_t WindowsVersionWord() {
    return g_version ? g_version : VersionNow();
}

}  // namespace merok::host

extern "C" {

std::int16_t QRLHOSTLIBMAIN(merok::user::HINSTANCE instance, std::uint16_t, std::uint16_t) {
    g_instance = instance;
    g_version = VersionNow();
    merok::host::UseCommonFontDialog();
    return QLRULERINIT() < 0 ? 0 : 1;
}

std::int16_t QRLHOSTWEP(std::int16_t) {
    return 1;
}

}  // extern "C"
