/*
 * Turns the symbol tables of script modules into byte layouts of user-defined types, and uses
 * those layouts to release what a record's members hold. The session hook set here follows a type
 * name to its defining module, then returns the kept layout or builds one, recursing into nested
 * TYPE members. Layout lookups raise when the symbols don't add up, while the release by owner and
 * symbol swallows errors. The hook must be attached before a layout can be looked up.
 */
#include "script/runtime/containers/record_layout.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "script/core/symbol_records.h"
#include "script/core/values/run_error.h"
#include "script/runtime/containers/array_block.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/object_ops.h"

namespace merok::script {
namespace {

// The outermost TYPE has depth 0, so depths 0 to 32 can be built and 33 raises. A layout already
// kept with the right size is returned without this test.
constexpr int kMaxNesting = 32;

// The layouts of one session, by defining module and TYPE symbol. Modules keep their ids for
// life and a TYPE's members never change once declared; a TYPE whose size differs from the
// layout kept (declared again while a compile was still going on) gets a new layout, and the
// old one is kept for callers that may still hold it.
class LayoutCache {
public:
    const RecordType* Get(std::uint32_t owner, std::uint16_t symbol) {
        ScriptModule* m = ModuleById(owner);
        if (m == nullptr) return nullptr;
        auto [dm, ds] = DefiningSymbol(*m, symbol);
        if (dm == nullptr) return nullptr;
        const RecordType& layout = Lookup(*dm, ds, 0);
        // Storage is reserved by the size the naming module records for the TYPE.
        if (SymbolsOf(*m).u16(symbol + sym::kInstanceSize) != layout.size)
            RaiseRunError(kErrInternal);
        return &layout;
    }

private:
    // Returns the kept layout when its size still matches the symbol, else builds one member by
    // member. Calls itself through Member for nested TYPEs, with depth one higher.
    const RecordType& Lookup(ScriptModule& m, std::uint16_t type, int depth) {
        const SymbolBlock sb = SymbolsOf(m);
        if (sb.kind(type) != kSymType || (sb.flags(type) & kSymFlagReference))
            RaiseRunError(kErrInternal);
        // Symbol offsets are 16 bits wide, so module id and offset share one key without overlap:
        // module 3, type 0x0120 gives 0x30120.
        const std::uint64_t key = (static_cast<std::uint64_t>(m.id()) << 16) | type;
        const std::uint16_t size = sb.u16(type + sym::kInstanceSize);
        auto found = layouts_.find(key);
        if (found != layouts_.end() && found->second->size == size) return *found->second;
        // A TYPE that contains itself, directly or through others, has no layout.
        if (depth > kMaxNesting || !building_.insert(key).second) RaiseRunError(kErrInternal);
        // Takes the key out of building_ on every exit, exceptions included. Without it, one
        // failed build would make each later attempt look like a TYPE containing itself.
        struct Done {
            std::set<std::uint64_t>& set;
            std::uint64_t key;
            ~Done() { set.erase(key); }
        } done{building_, key};

        auto layout = std::make_unique<RecordType>();
        layout->size = size;
        std::uint16_t member = sb.u16(type + sym::kMemberTable + 2);
        for (int guard = 0; member != 0; member = sb.u16(member + sym::kNextDecl)) {
            // Symbol offsets have only 65535 non-zero values, so a longer chain must run in a
            // circle.
            if (++guard > 65535) RaiseRunError(kErrInternal);
            if (sb.kind(member) == kSymVariable)
                layout->members.push_back(Member(m, member, size, depth));
        }
        // Nested lookups may have added entries since `found` was taken, but inserting into a
        // std::map leaves its iterators valid, and building_ stops a nested lookup from replacing
        // this key.
        if (found != layouts_.end()) {
            retired_.push_back(std::move(found->second));
            found->second = std::move(layout);
            return *found->second;
        }
        return *layouts_.emplace(key, std::move(layout)).first->second;
    }

    // Describes one variable of a TYPE. The element kind and size are settled first, then the
    // array form, and last the check that the member ends within typeSize.
    RecordMember Member(ScriptModule& m, std::uint16_t s, std::uint16_t typeSize, int depth) {
        const SymbolBlock sb = SymbolsOf(m);
        const std::uint16_t tw = sb.u16(s + sym::kTypeWord);
        const std::uint16_t second =
            (tw & (kTwArray | kTwFixed | kTwNamedMask)) ? sb.u16(s + sym::kSecondWord) : 0;
        RecordMember r;
        r.offset = sb.u16(s + sym::kStorage);

        // The kind and size of the member, or of one element of an array member.
        RecordMember::Kind kind = RecordMember::Internal;
        // A type code that matches no case below stays Internal with size 0.
        std::uint16_t size = 0;
        const RecordType* nested = nullptr;
        if (tw & (kTwList | kTwClass | kTwHostClass)) {
            kind = RecordMember::Internal;  // a TYPE holds no LIST and no object
        } else if (tw & kTwType) {
            // `second` is the type name's symbol in module m, which may stand for a TYPE declared
            // elsewhere. Both modules must record the same size, or the offsets in m would not fit
            // the nested layout.
            auto [dm, ds] = DefiningSymbol(m, second);
            if (dm == nullptr) RaiseRunError(kErrInternal);
            nested = &Lookup(*dm, ds, depth + 1);
            if (sb.u16(second + sym::kInstanceSize) != nested->size) RaiseRunError(kErrInternal);
            kind = RecordMember::Record;
            size = nested->size;
        } else if (tw & kTwFixed) {
            kind = RecordMember::FixedString;
            size = second;
        } else {
            // Indexed by type code, so it needs an entry for every code below kDtString.
            static constexpr std::uint8_t kScalarSize[] = {0, 2, 4, 4, 8, 8};
            const std::uint8_t dt = tw & 0xFF;
            if (dt == kDtVariant)
                kind = RecordMember::Variant, size = sizeof(ValueSlot);
            else if (dt == kDtString)
                kind = RecordMember::String, size = 4;
            else if (dt < kDtString)
                kind = RecordMember::Scalar, size = kScalarSize[dt];
        }

        std::uint32_t bytes = size;
        if (!(tw & kTwArray)) {
            r.kind = kind;
            r.size = size;
            r.type = nested;
        } else if (sb.flags(s) & kFlDeclared) {
            r.kind = RecordMember::DynamicArray;  // refused when copied or written
            bytes = 4;
        } else {
            const std::uint16_t at = sb.u16(s + sym::kArrayDescriptorRef);
            const int dimensions = sb.u8(at + sym::kDimensions);
            if (dimensions < 1 || dimensions > kMaxArrayDimensions) RaiseRunError(kErrInternal);
            // Multiplies the extents of all dimensions: 3 by 4 gives 12 elements, which at 8 bytes
            // each take 96 bytes. The count must fit the 16-bit elementCount.
            std::uint64_t count = 1;
            for (int i = 0; i < dimensions; ++i) count *= sb.u16(at + sym::kBounds + 4u * i + 2);
            if (count > 0xFFFF) RaiseRunError(kErrInternal);
            r.kind = RecordMember::FixedArray;
            r.elementKind = kind;
            r.elementSize = size;
            r.elementCount = static_cast<std::uint16_t>(count);
            r.type = nested;
            bytes = static_cast<std::uint32_t>(count * size);
        }
        // No width is known for an Internal member, so only its offset is checked.
        if (kind == RecordMember::Internal) bytes = 0;
        // At most 65535 * 65535 bytes plus a 16-bit offset still fits 32 bits, so the sum cannot
        // wrap around.
        if (r.offset + bytes > typeSize) RaiseRunError(kErrInternal);
        return r;
    }

    // Held by pointer, so a layout handed out keeps its address when the map grows or the entry
    // moves to retired_.
    std::map<std::uint64_t, std::unique_ptr<RecordType>> layouts_;
    std::vector<std::unique_ptr<RecordType>> retired_;
    std::set<std::uint64_t> building_;
};

}  // namespace

void AttachRecordLayouts(ScriptSession& s) {
    // Copies of the hook share this cache. It lives as long as the last copy, and so do the
    // layouts it hands out.
    auto cache = std::make_shared<LayoutCache>();
    s.objects.recordType = [cache](std::uint32_t owner, std::uint16_t index) {
        return cache->Get(owner, index);
    };
}

const RecordType& RecordLayoutOf(const ValueSession& s, std::uint32_t owner, std::uint16_t symbol) {
    const RecordType* type = s.objects.recordType ? s.objects.recordType(owner, symbol) : nullptr;
    if (type == nullptr) RaiseRunError(kErrInternal);
    return *type;
}

// Nested offsets count from the start of the nested record: a record at offset 8 with a String at
// offset 4 releases the handle at byte 12 of the outer one.
void ReleaseRecord(ValueSession& s, const RecordType& type, std::uint8_t* record) {
    ForEachRecordValue(type, [&](RecordMember::Kind kind, const RecordType* nested, std::uint16_t,
                                 std::size_t at) {
        switch (kind) {
            case RecordMember::Variant:
                ReleaseElements(s, ElementVariant, record + at, 1, sizeof(ValueSlot));
                break;
            case RecordMember::String:
                ReleaseElements(s, ElementString, record + at, 1, 4);
                break;
            case RecordMember::Record:
                ReleaseRecord(s, *nested, record + at);
                break;
            default:
                break;
        }
    });
}

void ReleaseRecordOf(ValueSession& s, std::uint32_t owner, std::uint16_t symbol,
                     std::uint8_t* record, std::size_t room) {
    // The hook itself can raise while it builds a layout, so the lookup has to be inside the try
    // as well.
    try {
        if (!s.objects.recordType) return;
        const RecordType* layout = s.objects.recordType(owner, symbol);
        if (layout && layout->size <= room) ReleaseRecord(s, *layout, record);
    } catch (...) {
    }
}

// The members of a record element of an array or LIST.
void ReleaseRecordMembers(ValueSession& s, ElementType type, std::uint8_t* record) {
    // SIZE_MAX turns the room check off, so the caller must pass storage for the whole record.
    ReleaseRecordOf(s, type.module, type.symbol, record, SIZE_MAX);
}

}  // namespace merok::script
