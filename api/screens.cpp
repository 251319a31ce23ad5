// The screen, object, event and script operations and the designer's small calls: each finds
// its screen through the utility module (the running screen, the screen being designed) and
// reads the screen modules' records in place.
#include <cstdio>
#include <cstring>
#include <string>

#include "api/api_strings.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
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

// The last selected object in list order; null without a screen or a selection.
ScreenObjectRecord* LastSelected(ScreenRecord* s) {
    if (!s) return nullptr;
    for (auto it = s->objects.rbegin(); it != s->objects.rend(); ++it)
        if ((*it)->selected) return *it;
    return nullptr;
}

// The application being designed: that of the screen being designed (no designer frame is
// kept by this system to ask otherwise).
ApplicationRecord* DesignedApplication() {
    ScreenRecord* s = UtilGetDesignScreen();
    return s ? s->application : nullptr;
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

std::int16_t AUTHOREVENT() {
    const ScreenRecord* s = UtilGetDesignScreen();
    return s ? static_cast<std::int16_t>(s->design_event) : -1;
}

// The script of an object's event is the procedure that handles it: the text names it.
std::int16_t APISETSCRIPT(const char* object_name, const char* event_name, const char* text) {
    ScreenRecord* s = UtilGetDesignScreen();
    if (!s) return -1;
    ScreenObjectRecord* object = Empty(object_name) ? nullptr : ScreenFindObject(s, object_name);
    std::uint16_t event = 0;
    if (!object || Empty(event_name) || !merok::outside::ScriptEventByName(event_name, &event)) return -1;
    ScriptSetHandler(object, event, text);
    s->modified = 1;
    return 0;
}

ScriptStringValue* APIGETPUBLICSCRIPT(ScriptStringValue* result) {
    const char* text = ScriptGetPublic(DesignedApplication());
    if (!text) {
        std::uint16_t answer = 0;
        LangReportError(nullptr, nullptr, 2, 0, 0, kLangFlagMessage, kMessageNoPublicScript,
                        kErrorNoPublicScript, nullptr, &answer);
        return result;
    }
    return Answer(UtilGetRunningScreen(0, 0), text, result);
}

std::int16_t APISETPUBLICSCRIPT(const char* text) {
    ApplicationRecord* application = DesignedApplication();
    return application ? ScriptSetPublic(application, text) : -1;
}

// The designer's Delete: the selection of the screen being designed, then its current link.
// Nothing without a screen being designed.
void AUTHORDELETE() {
    ScreenRecord* s = UtilGetDesignScreen();
    if (!s) return;
    ScreenDesignEdit(s, kDesignEditDelete);
    LinkRecord* link = ScreenGetCurrentLink(s);
    if (!link) return;
    LinkRedraw(link);
    LinkDelete(link);
}

void AUTHORSCRIPTEDIT() {
    if (ScreenObjectRecord* o = LastSelected(DesignScreenNotRunning())) ScriptEditObject(o);
}

std::int16_t AUTHORSCRIPTEDIT2(const char* object_name) {
    ScreenRecord* s = UtilGetDesignScreen();
    if (!s) return 0;
    ScreenObjectRecord* object = Empty(object_name) ? DrawGetCurrentSelected(s) : nullptr;
    if (!Empty(object_name))
        for (ScreenObjectRecord* o : s->objects)
            if (o->name == object_name) {
                object = o;
                break;
            }
    if (!object) return -1;
    ScriptEditObject(object);
    return 0;
}

void INSERTOBJECT() {
    const ScreenObjectRecord* o = LastSelected(DesignScreenNotRunning());
    if (o && o->type == kObjectOle) LinkOleInsertObject(o->window, nullptr);
}

// The designer's tool dragged from the top-left corner to the bottom-right one.
std::int16_t AUTHORCREATEOBJECT(std::int16_t type, std::int16_t x, std::int16_t y, std::int16_t width,
                                std::int16_t height) {
    ScreenRecord* s = UtilGetDesignScreen();
    if (!s || width < 1 || height < 1 || type < kObjectStaticText || type > kObjectDataObjectTable) return -1;
    UtilGetAppGlobals()->designer_tool = static_cast<std::uint8_t>(type);
    const merok::kernel::POINT from{x, y};
    if (!(ScreenToolStart(s, &from) & 0xFF)) return -1;
    const merok::kernel::POINT to{x + width, y + height};
    ScreenToolMove(s, &to);
    ScreenToolTrack(s, &to);
    ScreenToolEnd(s, &to);
    return 0;
}

// The application of a window: the handle its window long 4 keeps, else that of the screen
// whose window it is (the screens here keep their application in their record).
void APIREGISTERFORDEACTIVATE(std::uint32_t window, std::int16_t flag) {
    const merok::user::HWND w{window};
    if (!merok::user::IsWindow(w)) return;
    const auto handle = static_cast<std::uint32_t>(merok::user::GetWindowLong(w, 4));
    ApplicationRecord* application = handle ? UtilGetApplicationRecord(handle) : nullptr;
    if (!application)
        if (const ScreenRecord* s = ScreenFromWindow(window)) application = s->application;
    if (application) application->deactivate = flag ? 1 : 0;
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
