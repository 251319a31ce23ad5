#include "platform/kernel/environment.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/kernel/ansi.h"

extern char** environ;

namespace merok::kernel {
namespace {

// Texts inside the system are CP1252; a text that is not plain ASCII is converted once and
// kept for the life of the process, so the pointer stays valid as the run time's own would.
const char* AsAnsi(const char* text) {
    if (!text) return nullptr;
    bool ascii = true;
    for (const char* p = text; *p && ascii; ++p) ascii = static_cast<unsigned char>(*p) < 0x80;
    if (ascii) return text;
    static std::mutex mu;
    static auto* kept = new std::unordered_set<std::string>;
    std::lock_guard lock(mu);
    return kept->insert(Utf8ToAnsi(text)).first->c_str();
}

}  // namespace

const char* GetEnvironmentValue(const char* name) {
    return name ? AsAnsi(std::getenv(AnsiToUtf8(name).c_str())) : nullptr;
}

const char* GetEnvironmentEntry(std::size_t index) {
    if (!environ) return nullptr;
    for (std::size_t i = 0; environ[i]; ++i)
        if (i == index) return AsAnsi(environ[i]);
    return nullptr;
}

}  // namespace merok::kernel
