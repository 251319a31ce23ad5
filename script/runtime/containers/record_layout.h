// Layouts of user-defined types, read from the symbols of the module that declares them, and
// the release of what a record's members hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/runtime/interpreter/assignment.h"

namespace merok::script {

struct ScriptSession;

// Sets the session's record layout hook (`ObjectHooks::recordType`): a TYPE's layout is built
// on first use, imported type names followed, and kept for the session's life.
void AttachRecordLayouts(ScriptSession& s);

// The layout of TYPE `symbol` of module `owner` through the session's hook. Error 51 when
// there is no hook or the symbols do not describe a TYPE whose members lie inside it.
const RecordType& RecordLayoutOf(const ValueSession& s, std::uint32_t owner, std::uint16_t symbol);

// Calls f(kind, nested type, size, offset) for each value of the record in declaration order:
// each member, and each element of an array member (a fixed array's elements in storage order).
template <class F>
void ForEachRecordValue(const RecordType& type, F&& f) {
    for (const RecordMember& m : type.members) {
        if (m.kind != RecordMember::FixedArray) {
            f(m.kind, m.type, m.size, static_cast<std::size_t>(m.offset));
            continue;
        }
        for (std::uint16_t i = 0; i < m.elementCount; ++i)
            f(m.elementKind, m.type, m.elementSize,
              m.offset + static_cast<std::size_t>(i) * m.elementSize);
    }
}

// Releases the strings and object references held by the record's members (Variants,
// Strings, nested records, elements of array members). The bytes are left as they are.
void ReleaseRecord(ValueSession& s, const RecordType& type, std::uint8_t* record);
// The same for a record of TYPE `symbol` of module `owner` with `room` bytes of storage; a
// layout that cannot be read or does not fit leaves the members as they are (never fails).
void ReleaseRecordOf(ValueSession& s, std::uint32_t owner, std::uint16_t symbol,
                     std::uint8_t* record, std::size_t room);

}  // namespace merok::script
