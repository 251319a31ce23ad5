// The application header inside the application data value.
#include <algorithm>
#include <cstring>

#include "platform/outside/qrlappl/application_file.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlutil/qrlutil.h"

using namespace merok::qrlappl;

extern "C" {

// Reads and rewrites the header fields held in the application data value of a container, and
// derives an application's display name from its path. Reading decodes the value into an
// AppDataImage and copies the fields out; writing decodes it, replaces the fields and encodes it
// again before the bytes that followed them. Errors thrown on the way become the answer 0, so no
// exception leaves through the C interface.
std::uint16_t ApplReadHeader(ContainerHandle container, ApplicationHeader* header, void*) {
    if (!container || !header) return 0;
    try {
        ContainerObjectHandle app = CONTAINEROBJECTOPEN(container, kObjectAppData, nullptr);
        if (!app) return 0;
        Bytes bytes;
        const bool read = ReadValue(app, kDataAppData, bytes);
        CONTAINEROBJECTCLOSE(app);
        if (!read) return 0;
        const AppDataImage d = DecodeAppData(bytes, nullptr);
        *header = {};
        UtilStringAssign(&header->title, d.title.c_str());
        UtilStringAssign(&header->main_screen, d.main_screen.c_str());
        UtilStringAssign(&header->description, d.description.c_str());
        header->value = d.header_value;
        header->locked = d.locked;
        return 1;
    } catch (...) {
        return 0;
    }
}

std::uint16_t ApplWriteHeader(ContainerHandle container, const ApplicationHeader* header) {
    if (!container || !header) return 0;
    try {
        ContainerObjectHandle app = CONTAINEROBJECTOPEN(container, kObjectAppData, nullptr);
        if (!app) return 0;
        Bytes bytes;
        bool ok = ReadValue(app, kDataAppData, bytes);
        // Receives from DecodeAppData the offset at which the bytes to be carried over begin.
        std::size_t icon_at = 0;
        AppDataImage d;
        if (ok) d = DecodeAppData(bytes, &icon_at);
        if (ok) {
            d.title = header->title ? header->title : "";
            d.main_screen = header->main_screen ? header->main_screen : "";
            d.description = header->description ? header->description : "";
            d.header_value = header->value;
            d.locked = header->locked ? 1 : 0;
            Bytes out = EncodeAppData(d);
            // The tail is copied unchanged behind the new fields, whose length may differ: if they
            // took 40 bytes and now take 46, the bytes from 40 on move to 46.
            out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(icon_at), bytes.end());
            ok = WriteValue(app, kDataAppData, out);
        }
        CONTAINEROBJECTCLOSE(app);
        return ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// For "C:\apps\Order.v2.jor" the part up to the last separator goes, then the last extension,
// which leaves "Order.v2".
void ApplDisplayName(char* buffer, const char* path, std::uint16_t size) {
    if (!buffer || !size) return;
    std::string name = path ? path : "";
    const auto slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    // A dot in first place is kept, so ".jor" does not become an empty name.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    // Leaves room for the terminator: a size of 32 takes 31 characters at most.
    const std::size_t n = std::min<std::size_t>(name.size(), size - 1u);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
}

}  // extern "C"
