// The recording stand-in of the drawing module's calls.
#include <string>

#include "platform/outside/qrldraw/qrldraw.h"

namespace {

std::int16_t g_click_answer = 1;

void Record(std::string line) {
    merok::outside::DrawCalls().push_back(std::move(line));
}
std::string Key(const ScreenObjectRecord* o) {
    return o ? std::to_string(o->key) : "0";
}

}  // namespace

namespace merok::outside {
std::vector<std::string>& DrawCalls() {
    static std::vector<std::string> calls;
    return calls;
}
void DrawSetClickAnswer(std::int16_t answer) {
    g_click_answer = answer;
}
}  // namespace merok::outside

extern "C" {

void DrawCommandButton(ScreenObjectRecord* object, std::uint32_t, std::uint16_t state) {
    Record("button " + Key(object) + " " + std::to_string(state));
}
void DrawGroup(ScreenObjectRecord* group, void* device) {
    Record("group " + Key(group) + (device ? " device" : " none"));
}
void DrawRepaintObject(ScreenObjectRecord* object) {
    Record("repaint " + Key(object));
}
void DrawColumnDeleted(DataColumn* column) {
    Record("column-deleted " + std::to_string(reinterpret_cast<std::uintptr_t>(column) != 0));
}
void DrawResetDefaultButton(ScreenRecord*) {
    Record("reset-default");
}
void DrawSetGroupValue(ScreenObjectRecord* group, ScreenObjectRecord* button) {
    Record("group-value " + Key(group) + " " + Key(button));
}
std::int16_t DrawClickObject(ScreenObjectRecord* object, std::int16_t x, std::int16_t y) {
    Record("click " + Key(object) + " " + std::to_string(x) + "," + std::to_string(y));
    return g_click_answer;
}
void DrawSetObjectCursor(ScreenObjectRecord* object, std::int16_t code) {
    Record("cursor " + Key(object) + " " + std::to_string(code));
}

}  // extern "C"
