// The readable description of an application (docs/application-format.md, "jorpack"): parsed
// into an application image and written back from one. A description that --dump wrote parses
// back to the same image and dumps to the same text.
#pragma once

#include <string>

#include "platform/outside/qrlappl/application_image.h"

namespace merok::qrlappl {

// Throws ImageError naming the line ("line 12: ...").
ApplicationImage ParseDescription(const std::string& text);
std::string DumpDescription(const ApplicationImage& image);

// The class name of an object type ("CommandButton"), empty for an unknown type; and back.
std::string ObjectTypeName(std::uint16_t type);
bool ObjectTypeByName(const std::string& name, std::uint16_t* type);

}  // namespace merok::qrlappl
