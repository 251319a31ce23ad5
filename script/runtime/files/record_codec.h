// The byte form of values written by PUT and read by GET (little-endian, no padding).
#pragma once

#include <cstddef>
#include <cstdint>

#include "merok/bytes.h"
#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"
#include "script/runtime/interpreter/assignment.h"

namespace merok::script {

// How a STRING stands: with a 16-bit length in front (RANDOM files, Variant contents), or as
// its bytes alone (a plain String variable in a BINARY file).
enum class StringForm { Counted, Plain };

// Bytes PUT writes for the value in a RANDOM file; error 5 for a type it cannot write.
std::uint32_t RecordValueSize(const ValueSession& s, const ValueSlot& v, bool variant);

// variant: the variable is a Variant (its type word goes first). Error 5 for other types.
void EncodeRecordValue(ValueSession& s, const ValueSlot& v, bool variant, StringForm form,
                       merok::ByteWriter& w);

// Reads into v, whose type (or Variant flag) says what to read; a Variant takes the stored
// type. A Plain string reads as many bytes as v holds. Error 62 when the bytes run out, 59
// when one piece of the value (a number, a type or length word, a text) is longer than
// `limit` (a RANDOM file's record length).
void DecodeRecordValue(ValueSession& s, ValueSlot& v, bool variant, StringForm form,
                       merok::ByteReader& r, std::size_t limit = SIZE_MAX);

// A record of a user-defined type: its members in declaration order, each by its own kind
// (a Variant with its type word, a String with its 16-bit length, a fixed-length String by
// its length, nested records member by member, array members element by element). Error 5
// for a member that has no byte form (a Variant holding an object, a dynamic array).
void EncodeRecord(ValueSession& s, const RecordType& type, const std::uint8_t* record,
                  merok::ByteWriter& w);

// Reads a record into `record`, type.size zero bytes that the caller keeps apart from the
// variable until the whole record is read; on an error what was read into it is released.
// Error 62 when the bytes run out, 59 for a piece longer than `limit`, 5 for a member that has
// no byte form.
void DecodeRecord(ValueSession& s, const RecordType& type, std::uint8_t* record,
                  merok::ByteReader& r, std::size_t limit = SIZE_MAX);

}  // namespace merok::script
