// The recording stand-in of the DDE and OLE module's calls.
#include <string>

#include "platform/outside/linkole/linkole.h"

namespace {

// Logs the window and lifetime calls of the module as lines of text and does nothing else with
// them. The lines go, in call order, into the one list behind LinkOleCalls, which the DDE and
// chart code also appends to. The answer kept here is what LinkOleWindowMessage returns until it
// is set again; 0 means the message was not taken.
std::int16_t g_message_answer = 0;

void Record(std::string line) {
    merok::outside::LinkOleCalls().push_back(std::move(line));
}

}  // namespace

namespace merok::outside {
// The list is handed out by reference, so a caller can empty it between checks.
std::vector<std::string>& LinkOleCalls() {
    static std::vector<std::string> calls;
    return calls;
}
void LinkOleSetMessageAnswer(std::int16_t answer) {
    g_message_answer = answer;
}
}  // namespace merok::outside

extern "C" {

void LinkOleCreateWindowObject(std::uint32_t window, ScreenObjectRecord*, std::uint16_t type) {
    Record("create " + std::to_string(window) + " " + std::to_string(type));
}
void LinkOleCloseWindowObject(std::uint32_t window) {
    Record("close " + std::to_string(window));
}
void LinkOlePaintWindowObject(std::uint32_t window, std::uint32_t) {
    Record("paint " + std::to_string(window));
}
std::int16_t LinkOleWindowMessage(std::uint32_t, std::uint32_t message, std::uint32_t,
                                  std::intptr_t) {
    Record("message " + std::to_string(message));
    return g_message_answer;
}

// The module's start and end with the program: recorded.
void LinkOleInit() {
    Record("init");
}
void LinkOleStart() {
    Record("start");
}
void LinkOleTerm() {
    Record("term");
}
void LinkOleRevoke() {
    Record("revoke");
}

}  // extern "C"
