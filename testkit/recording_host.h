// A fake interpreter host: a ClientProc that records every event it receives and answers
// from a rule the test sets. Events whose first argument is a text (1, 2, 3, 32) keep a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zsi.h"

namespace merok::testkit {

class RecordingHost {
public:
    struct Event {
        std::uint16_t code;
        std::uintptr_t first;
        std::uintptr_t second;
        std::string text;  // the text of events 1, 2, 3 and 32
    };

    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // The procedure to hand to ZSIOPEN; events of attached sessions come to their host.
    static ZSICLIENTPROC proc();
    void attach(ZSISESSION s);

    std::vector<Event> events;
    // Answers an event (after it is recorded); default: 0.
    std::function<std::uint16_t(ZSISESSION, const Event&)> answer;

    std::vector<std::uint16_t> codes() const;
    // The printed text: the lines of events 1, each ended by "\n", then a line left open.
    std::string printed() const;
    void clear() { events.clear(); }
};

}  // namespace merok::testkit
