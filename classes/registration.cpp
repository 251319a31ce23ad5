// The registration of the classes with the language module (ADTREGISTER), the class names by
// type, prefixes, names of objects and bind strings split.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "classes/class_table.h"
#include "classes/qrladt.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::adt {
namespace {

// Hands the class table to the language module, one class per ADTREGISTER call or the rest of the
// round in one call, with next_class in the caller's record as the cursor. Build assembles a
// class's rows on first use and later rounds reuse them. RegisterOne also notes the class's name
// by type, which ADTNAME reads through RegisteredClassName, so class names are known only after
// registration. The prefix lookup reads the class table itself, and QLNAMEEXTRACT works on its
// arguments alone.
constexpr std::uint16_t kBindByOrdinal = 5;
constexpr std::uint16_t kAllRegistered = 2;
constexpr std::size_t kPartLimit = 256;
constexpr const char* kModuleName = "qrladt.dll";

// Method-row flags: the call kind (1 fixed arguments, 4 further arguments may follow), the
// constructor, the entry given by ordinal.
constexpr std::uint8_t kFixedCount = 1, kVariableCount = 4, kConstructor = 0x10, kByOrdinal = 0x20;

// The method rows point into the type lists and the module is given the address of the binding. A
// deque leaves its elements where they are on push_back, so pointers taken earlier stay valid
// while further methods are added.
struct ClassRows {
    std::vector<ZSICLASSPROPERTY> properties;
    std::vector<ZSICLASSMETHOD> methods;
    std::deque<std::vector<ZSITYPEENTRY>> types;  // the methods' type lists, kept in place
    LangClassBinding binding{};
    bool built = false;
};

struct Registered {
    const char* name = nullptr;
    const char* prefix = nullptr;
};

// The language module keeps the rows it is handed for the sessions it serves later: every
// class's rows are built once and kept for the life of the library.
std::array<ClassRows, kClassCount>& Rows() {
    static std::array<ClassRows, kClassCount> rows;
    return rows;
}
std::array<Registered, kTypeCount>& ByType() {
    static std::array<Registered, kTypeCount> by_type;
    return by_type;
}

void AddProperty(ClassRows& rows, const AdtPropertyEntry& e) {
    rows.properties.push_back(ZSICLASSPROPERTY{e.name, 0, e.type, e.reserved, e.id});
}

// Ordinal 0 marks the constructor. A fixed-count method with ordinal 7 gets flags 1 + 0x20 = 0x21,
// and a fixed-count constructor gets 0x31.
void AddMethod(ClassRows& rows, const AdtMethodEntry& e) {
    InterpreterSignature sig = ParseSignature(e.signature);
    rows.types.push_back(std::move(sig.types));
    const auto& types = rows.types.back();
    std::uint8_t flags = sig.variable ? kVariableCount : kFixedCount;
    if (e.ordinal == 0) flags |= kConstructor;
    flags |= kByOrdinal;
    // One entry of the type list is left out of the argument count, so a list of three entries
    // gives 2. The list must therefore hold at least one entry.
    rows.methods.push_back(ZSICLASSMETHOD{
        e.name, types.data(), flags, 0, static_cast<std::uint8_t>(types.size() - 1), 0, e.ordinal});
}

// The rows handed over for a class: the common members its type keeps, then its own.
ClassRows& Build(std::size_t index) {
    ClassRows& rows = Rows()[index];
    if (rows.built) return rows;
    const AdtClassEntry& c = Classes()[index];
    // The class at index 0 gets its own members only, without the common ones.
    if (index != 0) {
        const auto props = CommonProperties();
        // Availability is asked by position in the common list, so the order of that list and the
        // availability rule must change together.
        for (std::size_t i = 0; i < props.size(); ++i)
            if (CommonPropertyAvailable(i, c.type)) AddProperty(rows, props[i]);
        const auto methods = CommonMethods();
        for (std::size_t i = 0; i < methods.size(); ++i)
            if (CommonMethodAvailable(i, c.type)) AddMethod(rows, methods[i]);
    }
    for (std::size_t i = 0; i < c.property_count; ++i) AddProperty(rows, c.properties[i]);
    for (std::size_t i = 0; i < c.method_count; ++i) AddMethod(rows, c.methods[i]);
    rows.binding = LangClassBinding{kModuleName, c.control_ordinal};
    rows.built = true;
    return rows;
}

void RegisterOne(LangAdtRegistration& record) {
    // Class 0 opens a new round, so names noted in an earlier round are forgotten first.
    if (record.next_class == 0) {
        ByType().fill(Registered{});
        record.object_properties = 0;
        record.object_methods = 0;
    }
    // The cursor moves on before the work is done, so if building this class throws, the next call
    // goes on with the following class.
    const std::size_t index = record.next_class++;
    const AdtClassEntry& c = Classes()[index];
    ClassRows& rows = Build(index);
    LangRegisterClass(record.language, c.name, kClassIdBase + c.type,
                      static_cast<std::uint16_t>(rows.properties.size()), rows.properties.data(),
                      static_cast<std::uint16_t>(rows.methods.size()), rows.methods.data(),
                      kBindByOrdinal, &rows.binding);
    if (c.type < kTypeCount) ByType()[c.type] = Registered{c.name, c.prefix};
    // These are the full counts of common members, not the number this class kept after the
    // availability checks.
    record.object_properties = static_cast<std::uint16_t>(kCommonPropertyCount);
    record.object_methods = static_cast<std::uint16_t>(kCommonMethodCount);
}

}  // namespace

// Null for a type out of range and for one that has not been registered in the current round.
const char* RegisteredClassName(std::uint16_t type) {
    return type < kTypeCount ? ByType()[type].name : nullptr;
}

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

void ADTREGISTER(LangAdtRegistration* record, std::uint8_t all) {
    if (!record) return;
    try {
        if (record->next_class >= kClassCount) record->next_class = 0;
        // The body runs before the test, so a call with all equal to 0 still registers one class.
        do {
            RegisterOne(*record);
        } while (all && record->next_class < kClassCount);
        if (record->next_class >= kClassCount) {
            record->flags = static_cast<std::uint16_t>(record->flags + kAllRegistered);
            record->next_class = 0;
        }
    } catch (...) {
    }
}

// Returns the length of the text as stored, after any cut: "Button" with size 5 is stored as
// "Butt" and gives 4. The class name is optional and falls back to "Object".
std::int32_t ADTNAME(ScreenObjectRecord* object, char* name, std::uint16_t size, char* class_name,
                     std::uint16_t class_size) {
    if (!object || !name || size == 0) return 0;
    if (class_name && class_size) {
        const char* c = RegisteredClassName(object->type);
        std::snprintf(class_name, class_size, "%s", c ? c : "Object");
    }
    std::snprintf(name, size, "%s", object->name.c_str());
    return static_cast<std::int32_t>(std::strlen(name));
}

const char* QLADTPREFIXFORTYPE(std::uint8_t type) {
    const AdtClassEntry* c = ClassForType(type);
    return c ? c->prefix : "";
}

std::uint16_t ADTDUMPTABLES() {
    return 0;
}
void ANYOBJADTSCREENOBJECT(std::uint16_t, std::uint16_t) {}

// Splits at the first '!', and only without one at the first '\'. "A!B!C" gives "A" and "B!C" with
// result 1, while "B" alone is an object name with result 0. Both buffers must hold kPartLimit
// bytes, as no size is passed.
std::uint8_t QLNAMEEXTRACT(const char* bind, char* screen_name, char* object_name) {
    if (!screen_name || !object_name) return 0;
    screen_name[0] = object_name[0] = '\0';
    if (!bind) return 0;
    const char* separator = std::strchr(bind, '!');
    if (!separator) separator = std::strchr(bind, '\\');
    auto put = [](char* out, const char* from, std::size_t n) {
        // A part of 256 characters or more is dropped whole, not cut, and its buffer keeps the
        // empty string set above. 255 characters still fit with the terminator.
        if (n >= kPartLimit) return;
        std::memcpy(out, from, n);
        out[n] = '\0';
    };
    if (!separator) {
        put(object_name, bind, std::strlen(bind));
        return 0;
    }
    put(screen_name, bind, static_cast<std::size_t>(separator - bind));
    put(object_name, separator + 1, std::strlen(separator + 1));
    return 1;
}

}  // extern "C"
