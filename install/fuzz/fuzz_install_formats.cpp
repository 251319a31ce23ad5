// Fuzz target of the installer's readers: the input is read as an INF file, as a statement
// file (copied and matched against a record) and as a restart list; any crash, hang or
// sanitizer report is a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "install/bcfedit/bcf_format.h"
#include "mcomstf.h"
#include "platform/kernel/dos_file.h"
#include "platform/setup/restart_list.h"

namespace {

namespace dos = merok::kernel::dos;

// Drive D is a scratch directory of its own, removed at exit.
const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        char name[] = "/tmp/install-fuzz-XXXXXX";
        std::filesystem::path p = ::mkdtemp(name) ? name : "/tmp";
        dos::MapDrive(4, p);
        std::atexit([] { std::filesystem::remove_all(Scratch()); });
        return p;
    }();
    return dir;
}

void Write(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& dir = Scratch();
    FSETSILENT(1);
    Write(dir / "setup.inf", data, size);
    FOPENINF("d:\\setup.inf", "");
    char buf[64];
    CBGETINFSECTIONKEYFIELD("Files", "key", 19, buf, sizeof buf);
    FFREEINF();

    merok::bcfedit::BcfStatement record{"Sales", "Main", "", "", ""};
    std::span<const std::uint8_t> bytes(data, size);
    merok::bcfedit::CopyStatements(bytes, std::span(&record, 1));
    merok::bcfedit::StatementMatches(bytes, record);

    Write(dir / merok::setup::kRestartListName, data, size);
    merok::setup::ReadRestartList("d:\\");
    return 0;
}
