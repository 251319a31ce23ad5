// The screen, object, event and script operations and the designer's small calls: each finds
// its screen through the utility module (the running screen, the screen being designed) and
// reads the screen modules' records in place.
#include <cstdio>
#include <cstring>
#include <string>

#include "api/api_strings.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlapi/qrlapi.h"

namespace merok::api {

ZSISESSION SessionOf(const ScreenRecord* screen) {
    return screen ? screen->script_session : 0;
}

ScriptStringValue* Answer(const ScreenRecord* screen, const char* text, ScriptStringValue* result) {
    return LangMakeStringFromHandle(SessionOf(screen), text ? text : "", result);
}

}  // namespace merok::api

namespace {

using merok::api::Answer;

bool Empty(const char* text) {
    return !text || !*text;
}

// The screen a walk works on: the one being designed for a null selector, else the running one.
ScreenRecord* WalkScreen(const char* selector) {
    return selector ? UtilGetRunningScreen(0, 0) : UtilGetDesignScreen();
}

// The screen being designed, when it is not running.
ScreenRecord* DesignScreenNotRunning() {
    ScreenRecord* s = UtilGetDesignScreen();
    return s && s->mode != kScreenRun ? s : nullptr;
}

bool IsTableType(std::uint16_t type) {
    return type == kObjectDataObject || type == kObjectDataObjectForm ||
           type == kObjectDataObjectTable;
}

}  // namespace

extern "C" {

ScreenRecord* APISCREEN() {
    ScreenRecord* s = UtilGetRunningScreen(0, 0);
    return s ? s : LangGetMainScreen();
}

ScreenRecord* APIAUTHORSCREEN() {
    return UtilGetDesignScreen();
}

ScriptStringValue* APISCREENNAME(ScriptStringValue* result) {
    const ScreenRecord* s = APISCREEN();
    return Answer(s, s ? s->name.c_str() : "", result);
}

// The screens keep one name: it is both the stored and the bind name.
ScriptStringValue* APISCREENLAUNCHNAME(ScriptStringValue* result) {
    return APISCREENNAME(result);
}

ScreenObjectRecord* APIGETSELECTEDTABLE() {
    ScreenRecord* s = DesignScreenNotRunning();
    if (!s) return nullptr;
    for (auto it = s->objects.rbegin(); it != s->objects.rend(); ++it)
        if ((*it)->selected && IsTableType((*it)->type)) return *it;
    return nullptr;
}

std::int16_t CURRENTSELECTION() {
    const ScreenRecord* s = UtilGetDesignScreen();
    if (!s) return -1;
    for (const ScreenObjectRecord* o : s->objects)
        if (o->selected) return static_cast<std::int16_t>(o->type);
    return 0;
}

ScriptStringValue* APIGETNEXTOBJECT(const char* selector, const char* previous,
                                    ScriptStringValue* result) {
    const ScreenRecord* s = WalkScreen(selector);
    if (!s) return Answer(APISCREEN(), "", result);
    const auto& objects = s->objects;
    if (Empty(previous))
        return Answer(s, objects.empty() ? "" : objects.front()->name.c_str(), result);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->name != previous) continue;
        return Answer(s, i + 1 < objects.size() ? objects[i + 1]->name.c_str() : "", result);
    }
    return Answer(s, "", result);
}

ScriptStringValue* APIGETNEXTEVENT(const char* selector, const char* object_name,
                                   const char* previous, ScriptStringValue* result) {
    ScreenRecord* running = APISCREEN();
    ScreenRecord* s = Empty(object_name) ? nullptr : WalkScreen(selector);
    const ScreenObjectRecord* object = s ? ScreenFindObject(s, object_name) : nullptr;
    if (!object) return Answer(running, "", result);
    std::int32_t index = 0;
    if (!Empty(previous)) {
        const std::int16_t found = ScriptFindEvent(object, previous);
        if (found < 0) return Answer(running, "", result);
        index = found + 1;
    }
    if (index >= ScriptEventCount(object)) return Answer(running, "", result);
    char name[256] = {};
    ScriptGetEventName(ScriptGetEvent(object, static_cast<std::uint16_t>(index)), name, 255);
    return Answer(running, name, result);
}

// The script of an object's event is the procedure that handles it.
ScriptStringValue* APIGETSCRIPT(const char* selector, const char* object_name,
                                const char* event_name, ScriptStringValue* result) {
    ScreenRecord* s = Empty(selector) ? UtilGetDesignScreen() : UtilGetRunningScreen(0, 0);
    if (!s) return Answer(APISCREEN(), "", result);
    const ScreenObjectRecord* object =
        Empty(object_name) ? nullptr : ScreenFindObject(s, object_name);
    const std::int16_t index = object && event_name ? ScriptFindEvent(object, event_name) : -1;
    if (index >= 0) return Answer(APISCREEN(), object->events[index].procedure.c_str(), result);
    return Answer(APISCREEN(), merok::api::BogusNameText(object_name, event_name).c_str(), result);
}

std::uint32_t APIAUTHOR(std::uint16_t a, std::uint16_t b) {
    return UtilAuthor(a, b);
}

void AUTHORNEXTOBJECT(std::uint8_t tool) {
    UtilGetAppGlobals()->designer_tool = tool;
}

// The running screen joins the designer registration list, once.
void AUTHORREGISTER() {
    ScreenRecord* s = UtilGetRunningScreen(0, 0);
    if (!s) return;
    ApplicationGlobals* g = UtilGetAppGlobals();
    if (!g->designer_list) g->designer_list = UtilListNew(0);
    if (g->designer_list && UtilListFind(g->designer_list, s) < 0)
        UtilListAppend(g->designer_list, s);
}

}  // extern "C"

namespace merok::api {

std::string BogusNameText(const char* object_name, const char* event_name) {
    const char* o = object_name ? object_name : "";
    const char* e = event_name ? event_name : "";
    const int n = std::snprintf(nullptr, 0, kBogusNameFormat, o, e);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), kBogusNameFormat, o, e);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace merok::api
