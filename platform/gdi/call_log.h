// The call log of recording device contexts: every drawing and state call on such a context
// appends one line, its name and its arguments ("LineTo(10,20)"), before it acts.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi_internal.h"

namespace merok::gdi {

struct RecordingLog {
    std::vector<std::string> calls;
};

namespace call_log {

inline void Put(std::ostream& os, int v) {
    os << v;
}
inline void Put(std::ostream& os, unsigned v) {
    os << v;
}
inline void Put(std::ostream& os, long v) {
    os << v;
}
inline void Put(std::ostream& os, unsigned long v) {
    os << v;
}
inline void Put(std::ostream& os, double v) {
    os << v;
}
inline void Put(std::ostream& os, std::string_view v) {
    os << '"' << v << '"';
}
inline void Put(std::ostream& os, const char* v) {
    Put(os, std::string_view(v ? v : ""));
}
inline void Put(std::ostream& os, const std::string& v) {
    Put(os, std::string_view(v));
}
inline void Put(std::ostream& os, const RECT& r) {
    os << '{' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << '}';
}
inline void Put(std::ostream& os, const POINT& p) {
    os << '{' << p.x << ',' << p.y << '}';
}
template <class Tag>
void Put(std::ostream& os, Handle<Tag> h) {
    os << "#" << std::hex << h.value << std::dec;
}
inline void Put(std::ostream& os, HGDIOBJ h) {
    os << "#" << std::hex << h.value << std::dec;
}
// Colours and raster operations in hexadecimal.
struct Hex {
    std::uint32_t v;
};
inline void Put(std::ostream& os, Hex h) {
    os << "0x" << std::hex << h.v << std::dec;
}

}  // namespace call_log

template <class... Args>
void Record(DeviceContext* dc, std::string_view name, const Args&... args) {
    if (!dc || !dc->recording) return;
    std::ostringstream os;
    os << name << '(';
    bool first = true;
    ((os << (first ? "" : ","), call_log::Put(os, args), first = false), ...);
    os << ')';
    dc->recording->calls.push_back(os.str());
}

}  // namespace merok::gdi
