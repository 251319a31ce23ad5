// The recording stand-in of the screen module's routing calls.
#include <string>
#include <unordered_map>

#include "platform/outside/qrlscrn/qrlscrn.h"

namespace {

std::unordered_map<std::uint32_t, ScreenObjectRecord*>& Objects() {
    static std::unordered_map<std::uint32_t, ScreenObjectRecord*> objects;
    return objects;
}
std::uint32_t g_next_key = 1;
std::uint16_t g_next_child_id = 100;
std::int16_t g_key_answer = -1;

void Record(std::string line) {
    merok::outside::ScrnCalls().push_back(std::move(line));
}
std::string Key(const ScreenObjectRecord* o) {
    return o ? std::to_string(o->key) : "0";
}

}  // namespace

namespace merok::outside {
std::vector<std::string>& ScrnCalls() {
    static std::vector<std::string> calls;
    return calls;
}
void ScrnSetKeyAnswer(std::int16_t answer) {
    g_key_answer = answer;
}
}  // namespace merok::outside

extern "C" {

std::uint32_t ScrnObjectKey(ScreenObjectRecord* object) {
    if (!object) return 0;
    if (!object->key) {
        object->key = g_next_key++;
        Objects()[object->key] = object;
    }
    return object->key;
}
ScreenObjectRecord* ScrnObjectFromKey(std::uint32_t key) {
    auto it = Objects().find(key);
    return it == Objects().end() ? nullptr : it->second;
}
void ScrnForgetObject(ScreenObjectRecord* object) {
    if (object && object->key) Objects().erase(object->key);
}

std::uint16_t ScrnNextChildId(ScreenObjectRecord*) {
    return g_next_child_id++;
}
void ScrnFocusIn(ScreenObjectRecord* object, std::uint32_t) {
    Record("focus-in " + Key(object));
}
void ScrnFocusOut(ScreenObjectRecord* object, std::uint32_t) {
    Record("focus-out " + Key(object));
}
std::int16_t ScrnRouteKey(ScreenRecord*, std::uint32_t, std::uint32_t message, std::uint32_t key) {
    Record("key " + std::to_string(message) + " " + std::to_string(key));
    return g_key_answer;
}
void ScrnDesignMouse(ScreenRecord*, std::uint16_t key_state, merok::kernel::POINT point) {
    Record("design-mouse " + std::to_string(key_state) + " " + std::to_string(point.x) + "," +
           std::to_string(point.y));
}
void ScrnSelectObject(ScreenObjectRecord* object, std::uint16_t extend) {
    Record("select " + Key(object) + " " + std::to_string(extend));
}
void ScrnRouteCommand(ScreenRecord*, std::uint32_t wParam, std::intptr_t) {
    Record("command " + std::to_string(wParam));
}
void ScrnRouteScroll(ScreenRecord*, ScreenObjectRecord* scroll_bar, std::uint32_t,
                     std::uint32_t message, std::uint32_t wParam) {
    Record("scroll " + Key(scroll_bar) + " " + std::to_string(message) + " " +
           std::to_string(wParam));
}

void ScreenInvalidate(ScreenRecord* screen, const merok::kernel::RECT* rect, std::uint16_t erase) {
    Record(std::string("invalidate ") + (screen ? screen->name : "0") + (rect ? " rect" : " all") +
           " " + std::to_string(erase));
}

}  // extern "C"
