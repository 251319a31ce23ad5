// QLCOPYFILE: the source opened for reading by anyone, the target created, LZCopy between them.
#include "qrlhost/file_copy.h"
#include "host/dos_files.h"
#include "platform/lzexpand/lzexpand.h"

namespace {
constexpr std::uint16_t kOfRead = 0x0000, kOfShareDenyNone = 0x0040;
}

extern "C" std::int16_t QLCOPYFILE(const char* source, const char* target) {
    using namespace merok::host;
    if (!source || !target) return 0;
    const std::int16_t in = dos_open(source, kOfRead | kOfShareDenyNone);
    if (in < 0) return 0;
    const std::int16_t out = dos_create(target, 0);
    if (out < 0) {
        dos_close(in);
        return 0;
    }
    const std::int32_t copied = merok::lzexpand::LZCopy(in, out);
    dos_close(in);
    dos_close(out);
    return copied < 0 ? 0 : 1;
}
