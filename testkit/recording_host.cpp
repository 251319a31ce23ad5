/*
 * Routes interpreter events to the recording object attached to their session. The callback is a
 * plain function without an object, so a process-wide map from session to host finds the receiver.
 * Each event is stored first and then answered by the test's rule; a session that is not attached
 * gets 0 and leaves no record.
 */
#include "testkit/recording_host.h"

#include <map>

namespace merok::testkit {
namespace {

std::map<ZSISESSION, RecordingHost*>& Hosts() {
    static std::map<ZSISESSION, RecordingHost*> hosts;
    return hosts;
}

std::uint16_t Dispatch(ZSISESSION s, std::uint16_t event, std::uintptr_t a1, std::uintptr_t a2) {
    auto it = Hosts().find(s);
    if (it == Hosts().end()) return 0;
    RecordingHost& host = *it->second;
    RecordingHost::Event e{event, a1, a2, {}};
    // Print texts come with their length in a2; the texts of the other two events end at a zero
    // byte.
    if ((event == ZSI_EVENT_PRINT_LINE || event == ZSI_EVENT_PRINT_OPEN) && a1)
        e.text.assign(reinterpret_cast<const char*>(a1), a2);
    if ((event == ZSI_EVENT_RUN_ERROR || event == ZSI_EVENT_USE_MODULE) && a1)
        e.text = reinterpret_cast<const char*>(a1);
    host.events.push_back(e);
    return host.answer ? host.answer(s, e) : 0;
}

}  // namespace

RecordingHost::RecordingHost() = default;

RecordingHost::~RecordingHost() {
    // One host may be attached to several sessions; all its entries must go, or Dispatch would
    // follow a dangling pointer.
    for (auto it = Hosts().begin(); it != Hosts().end();)
        it = it->second == this ? Hosts().erase(it) : std::next(it);
}

ZSICLIENTPROC RecordingHost::proc() {
    return &Dispatch;
}

void RecordingHost::attach(ZSISESSION s) {
    Hosts()[s] = this;
}

std::vector<std::uint16_t> RecordingHost::codes() const {
    std::vector<std::uint16_t> out;
    for (auto& e : events) out.push_back(e.code);
    return out;
}

std::string RecordingHost::printed() const {
    // Events 1 and 2 carry the text a PRINT added to the line; event 1 also ends the line.
    std::string out;
    for (auto& e : events) {
        if (e.code == ZSI_EVENT_PRINT_LINE) out += e.text + "\n";
        if (e.code == ZSI_EVENT_PRINT_OPEN) out += e.text;
    }
    return out;
}

}  // namespace merok::testkit
