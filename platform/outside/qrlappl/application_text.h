// The readable description of an application (docs/application-format.md, "jorpack"): parsed
// into an application image and written back from one. A description that --dump wrote parses
// back to the same image and dumps to the same text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/outside/qrlappl/application_image.h"

namespace merok::qrlappl {

// What turns a data object's readable fields (a `data` block) into its stored record and
// back. The record is the data object library's own, so a program that links that library
// provides it; without one, records stay hexadecimal.
class DataRecordCodec {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;
    virtual ~DataRecordCodec() = default;
    // The stored record of the object from its fields; throws ImageError saying what is wrong.
    virtual Bytes Build(const ObjectImage& object, const Fields& fields) const = 0;
    // The fields of the object's record; false when they would not build the same record
    // again (the record is then dumped as it is).
    virtual bool Describe(const ObjectImage& object, Fields* fields) const = 0;
};

// Throws ImageError naming the line ("line 12: ...").
ApplicationImage ParseDescription(const std::string& text, const DataRecordCodec* codec = nullptr);
std::string DumpDescription(const ApplicationImage& image, const DataRecordCodec* codec = nullptr);

// The class name of an object type ("CommandButton"), empty for an unknown type; and back.
std::string ObjectTypeName(std::uint16_t type);
bool ObjectTypeByName(const std::string& name, std::uint16_t* type);

}  // namespace merok::qrlappl
