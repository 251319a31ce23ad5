// The dialog template handler of registered modules.
#include <cstring>

#include "dialog3d/library.h"
#include "dialog3d/template_rewrite.h"
#include "include/merok/bytes.h"
#include "platform/kernel/ansi.h"
#include "platform/user/control_styles.h"

namespace merok::dialog3d {
namespace {

// The menu field begins behind the style, the item count and the four coordinates.
constexpr std::size_t kMenuOffset = 13;
// A menu given by number: this byte, then the 16-bit number.
constexpr std::uint8_t kOrdinalMarker = 0xFF;
constexpr const char* kPrivateClasses[] = {"MerokDialog01", "MerokDialogNC01"};

void WriteU32(std::span<std::uint8_t> at, std::uint32_t v) {
    ByteWriter w;
    w.u32(v);
    std::vector<std::uint8_t> bytes = w.take();
    std::memcpy(at.data(), bytes.data(), bytes.size());
}

bool IsPrivateClass(const std::string& name) {
    for (const char* c : kPrivateClasses)
        if (kernel::lstrcmpi(name.c_str(), c) == 0) return true;
    return false;
}

void RemovePrivateClass(std::span<std::uint8_t> block) {
    ByteReader r(block.data(), block.size());
    r.seek(kMenuOffset);
    if (r.u8() == kOrdinalMarker) {
        r.skip(2);
    } else {
        r.seek(kMenuOffset);
        r.cstr();
    }
    std::size_t class_at = r.pos();
    std::string name = r.cstr();
    if (name.empty() || !IsPrivateClass(name)) return;
    std::size_t end = class_at + name.size();
    std::memmove(block.data() + class_at, block.data() + end, block.size() - end);
}

}  // namespace

void RewriteDialogTemplate(std::span<std::uint8_t> block, WORD options) {
    try {
        if (options & kOptionModalFrame) {
            ByteReader r(block.data(), block.size());
            WriteU32(block.first(4), r.u32() | user::DS_MODALFRAME);
        }
        if (options & kOptionRemoveClass) RemovePrivateClass(block);
    } catch (const ByteRangeError&) {
        // A cut-short template is handed on as it is; the dialog manager refuses it.
    }
}

}  // namespace merok::dialog3d

using namespace merok::dialog3d;

merok::kernel::HGLOBAL DIALOGLOADER(merok::kernel::HGLOBAL memory, HINSTANCE instance,
                                    merok::user::HRSRC resource) {
    using namespace merok;
    // The options are the calling task's, else those of the module's record; the template is
    // loaded by the handler this module had, whichever task's record holds it.
    TaskRecord* t = CurrentTaskRecord();
    TaskRecord* of_module = RecordOfModule(instance);
    if (!t) t = of_module;
    if (!t) return memory;
    const TaskRecord* loader = of_module ? of_module : t;
    user::RSRCHDLRPROC previous =
        loader->previous_loader ? loader->previous_loader : &user::DefaultResourceHandler;
    WORD options = t->options;
    kernel::HGLOBAL loaded = previous(memory, instance, resource);
    if (!loaded || !(options & (kOptionModalFrame | kOptionRemoveClass))) return loaded;
    auto* bytes = static_cast<std::uint8_t*>(kernel::GlobalLock(loaded));
    if (!bytes) return loaded;
    RewriteDialogTemplate({bytes, kernel::GlobalSize(loaded)}, options);
    kernel::GlobalUnlock(loaded);
    return loaded;
}
