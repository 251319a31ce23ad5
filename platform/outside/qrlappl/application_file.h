// An application image read from, and written into, an open application container.
#pragma once

#include <string>
#include <vector>

#include "platform/outside/qrlappl/application_image.h"
#include "qrlhost/container.h"

namespace merok::qrlappl {

// Where each screen's data object records lie in its objects value (screen order, then the
// objects' order with members after their group), for handing the data object its value.
struct DataRecordPlaces {
    std::vector<std::vector<std::size_t>> screens;
};

// Reads and checks every value; throws ImageError with what is wrong (the caller adds the
// file's name). A container without application data is refused.
ApplicationImage ReadApplication(ContainerHandle container, DataRecordPlaces* places = nullptr);
// Writes every value of the image into a new container; false when the container refused.
bool WriteApplication(ContainerHandle container, const ApplicationImage& image);

// A whole value's bytes; false when the object has no such value.
bool ReadValue(ContainerObjectHandle object, std::uint8_t data_kind, Bytes& out);
// Replaces the object's value of that kind by the bytes; false when the container refused.
bool WriteValue(ContainerObjectHandle object, std::uint8_t data_kind, const Bytes& bytes);
bool WriteBytes(ContainerDataHandle value, const Bytes& bytes);

}  // namespace merok::qrlappl
