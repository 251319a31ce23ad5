// The functions the programming interface offers to scripts: its declaration table, read from
// QRLAPI, registered in every session the module serves. A function with a number or no result
// is a library entry the interpreter calls by ordinal; one with a string result answers it in
// a result area of the caller's (its last argument), so it is a host procedure that the
// application's client procedure hands to LangCallDeclared, which calls it here.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "merok/bytes.h"
#include "merok/value_slot.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrllang/lang_state.h"
#include "platform/outside/qrllang/qrllang.h"
#include "zsi_register.h"

namespace {

namespace kernel = merok::kernel;

constexpr std::uint16_t kCountOrdinal = 100, kEntryOrdinal = 101;
constexpr std::size_t kEntrySize = 42, kMaxArguments = 6;
constexpr std::uint16_t kTypeString = 6;
constexpr std::uint16_t kNoResult = 10;
constexpr std::uint16_t kSlotString = 8;

struct Declared {
    std::string name, library;
    std::uint16_t ordinal = 0, result = 0;
    std::vector<std::uint16_t> arguments;
};

// The NUL-terminated text that lies `back` bytes before the entry (the table's names sit ahead
// of it); empty when the distance is implausible.
std::string TextBefore(const std::uint8_t* entry, std::uint32_t back) {
    if (back == 0 || back > 0x10000) return {};
    const char* text = reinterpret_cast<const char*>(entry - back);
    return std::string(text, strnlen(text, back));
}

std::vector<Declared> ReadTable() {
    std::vector<Declared> table;
    kernel::HMODULE api = kernel::GetModuleHandle("QRLAPI");
    if (!api) api = kernel::LoadLibrary("QRLAPI");  // kept loaded: the table stays in use
    if (!api) return table;
    auto count = reinterpret_cast<std::uint16_t (*)()>(kernel::GetProcAddress(api, kernel::Ordinal(kCountOrdinal)));
    auto entry = reinterpret_cast<const std::uint8_t* (*)(std::int16_t)>(
        kernel::GetProcAddress(api, kernel::Ordinal(kEntryOrdinal)));
    if (!count || !entry) return table;
    const std::uint16_t n = count();
    for (std::uint16_t i = 0; i < n; ++i) {
        const std::uint8_t* e = entry(static_cast<std::int16_t>(i));
        if (!e) continue;
        merok::ByteReader r(std::span<const std::uint8_t>(e, kEntrySize));
        Declared d;
        d.name = TextBefore(e, r.u32());
        const std::uint16_t argc = r.u16();
        d.result = r.u16();
        r.u16();
        for (std::size_t a = 0; a < kMaxArguments; ++a) {
            const std::uint16_t type = r.u16();
            r.u16();
            if (a < argc) d.arguments.push_back(type);
        }
        d.library = TextBefore(e, r.u32());
        d.ordinal = r.u16();
        if (!d.name.empty() && !d.library.empty() && argc <= kMaxArguments) table.push_back(std::move(d));
    }
    return table;
}

const std::vector<Declared>& Table() {
    static const std::vector<Declared> table = ReadTable();
    return table;
}

std::uint16_t SlotType(const ZSIVALUESLOT& slot) {
    return slot.bytes[10];
}

const char* SlotText(ZSISESSION session, const ZSIVALUESLOT& slot) {
    if (SlotType(slot) != kSlotString) return "";
    ZSISTRING s;
    std::memcpy(&s, slot.bytes, sizeof s);
    const char* text = ZSISTRINGTEXT(session, s);
    return text ? text : "";
}

// Calls a string-result function with the arguments of the block; the signature is read from
// the declared argument types (strings and 16-bit integers, by value).
ScriptStringValue* CallForString(const Declared& d, void* address, ZSISESSION session,
                                 const ZSIVALUESLOT* args, ScriptStringValue* out) {
    using S = const char*;
    using R = ScriptStringValue*;
    std::string shape;
    for (std::uint16_t t : d.arguments) shape += (t & 0xFF) == kTypeString ? 's' : 'i';
    auto s = [&](int i) { return SlotText(session, args[i]); };
    auto n = [&](int i) { return merok::SlotInteger16(args[i]); };
    if (shape.empty()) return reinterpret_cast<R (*)(R)>(address)(out);
    if (shape == "s") return reinterpret_cast<R (*)(S, R)>(address)(s(0), out);
    if (shape == "ss") return reinterpret_cast<R (*)(S, S, R)>(address)(s(0), s(1), out);
    if (shape == "sss") return reinterpret_cast<R (*)(S, S, S, R)>(address)(s(0), s(1), s(2), out);
    if (shape == "is") return reinterpret_cast<R (*)(std::int16_t, S, R)>(address)(n(0), s(1), out);
    // The window opening takes three further words that scripts never give.
    if (shape == "si")
        return reinterpret_cast<R (*)(S, std::int16_t, std::uint16_t, std::uint32_t, std::uint32_t, R)>(
            address)(s(0), n(1), 0, 0, 0, out);
    return nullptr;
}

}  // namespace

namespace merok::qrllang {

std::uint16_t RegisterDeclarations(ZSISESSION session) {
    const auto& table = Table();
    std::uint16_t first_refusal = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Declared& d = table[i];
        std::vector<ZSITYPEENTRY> types;
        const bool text_result = d.result == kTypeString;
        types.push_back({d.result ? d.result : kNoResult, 0});
        for (std::uint16_t t : d.arguments) types.push_back({t, 0});
        const auto argc = static_cast<std::uint16_t>(d.arguments.size());
        const std::uint16_t r =
            text_result ? ZSIPROCREGISTER(session, d.name.c_str(), nullptr, kLangDeclaredFirst + i,
                                          ZSI_PROC_HOST, argc, types.data())
                        : ZSIPROCREGISTER(session, d.name.c_str(), d.library.c_str(), d.ordinal,
                                          1 | ZSI_PROC_ORDINAL, argc, types.data());
        if (r && !first_refusal) first_refusal = r;
    }
    return first_refusal;
}

}  // namespace merok::qrllang

extern "C" {

std::uint16_t LangCallDeclared(ZSISESSION session, std::uint16_t number, ZSIHOSTCALLBLOCK* block) {
    const auto& table = Table();
    if (number < kLangDeclaredFirst || !block) return 1;
    const std::size_t index = number - kLangDeclaredFirst;
    if (index >= table.size()) return 1;
    try {
        const Declared& d = table[index];
        if (block->count != d.arguments.size() + 1 || !block->slots) return 1;
        kernel::HMODULE library = kernel::GetModuleHandle(d.library.c_str());
        if (!library) library = kernel::LoadLibrary(d.library.c_str());  // kept loaded
        void* address = library ? kernel::GetProcAddress(library, kernel::Ordinal(d.ordinal)) : nullptr;
        if (!address) return 1;
        ScriptStringValue value{};
        ScriptStringValue* answer = CallForString(d, address, session, block->slots + 1, &value);
        if (!answer) return 1;
        const std::uint16_t status = LangAssignString(session, &block->slots[0], answer->text,
                                                      answer->text ? answer->length : 0);
        LangClearValue(answer);
        return status ? 1 : 0;
    } catch (...) {
        return 1;
    }
}
}
