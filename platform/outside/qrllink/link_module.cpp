// The links among objects, written and read with the objects they belong to.
#include "platform/outside/qrllink/qrllink.h"

#include "merok/bytes.h"
#include "platform/outside/qrlutil/util_screens.h"

namespace {

constexpr std::uint16_t kMaxNames = 4096;
constexpr std::uint16_t kMaxName = 255;

bool ReadExact(void* value, void* out, std::uint16_t count) {
    return !count || UtilValueRead(value, out, count) == static_cast<std::int16_t>(count);
}
bool ReadU16(void* value, std::uint16_t& out) {
    std::uint8_t b[2];
    if (!ReadExact(value, b, 2)) return false;
    out = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}

}  // namespace

namespace merok::outside {
std::vector<std::string>& LinkCalls() {
    static std::vector<std::string> calls;
    return calls;
}
}  // namespace merok::outside

extern "C" {

std::int16_t LinkWriteLinks(void* value, UtilList* objects) {
    if (!value) return -1;
    try {
        merok::ByteWriter w;
        w.u16(static_cast<std::uint16_t>(UtilListCount(objects)));
        std::string names;
        for (UtilListNode* n = objects ? objects->first : nullptr; n; n = n->next) {
            auto* o = static_cast<ScreenObjectRecord*>(n->element);
            w.pstr16(o->name.substr(0, kMaxName));
            names += " " + o->name;
        }
        merok::outside::LinkCalls().push_back("write" + names);
        if (w.size() > 0x7FFF) return -1;
        auto n = static_cast<std::uint16_t>(w.size());
        return UtilValueWrite(value, w.data().data(), n) == static_cast<std::int16_t>(n) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

std::int16_t LinkReadLinks(ScreenRecord*, void* value, std::uint16_t version, UtilList*) {
    if (!value) return -1;
    std::uint16_t count = 0;
    if (!ReadU16(value, count) || count > kMaxNames) return -1;
    std::string names;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t len = 0;
        if (!ReadU16(value, len) || len > kMaxName) return -1;
        std::string name(len, '\0');
        if (!ReadExact(value, name.data(), len)) return -1;
        names += " " + name;
    }
    merok::outside::LinkCalls().push_back("read " + std::to_string(version) + names);
    return 0;
}

}  // extern "C"
