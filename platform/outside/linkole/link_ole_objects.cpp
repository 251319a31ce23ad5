// The OLE objects and charts of the DDE and OLE module, as the object classes drive them. No
// OLE server or chart engine is here: every call is recorded, a chart keeps the titles, type
// and column usages it was given, and the Boolean calls answer true unless a test set another
// answer (LinkOleSetAnswer with the call's name).
#include <map>
#include <string>

#include "platform/outside/linkole/linkole.h"

namespace {

// Answers the OLE and chart calls from memory, with one Chart kept per window. Nearly every entry
// point builds a line of its arguments and passes it to Call, which logs it and decides the
// answer; the getters and LinkOleForgetChart read or drop the kept state without a log line.
// Charts come into being at the first access through Charts(), so no call has to create one
// beforehand.
struct Chart {
    std::string title, x_title, y_title, source;
    std::int16_t type = 0;
    std::map<std::int16_t, std::int16_t> usages;
};

std::map<std::uint32_t, Chart>& Charts() {
    static std::map<std::uint32_t, Chart> charts;
    return charts;
}

// The line is logged before the answer is looked up, so a refused call is recorded too. The answer
// starts at 1 and LinkOleAnswer overwrites it just when one was set under this exact name.
std::uint16_t Call(const char* call, const std::string& detail) {
    merok::outside::LinkOleCalls().push_back(std::string(call) + " " + detail);
    std::uint16_t answer = 1;
    merok::outside::LinkOleAnswer(call, &answer);
    return answer;
}

// A null argument becomes the empty text, since building a std::string from a null pointer is
// undefined.
std::string Text(const char* text) {
    return text ? text : "";
}

}  // namespace

extern "C" {

void LinkOleOpenWindowObject(std::uint32_t window, std::uint16_t type) {
    Call("LinkOleOpenWindowObject", std::to_string(window) + " " + std::to_string(type));
}
std::uint16_t LinkOleExecuteVerb(std::uint32_t window, std::int16_t verb) {
    return Call("LinkOleExecuteVerb", std::to_string(window) + " " + std::to_string(verb));
}
std::uint16_t LinkOleInsertObject(std::uint32_t window, const char* class_name) {
    return Call("LinkOleInsertObject", std::to_string(window) + " " + Text(class_name));
}
std::uint16_t LinkOleMakeLink(std::uint32_t window, const char* class_name, const char* topic,
                              const char* item, std::int16_t mode, std::int16_t format) {
    return Call("LinkOleMakeLink", std::to_string(window) + " " + Text(class_name) + " " +
                                       Text(topic) + " " + Text(item) + " " +
                                       std::to_string(mode) + " " + std::to_string(format));
}
std::uint16_t LinkOleIsLinked(std::uint32_t window) {
    return Call("LinkOleIsLinked", std::to_string(window));
}
std::int16_t LinkOleUpdateObject(std::uint32_t window) {
    // Turns the Boolean answer into the status form: nonzero gives 0, and zero gives -1.
    return Call("LinkOleUpdateObject", std::to_string(window)) ? 0 : -1;
}
void LinkOleSetMode(std::uint32_t window, std::int16_t mode) {
    Call("LinkOleSetMode", std::to_string(window) + " " + std::to_string(mode));
}

std::uint16_t LinkOleDrawChart(std::uint32_t window) {
    return Call("LinkOleDrawChart", std::to_string(window));
}
std::uint16_t LinkOleEditChart(std::uint32_t window) {
    return Call("LinkOleEditChart", std::to_string(window));
}
std::uint16_t LinkOlePrintChart(std::uint32_t window) {
    return Call("LinkOlePrintChart", std::to_string(window));
}
std::uint16_t LinkOleSetChartSource(std::uint32_t window, const char* source) {
    // Stored whatever the call answers, unlike the type and the column usages, which a refusal
    // leaves unchanged.
    Charts()[window].source = Text(source);
    return Call("LinkOleSetChartSource", std::to_string(window) + " " + Text(source));
}
std::uint16_t LinkOleSetChartTitle(std::uint32_t window, std::int16_t axis, const char* title) {
    // Axis 1 and 2 pick the x and y titles; any other number, not just 0, lands on the chart's own
    // title.
    Chart& c = Charts()[window];
    (axis == 1 ? c.x_title : axis == 2 ? c.y_title : c.title) = Text(title);
    return Call("LinkOleSetChartTitle", std::to_string(window) + " " + std::to_string(axis) + " " + Text(title));
}
const char* LinkOleGetChartTitle(std::uint32_t window, std::int16_t axis) {
    // An unknown window gets an empty chart here, so the pointer returned below refers to a stored
    // string and not to a temporary one.
    const Chart& c = Charts()[window];
    return (axis == 1 ? c.x_title : axis == 2 ? c.y_title : c.title).c_str();
}
std::uint16_t LinkOleSetChartType(std::uint32_t window, std::int16_t type) {
    const std::uint16_t ok = Call("LinkOleSetChartType", std::to_string(window) + " " + std::to_string(type));
    // Taken over when the call was accepted, so the getter goes on answering the earlier type
    // after a refusal.
    if (ok) Charts()[window].type = type;
    return ok;
}
std::int16_t LinkOleGetChartType(std::uint32_t window) {
    return Charts()[window].type;
}
std::int16_t LinkOleSetColumnUsage(std::uint32_t window, std::int16_t column, std::int16_t usage) {
    if (!Call("LinkOleSetColumnUsage", std::to_string(window) + " " + std::to_string(column) + " " +
                                           std::to_string(usage)))
        return -1;
    Charts()[window].usages[column] = usage;
    return 0;
}
std::int16_t LinkOleGetColumnUsage(std::uint32_t window, std::int16_t column) {
    const auto& usages = Charts()[window].usages;
    auto u = usages.find(column);
    // A column without a stored usage answers 0, the same as one set to 0.
    return u == usages.end() ? 0 : u->second;
}
void LinkOleForgetChart(std::uint32_t window) {
    // Drops titles, type and usages together and ends the pointers LinkOleGetChartTitle gave for
    // this window. A later access starts from an empty chart.
    Charts().erase(window);
}

}  // extern "C"
