// Open applications: the file read and checked whole, the connections, one script session
// with the global module and a module per screen, the main screen realised; the end in the
// reverse order and message 1025 to the manager.
#include "platform/kernel/module_loader.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/outside/qrlappl/application_file.h"
#include "platform/outside/qrlappl/module_cache.h"
#include "platform/outside/qrlappl/object_pictures.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/heap.h"
#include "qrlhost/ql_controls.h"
#include "qrlhost/neighbour_links.h"
#include "zsi.h"

using namespace merok;
using namespace merok::qrlappl;
using user::HWND;

namespace {

// Opens applications from their files, to run or to design, and ends them. OpenWithCommand reads
// the file into an image, opens the connections, compiles or loads the script modules for a run,
// and builds the first screen with OpenScreenOf; later screens come through OpenScreenByName. Open
// applications live in the list behind Open(), where Owner looks up a record before it is used.
// Shut takes an application down once, whoever asks first. EndApplication then posts a message and
// leaves the record in the list, and ApplFree is what removes it.
constexpr char kCaption[] = "Dravi Jor";

// An open screen with the records it owns, and its heap, in which its data objects live; the
// heap goes once the screen's objects went.
struct OpenScreen {
    OpenScreen() {
        if (QLCREATEHEAP(0, &heap) != 0) throw ImageError("there is no memory for a screen");
        record.heap = heap;
    }
    ~OpenScreen() {
        ReleaseObjectPicture(&app_window);
        for (const auto& o : objects) ReleaseObjectPicture(o.get());
        // Cleared by hand because members are destroyed after this body, which would be after the
        // heap that holds their data is gone.
        objects.clear();
        QLDESTROYHEAP(heap);
    }
    // A copy would destroy the same heap twice and leave the record pointing at the other screen's
    // app_window.
    OpenScreen(const OpenScreen&) = delete;
    OpenScreen& operator=(const OpenScreen&) = delete;

    HeapHandle heap = 0;
    ScreenRecord record;
    // Stands for the screen's own window and carries the screen's events; it is kept apart from
    // the objects list.
    ScreenObjectRecord app_window;
    std::vector<std::unique_ptr<ScreenObjectRecord>> objects;
};

struct OpenApplication {
    // Callers hold its address. The list stores pointers to applications, so the address stays the
    // same while the list grows.
    ApplicationRecord record;
    std::vector<std::unique_ptr<OpenScreen>> screens;
    // Set by Shut before anything is closed. The entry itself stays in the list until ApplFree.
    bool ended = false;
};

std::vector<std::unique_ptr<OpenApplication>>& Open() {
    static std::vector<std::unique_ptr<OpenApplication>> open;
    return open;
}
HostProcedureLinks g_host_procedures;
std::string g_last_error;
// The first error of the current compilation; CompileOnly empties it beforehand and builds its
// message from it.
std::string g_compile_error;
ModuleCounts g_module_counts;

// Compares without regard to case. The casts matter because tolower is undefined for negative char
// values.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Compares addresses and does not look into the given record, so a pointer to an application
// already freed can be passed and gives null.
OpenApplication* Owner(const ApplicationRecord* app) {
    for (auto& a : Open())
        if (&a->record == app) return a.get();
    return nullptr;
}
// Shut sets the session to 0, so an ended application is no longer found under its old session.
OpenApplication* OwnerOfSession(ZSISESSION session) {
    for (auto& a : Open())
        if (a->record.script_session == session) return a.get();
    return nullptr;
}

void Tell(const std::string& text) {
    // Stored before the box opens, so ApplLastErrorText has the text while the user is still
    // reading it.
    g_last_error = text;
    user::MessageBox(0, text.c_str(), kCaption, user::MB_OK | user::MB_ICONSTOP | user::MB_TASKMODAL);
}
std::string DisplayName(const std::string& path) {
    // The buffer limits the name to 31 characters, in messages as well as in the record's name.
    char name[32];
    ApplDisplayName(name, path.c_str(), sizeof name);
    return name;
}

// The interpreter calls this for what a script needs from its host. The two arguments change their
// meaning with the event, so each case does its own casts.
std::uint16_t ClientProc(ZSISESSION session, std::uint16_t event, uintptr_t arg1, uintptr_t arg2) {
    switch (event) {
        case ZSI_EVENT_RUN_ERROR:
            outside::ScriptNoteRunError(static_cast<std::uint16_t>(arg2),
                                        reinterpret_cast<const char*>(arg1));
            return 0;
        case ZSI_EVENT_USE_MODULE: {
            // Screen modules use the global module, compiled before them.
            auto* request = reinterpret_cast<ZSIUSEREQUEST*>(arg2);
            if (request) request->module = ZSIMODULEFIND(session, reinterpret_cast<const char*>(arg1));
            return 0;
        }
        case ZSI_EVENT_PRINT_LINE:
        case ZSI_EVENT_PRINT_OPEN:
            // An application's PRINT output goes to the program's standard output, line by line.
            std::fputs(arg1 ? reinterpret_cast<const char*>(arg1) : "", stdout);
            if (event == ZSI_EVENT_PRINT_LINE) std::fputc('\n', stdout);
            std::fflush(stdout);
            return 0;
        case ZSI_EVENT_MESSAGEBOX:
            if (auto* r = reinterpret_cast<ZSIMESSAGEBOXREQUEST*>(arg2))
                r->answer = static_cast<std::uint16_t>(user::MessageBox(
                    0, r->text ? r->text : "", r->title ? r->title : kCaption, r->options));
            return 0;
        case ZSI_EVENT_INPUTBOX:
            // No input box of its own: the answer is the suggested text.
            if (auto* r = reinterpret_cast<ZSIINPUTBOXREQUEST*>(arg2))
                r->answer_text = r->default_text;
            return 0;
        case ZSI_EVENT_COMMAND:
            if (auto* r = reinterpret_cast<ZSICOMMANDREQUEST*>(arg2)) {
                OpenApplication* app = OwnerOfSession(session);
                // Points into the application's record, so the text lasts as long as the record
                // keeps it; a session without an application gets the empty text.
                r->text = app ? app->record.command_text.c_str() : "";
            }
            return 0;
        case ZSI_EVENT_HOST_PROCEDURE:
            // The numbers are split between two handlers: from kLangDeclaredFirst upward they
            // belong to procedures the script declared, below it to the library set with
            // ApplSetHostProcedureLinks. A lower number without a library or an owning application
            // is answered with 1.
            if (arg1 >= kLangDeclaredFirst)
                return LangCallDeclared(session, static_cast<std::uint16_t>(arg1),
                                        reinterpret_cast<ZSIHOSTCALLBLOCK*>(arg2));
            if (g_host_procedures.call && OwnerOfSession(session))
                return g_host_procedures.call(session, static_cast<std::uint16_t>(arg1),
                                                reinterpret_cast<ZSIHOSTCALLBLOCK*>(arg2));
            return 1;
        default:
            return 0;
    }
}

std::uint16_t CompileError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id, std::uint16_t line,
                           const char* text, const char*) {
    // Later errors of the same compilation do not replace the first one.
    if (g_compile_error.empty())
        g_compile_error = "line " + std::to_string(line) + ": " + (text ? text : "") + " (" +
                          std::to_string(id) + ")";
    return 0;
}

ZSIMODULE CompileOnly(ZSISESSION session, const std::string& name, const std::string& source,
                      bool uses_global, std::uint16_t flags) {
    // The stream and the source live on this stack frame and are passed by address, so they serve
    // just for the duration of the ZSICOMPILE call.
    ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
    const char* uses[] = {"Global", nullptr};
    ZSIMODULE module = 0;
    g_compile_error.clear();
    const ZSISTATUS status =
        ZSICOMPILE(session, name.c_str(), reinterpret_cast<uintptr_t>(&stream),
                   uses_global ? uses : nullptr, ZSI_READ_STREAM, CompileError, flags, &module);
    // The message names the first reported error, or the bare status when CompileError was not
    // called, as in "the script of Main does not compile: status 5".
    if (status != ZSI_S_OK)
        throw ImageError("the script of " + name + " does not compile: " +
                         (g_compile_error.empty() ? "status " + std::to_string(status) : g_compile_error));
    return module;
}

// Collects the procedure names depth first, an object's own before those of its members. ModuleKey
// depends on this order, so changing it changes the keys of cached modules.
void Handlers(const std::vector<ObjectImage>& objects, std::vector<std::string>& out) {
    for (const auto& o : objects) {
        for (const auto& e : o.events) out.push_back(e.procedure);
        Handlers(o.members, out);
    }
}

// A module's cache key: its name and source, the key of the global module it uses and the
// handlers its wrappers are made for.
Digest ModuleKey(const std::string& name, const std::string& source, const Digest* global,
                 const std::vector<std::string>& handlers) {
    std::string list;
    for (const std::string& h : handlers) list += h + '\n';
    // The key of the global module is part of the key of each screen module that uses it, so an
    // edit to the global source makes those be compiled again too.
    const std::string_view uses = global ? std::string_view(reinterpret_cast<const char*>(global->data()), global->size())
                                         : std::string_view();
    return DigestOf({"module", name, source, uses, list});
}

// The module as the cache keeps it under key, loaded (its module-level statements run by the
// load); 0 when it is not there or does not load, so that it is compiled.
ZSIMODULE LoadCached(ZSISESSION session, const std::string& name, const Digest& key, ModuleCache& cache) {
    const std::vector<std::uint8_t>* stream = cache.Find(name, key);
    if (!stream) return 0;
    ZSIMODULE module = 0;
    if (LoadModuleStream(session, *stream, &module) != ZSI_S_OK) return 0;
    // The loaded module must carry the expected name, because OpenScreenOf later finds it by the
    // screen's name. One with another name is unloaded and the caller compiles from source.
    const char* loaded = ZSIMODULENAMEPTR(session, module);
    if (!loaded || !SameName(loaded, name)) {
        ZSIMODULEUNLOAD(session, module);
        return 0;
    }
    // Passed on to the cache again so that the entry remains; false tells it that nothing new was
    // compiled.
    cache.Keep(name, key, *stream, false);
    ++g_module_counts.loaded;
    return module;
}

// Compiles a module from its source and runs its module-level statements, or loads it from the
// cache when it was compiled from the same inputs. A screen's module is compiled again with the
// wrappers its handlers with arguments need. Answers the module and its key.
std::pair<ZSIMODULE, Digest> Compile(ZSISESSION session, const std::string& name, const std::string& source,
                                     const Digest* global, ModuleCache& cache,
                                     const ScreenImage* screen = nullptr) {
    std::vector<std::string> handlers;
    if (screen) {
        // The screen's own handlers come first, then those of its objects at any depth.
        for (const auto& e : screen->events) handlers.push_back(e.procedure);
        Handlers(screen->objects, handlers);
    }
    const Digest key = ModuleKey(name, source, global, handlers);
    if (ZSIMODULE module = LoadCached(session, name, key, cache)) return {module, key};
    const bool uses_global = global != nullptr;
    ZSIMODULE module = CompileOnly(session, name, source, uses_global, 0);
    if (screen) {
        // The wrappers are worked out from the compiled module, so the first compilation has to
        // come before them. When some are needed the source is compiled a second time and replaces
        // the module of the same name.
        const std::string wrappers = outside::ScriptArgumentWrappers(session, module, handlers);
        // Appended behind the source, so the script's own line numbers stay right in error
        // messages; the line break keeps an unfinished last line apart from the first wrapper.
        if (!wrappers.empty())
            module = CompileOnly(session, name, source + "\n" + wrappers, uses_global, ZSI_COMPILE_REPLACE);
    }
    ++g_module_counts.compiled;
    // Saved before its statements run, so that nothing bound while running is kept.
    if (std::vector<std::uint8_t> stream = SaveModuleStream(session, module); !stream.empty())
        cache.Keep(name, key, std::move(stream), true);
    // An abort alone makes the opening fail; other statuses are let through.
    if (ZSIRUN(session, module, 0, 0, nullptr) == ZSI_S_ABORT)
        throw ImageError("the script of " + name + " stopped with an error");
    return {module, key};
}

// The global module and one module per screen, each compiled or loaded from the cache beside
// the file; the cache is written again when a module was compiled.
void CompileModules(ApplicationRecord& r, const ApplicationImage& image, const std::string& path) {
    // The interpreter, the language module with the object classes it registers, and the
    // library that adds host procedures.
    const kernel::HMODULE classes = kernel::GetModuleHandle("QRLADT");
    // The library with the object classes may not be loaded; a null then takes the place of its
    // address in the digest.
    const Digest compiler = CompilerDigest(
        r.script_session, {reinterpret_cast<const void*>(&ZSICOMPILE), reinterpret_cast<const void*>(&LangServeSession),
                           classes ? kernel::GetProcAddress(classes, "ADTREGISTER") : nullptr,
                           reinterpret_cast<const void*>(g_host_procedures.opened)});
    ModuleCache cache(path, ModuleCacheAllowed(path, image.data.locked), compiler);
    std::optional<Digest> global;
    if (!image.global_source.empty()) {
        // Compiled before the screens because they use it by name and its key goes into theirs.
        // With an empty global source there is no such module and the screens are compiled without
        // a use list.
        auto [module, key] = Compile(r.script_session, "Global", image.global_source, nullptr, cache);
        r.global_module = module;
        global = key;
    }
    for (const auto& s : image.screens)
        Compile(r.script_session, s.name, s.source, global ? &*global : nullptr, cache, &s);
    // Reached when every module is ready, since Compile throws on a failure and the cache is then
    // not saved from here.
    cache.Save();
}

kernel::RECT Rect(const Rect32& r) {
    return {r.left, r.top, r.right, r.bottom};
}

std::unique_ptr<ScreenObjectRecord> MakeObject(const ObjectImage& image,
                                                std::vector<ScreenObjectRecord*>& data_objects) {
    auto o = std::make_unique<ScreenObjectRecord>();
    o->type = image.type;
    o->name = image.name;
    o->text = image.text;
    o->twips = Rect(image.rect);
    o->style = image.style;
    o->text_color = image.text_color;
    o->back_color = image.back_color;
    o->visible = image.flags & kFlagVisible ? 1 : 0;
    o->enabled = image.flags & kFlagEnabled ? 1 : 0;
    o->tab_stop = image.flags & kFlagTabStop ? 1 : 0;
    o->transparent = image.flags & kFlagTransparent ? 1 : 0;
    o->is_default = image.flags & kFlagDefault ? 1 : 0;
    o->line_style = image.line_style;
    o->line_width = image.line_width;
    o->justify = image.justify;
    o->value = image.value;
    o->interval = image.interval;
    o->font_name = image.font_name;
    o->font_size = image.font_size;
    for (const auto& e : image.events) o->events.push_back({e.event, e.procedure});
    o->data_record = image.data_record;
    // Collected in the order of the file, which ReadDataObjects relies on to match objects with
    // the places of their records.
    if (IsDataObjectType(o->type)) data_objects.push_back(o.get());
    return o;
}

// Ownership is flat and the hierarchy is made of plain pointers: a group with two buttons adds
// three records to the owner, one to the screen's list and two to the group's members. A parent
// comes before its members in the owner's list.
void AddObjects(OpenScreen& owner, const std::vector<ObjectImage>& images,
                std::vector<ScreenObjectRecord*>& list, std::vector<ScreenObjectRecord*>& data) {
    for (const auto& image : images) {
        auto o = MakeObject(image, data);
        ScreenObjectRecord* raw = o.get();
        owner.objects.push_back(std::move(o));
        list.push_back(raw);
        AddObjects(owner, image.members, raw->members, data);
    }
}

// The data objects read their records at their places in the screen's objects value.
void ReadDataObjects(ScreenRecord& s, const std::vector<ScreenObjectRecord*>& data,
                     const std::vector<std::size_t>& places, ContainerHandle container,
                     std::uint16_t version) {
    const auto& links = outside::ScrnDataObject();
    // Without a linked data object library nothing is opened, and the objects stay as MakeObject
    // left them.
    if (data.empty() || !links.initialize) return;
    ContainerObjectHandle object = CONTAINEROBJECTOPEN(container, kObjectScreen, s.name.c_str());
    ContainerDataHandle value = object ? CONTAINERDATAOPEN(object, kDataScreenObjects, 0) : nullptr;
    // Counts the records met so far, not the objects. If the second of three data objects has no
    // record, the first takes place 0 and the third takes place 1.
    std::size_t next = 0;
    for (ScreenObjectRecord* o : data) {
        // The last argument tells the form type of data object from the other ones.
        links.initialize(o, 0, o->type == kObjectDataObjectForm ? 1 : 0);
        if (links.create_window) {
            o->window = links.create_window(o->name.c_str(), 0, &s, o);
            if (o->window) {
                const kernel::RECT& r = o->rect;
                user::MoveWindow(HWND{o->window}, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
                user::ShowWindow(HWND{o->window}, o->visible ? user::SW_SHOW : user::SW_HIDE);
            }
        }
        if (!o->data_record.empty() && next < places.size() && value && links.read &&
            CONTAINERSEEK(value, static_cast<std::int32_t>(places[next]), 0) >= 0)
            links.read(o, value, version);
        // Advances even when the seek or the read did not happen, so one failure does not shift
        // the records of the objects after it.
        if (!o->data_record.empty()) ++next;
        // Cleared last, because both tests above take a non-empty record as the sign that the
        // object has a place.
        o->data_record.clear();
    }
    if (value) CONTAINERDATACLOSE(value);
    if (object) CONTAINEROBJECTCLOSE(object);
}

// Builds, realises and shows one screen of the image.
ScreenRecord* OpenScreenOf(OpenApplication& app, const ApplicationImage& image,
                           const DataRecordPlaces& places, ContainerHandle container,
                           const std::string& name) {
    // The same index serves for the image's screens and for the places of their records, so both
    // lists must be in the same order.
    std::size_t index = 0;
    while (index < image.screens.size() && !SameName(image.screens[index].name, name)) ++index;
    if (index == image.screens.size()) throw ImageError("there is no screen " + name);
    const ScreenImage& si = image.screens[index];
    // Owned here until the screen is created; if ScreenCreate fails, the throw frees the screen
    // with its objects and heap.
    auto owner = std::make_unique<OpenScreen>();
    ScreenRecord& s = owner->record;
    s.name = si.name;
    s.title = si.title;
    s.twips = Rect(si.rect);
    s.style = si.style;
    s.application = &app.record;
    s.mode = app.record.mode == kApplicationRun ? kScreenRun : kScreenDesign;
    s.instance = UtilGetMainInstance();
    s.script_session = app.record.script_session;
    // Finds the module CompileModules made under the screen's name. In design there is no session
    // and the module is left as it is.
    if (s.script_session) s.script_module = ZSIMODULEFIND(s.script_session, si.name.c_str());
    owner->app_window.type = kObjectAppWindow;
    owner->app_window.name = si.name;
    owner->app_window.text = si.title;
    owner->app_window.screen = &s;
    for (const auto& e : si.events) owner->app_window.events.push_back({e.event, e.procedure});
    s.app_window = &owner->app_window;
    std::vector<ScreenObjectRecord*> data;
    AddObjects(*owner, si.objects, s.objects, data);
    if (ScreenCreate(&s) != 0) throw ImageError(ScreenLastErrorText());
    // Moves the pointer and not the screen, so the reference s remains good below.
    app.screens.push_back(std::move(owner));
    app.record.screens.push_back(&s);
    ReadDataObjects(s, data, places.screens[index], container, app.record.version);
    // Fired when the data objects have read their records but before they are activated, and
    // before the screen is shown.
    ScriptFireEvent(s.app_window, kScriptEventLoad);
    const auto& links = outside::ScrnDataObject();
    for (ScreenObjectRecord* o : data) {
        // An object that was given no state by the data object library has nothing to activate.
        if (!o->data_state) continue;
        if (links.mode && s.mode == kScreenRun) links.mode(o, 1);
        if (links.activate) links.activate(o);
    }
    ScreenShow(&s);
    UtilSetActiveScreen(&s);
    return &s;
}

// Closes the screens, the script session and the connections, in the reverse order of the
// opening; false when the application had ended already.
bool Shut(OpenApplication& app) {
    if (app.ended) return false;
    // Set first because closing a screen leads back here through ScreenClosed and EndApplication;
    // the inner call then finds the flag and does nothing. The loop below closes from the back, so
    // the main screen goes last, and it ends because ScreenClosed takes each screen off the list.
    app.ended = true;
    app.record.closing = 1;
    while (!app.record.screens.empty()) ScreenCloseWindow(app.record.screens.back());
    if (app.record.script_session) {
        // The language module lets go of the session while it still exists; ZSICLOSE then ends it.
        LangEndSession(app.record.script_session);
        ZSICLOSE(app.record.script_session);
    }
    app.record.script_session = 0;
    app.record.global_module = 0;
    const auto& data = host::DataObject();
    if (app.record.connections && data.reg_term) data.reg_term(&app.record.connections);
    // The current and active applications are shared settings that may belong to another
    // application by now, so they are reset just when they point to this one.
    if (UtilGetCurrentApplicationRecord() == &app.record) UtilSetCurrentApplicationRecord(nullptr);
    if (UtilGetActiveApplication() == &app.record) UtilSetActiveApplication(nullptr);
    return true;
}

void EndApplication(OpenApplication& app) {
    // Of several requests to end, the first one alone gets past this, so the manager is told once.
    if (!Shut(app)) return;
    // The message is posted and carries the record's address. It is handled after this returns,
    // which works because the record stays in the list until ApplFree. Without a manager window no
    // message goes out.
    if (const std::uint32_t manager = UtilGetManagerWindow())
        user::PostMessage(HWND{manager}, kMessageApplicationEnded, 0,
                          reinterpret_cast<user::LPARAM>(&app.record));
}

bool ScriptRuns(const ApplicationRecord& app) {
    for (ScreenRecord* s : app.screens)
        if (LangIsScreenBusy(s)) return true;
    return false;
}

void ScreenClosed(ScreenRecord* screen) {
    OpenApplication* app = screen ? Owner(screen->application) : nullptr;
    if (!app) return;
    auto& list = app->record.screens;
    // Noted before the removal, after which another screen may be at the front.
    const bool main = !list.empty() && list.front() == screen;
    list.erase(std::remove(list.begin(), list.end(), screen), list.end());
    // The screen opened last among those remaining becomes the active one.
    if (UtilGetActiveScreen() == screen) UtilSetActiveScreen(list.empty() ? nullptr : list.back());
    if (UtilGetDesignScreen() == screen) UtilSetDesignScreen(nullptr);
    if (app->record.mode == kApplicationRun) app->record.run_window = list.empty() ? 0 : list.front()->window;
    // Has to come before the erase below, which frees the screen's record; from there on the
    // pointer may be compared but not followed.
    LinkFreeScreen(screen);
    std::erase_if(app->screens, [&](const auto& s) { return &s->record == screen; });
    // Closing the first screen ends the application even with others open. With Main and Orders
    // open, closing Orders leaves Main running, while closing Main ends both.
    if (main || list.empty()) EndApplication(*app);
}

// Reads the file whole; a damaged one is refused with its name and what is wrong.
bool ReadFile(const std::string& path, ApplicationImage& image, DataRecordPlaces& places,
              ContainerHandle& container) {
    // On success the container is left open and the caller has to close it; on failure it is
    // closed here and set to null.
    container = CONTAINEROPEN(path.c_str(), kContainerRead);
    if (!container) {
        Tell(DisplayName(path) + " does not exist or is not a valid Merok Dravi Jor file.");
        return false;
    }
    try {
        image = ReadApplication(container, &places);
        return true;
    } catch (const ImageError& e) {
        Tell(path + ": " + e.what());
    }
    CONTAINERCLOSE(container, 1);
    container = nullptr;
    return false;
}

// Reads the file again for each screen, so a later screen shows the file as it is on disk at that
// moment. An application without a file cannot open one this way.
std::int16_t OpenScreenByName(ApplicationRecord* record, const char* name) {
    OpenApplication* app = Owner(record);
    if (!app || app->ended || !name) return -1;
    ApplicationImage image;
    DataRecordPlaces places;
    ContainerHandle container = nullptr;
    if (!ReadFile(record->file_path, image, places, container)) return -1;
    std::int16_t answer = 0;
    try {
        OpenScreenOf(*app, image, places, container, name);
    } catch (const ImageError& e) {
        // An error in building the screen is kept for ApplLastErrorText without a message box; one
        // in reading the file was already shown by ReadFile.
        g_last_error = e.what();
        answer = -1;
    }
    CONTAINERCLOSE(container, 1);
    return answer;
}

HWND CreateControl(ScreenRecord* s, ScreenObjectRecord* o) {
    const user::DWORD base = user::WS_CHILD | (o->tab_stop ? user::WS_TABSTOP : 0);
    // A stored style wins over the default, made a child and stripped of the visible bit:
    // 0x10010000 becomes 0x40010000. The tab_stop field counts just when no style is stored.
    const user::DWORD style = o->style ? (o->style | user::WS_CHILD) & ~user::WS_VISIBLE : base;
    const char* text = o->text.c_str();
    switch (o->type) {
        case kObjectCommandButton:
        case kObjectPushBitmap:
        case kObjectOptionButton:
        case kObjectCheckBox:
            return QLCREATEWINDOW_QL_BUTTON(text, style, s, o);
        case kObjectGroup:
            return QLCREATEWINDOW_QL_GROUP(text, style, s, o);
        case kObjectListBox:
            return QLCREATEWINDOW_QL_LISTBOX(text, style, s, o);
        case kObjectComboBox:
            // This control takes its style as two halves, high word first: 0x40210003 goes in as
            // 0x4021 and 0x0003.
            return QLCREATEWINDOW_QL_COMBOBOX(text, static_cast<std::uint16_t>(style >> 16),
                                              static_cast<std::uint16_t>(style & 0xFFFF), s, o);
        case kObjectTextBox:
            return QLCREATEWINDOW_QL_EDIT(text, style, s, o);
        case kObjectScrollBar:
            return QLCREATEWINDOW_QL_SCROLLBAR(text, style, s, o);
        case kObjectOle:
        case kObjectDraw:
        case kObjectChart:
            return QLCREATEWINDOW_QL_OLE(text, style, s, o);
        default:
            // A type without a case above gets an empty handle, which means that no control window
            // was made.
            return HWND{};
    }
}

// A handler's untrapped error goes to the language module, which raises it in a script that
// runs around the event or else shows it; the event unwinds either way.
std::int16_t ReportHandlerError(ScreenObjectRecord* object, std::uint16_t error, const char* text) {
    g_last_error = std::string("error ") + std::to_string(error) + " in a handler of " +
                   (object ? object->name : std::string()) + ": " + (text ? text : "");
    std::uint16_t answer = 0;
    LangReportError(nullptr, object, 0, 0, 0, 0, 0, error, text, &answer);
    return kScriptUnwind;
}

}  // namespace

namespace merok::qrlappl {
void ApplSetHostProcedureLinks(const HostProcedureLinks& links) {
    g_host_procedures = links;
}
ModuleCounts ApplModuleCounts() {
    return g_module_counts;
}
// The pointer refers to the shared text and is good until the next error replaces it.
const char* ApplLastErrorText() {
    return g_last_error.c_str();
}
}  // namespace merok::qrlappl

extern "C" {

// Has to run before the first application is opened: it gives the screen module the functions that
// make controls, open screens and report closed ones, and the script module its error reporter.
std::uint16_t ApplRegister(std::uint16_t) {
    outside::ScrnSetControlLinks(
        {[](ScreenRecord* s, ScreenObjectRecord* o) { return CreateControl(s, o).value; }});
    outside::ScrnSetApplicationLinks({&OpenScreenByName, &ScreenClosed});
    outside::ScriptSetErrorReporter(&ReportHandlerError);
    UseObjectPictures();
    return 1;
}

ApplicationRecord* ApplOpen(void* manager, const char* path, std::uint16_t mode) {
    return merok::qrlappl::OpenWithCommand(manager, path, mode, nullptr);
}

}  // extern "C"

namespace merok::qrlappl {

// Answers null for every failure and lets no exception out. The steps build on each other: file,
// connections, session, modules, current application, first screen.
ApplicationRecord* OpenWithCommand(void* manager, const char* path, std::uint16_t mode,
                                   const char* command) {
    try {
        if (mode != kApplicationRun && mode != kApplicationDesign) return nullptr;
        auto app = std::make_unique<OpenApplication>();
        ApplicationRecord& r = app->record;
        r.mode = mode;
        r.manager = manager;
        r.command_text = command ? command : "";
        if (!path) {
            // Without a path there is nothing to run; in design it gives an empty application
            // named "Untitled", with no screens and no connections.
            if (mode != kApplicationDesign) return nullptr;
            r.name = r.title = "Untitled";
            Open().push_back(std::move(app));
            return &Open().back()->record;
        }
        ApplicationImage image;
        DataRecordPlaces places;
        ContainerHandle container = nullptr;
        if (!ReadFile(path, image, places, container)) return nullptr;
        // Refused before the application enters the list, so closing the container is all the
        // cleanup needed. The lock does not keep it from being run.
        if (mode == kApplicationDesign && image.data.locked) {
            CONTAINERCLOSE(container, 1);
            Tell("The application " + DisplayName(path) + " is locked and cannot be edited.");
            return nullptr;
        }
        r.file_path = path;
        r.name = DisplayName(path);
        r.title = image.data.title.empty() ? r.name : image.data.title;
        r.version = image.data.version;
        r.locked = image.data.locked;
        r.header_value = image.data.header_value;
        r.public_script = image.global_source;
        r.main_screen = image.data.main_screen;
        r.description = image.data.description;
        OpenApplication* raw = app.get();
        // Entered into the list before any script runs, because ClientProc and Owner find the
        // application there. The unique_ptr is empty afterwards, so the code goes on with raw and
        // r.
        Open().push_back(std::move(app));
        try {
            const auto& data = host::DataObject();
            // The connections are loaded after a successful start of the registry; a failure here
            // does not stop the opening.
            if (data.reg_init && data.reg_init(&r.connections, 0) == 0 && data.reg_load)
                data.reg_load(r.connections, container);
            if (mode == kApplicationRun) {
                if (ZSIOPEN("Jor", r.name.c_str(), &ClientProc, &r.script_session) != ZSI_S_OK)
                    throw ImageError("no script session can be opened");
                // The object classes, which the language module keeps for every session.
                LangServeSession(r.script_session);
                // The library is told of the session before the modules are compiled in it.
                if (g_host_procedures.opened) g_host_procedures.opened(r.script_session);
                CompileModules(r, image, path);
            }
            // Set before the first screen is built, so the handlers that run during its opening
            // already find this application as the current one.
            UtilSetCurrentApplicationRecord(&r);
            UtilSetActiveApplication(&r);
            // The main screen named in the file comes first, then the first screen of the image; a
            // file without screens opens with none.
            const std::string first = !r.main_screen.empty() ? r.main_screen
                                      : image.screens.empty() ? std::string()
                                                              : image.screens.front().name;
            if (!first.empty()) {
                ScreenRecord* main = OpenScreenOf(*raw, image, places, container, first);
                if (mode == kApplicationRun) {
                    r.run_window = main->window;
                } else {
                    // The designer (QRLAUTH) works on the screen open in design.
                    UtilSetDesignScreen(main);
                    r.designer_window = UtilGetDesignerWindow();
                }
            }
        } catch (const ImageError& e) {
            CONTAINERCLOSE(container, 1);
            Tell(std::string(path) + ": " + e.what());
            ApplFree(&raw->record);  // nothing was handed out: no message follows
            return nullptr;
        }
        CONTAINERCLOSE(container, 1);
        // Handlers run while the first screen opens and may end the application; the caller then
        // gets null.
        if (raw->ended) return nullptr;
        return &raw->record;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace merok::qrlappl

extern "C" {

void ApplFree(ApplicationRecord* application) {
    OpenApplication* app = Owner(application);
    if (!app) return;
    // Does nothing for an application that has already ended, which leaves just the removal from
    // the list.
    Shut(*app);  // freed by its owner: no message follows
    std::erase_if(Open(), [&](const auto& a) { return a.get() == app; });
}

// Compares the path character by character, so another spelling of the same file is not found.
// Ended applications still waiting in the list are passed over.
ApplicationRecord* ApplFind(void*, const char* path, std::uint16_t) {
    if (!path) return nullptr;
    for (auto& a : Open())
        if (!a->ended && a->record.file_path == path) return &a->record;
    return nullptr;
}

std::uint16_t ApplCheckRun(const char* path, void* manager) {
    ApplicationRecord* open = ApplFind(manager, path, 0);
    // Just an application open in design stands in the way; one already running does not.
    if (open && open->mode == kApplicationDesign) {
        Tell("The application " + DisplayName(path) + " cannot be run because you are still designing it.");
        return 0;
    }
    return 1;
}

std::uint16_t ApplCheckDesign(const char* path, void* manager) {
    ApplicationRecord* open = ApplFind(manager, path, 0);
    if (open && open->mode == kApplicationRun) {
        Tell("The application " + DisplayName(path) + " cannot be opened for design because you are running it.");
        return 0;
    }
    return 1;
}

std::uint16_t ApplQueryClose(ApplicationRecord* application) {
    // Answers 0 while a script of one of its screens is busy, and also for an application that is
    // not in the list.
    return Owner(application) && !ScriptRuns(*application) ? 1 : 0;
}

void ApplCloseWindows(ApplicationRecord* application) {
    if (OpenApplication* app = Owner(application)) EndApplication(*app);
}

void ApplMinimize(ApplicationRecord* application) {
    // Once the record is found in the list it can be used directly; an unknown pointer is not
    // followed.
    if (!Owner(application)) return;
    for (ScreenRecord* s : application->screens) user::ShowWindow(HWND{s->window}, user::SW_MINIMIZE);
}

std::int16_t ApplHalt(ApplicationRecord* application, std::uint16_t) {
    OpenApplication* app = Owner(application);
    if (!app) return -1;
    // Called from a script of the application: its runs are told to stop and the main window
    // closes once they have returned, never under a running script.
    if (ScriptRuns(*application) && !application->screens.empty()) {
        for (ScreenRecord* s : application->screens) LangStopScreen(s);
        // The front screen is the main one, so its later closing reaches ScreenClosed, which ends
        // the application from there.
        LangCloseMain(application->screens.front());
        return 0;
    }
    EndApplication(*app);
    return 0;
}

std::int16_t ApplTerminate(ApplicationRecord* application) {
    return ApplHalt(application, 0);
}

// The module's ordinal table, read by the module loader (the design's ordinals where it gives
// them, ours otherwise).
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    // The number in each row is the export's ordinal, by which it can be looked up, so existing
    // numbers have to keep their functions.
    static const merok::kernel::ModuleExport kExports[] = {
        {1, "ApplRegister", ExportAddress(ApplRegister)},
        {2, "ApplOpen", ExportAddress(ApplOpen)},
        {3, "ApplFree", ExportAddress(ApplFree)},
        {4, "ApplFind", ExportAddress(ApplFind)},
        {5, "ApplCheckRun", ExportAddress(ApplCheckRun)},
        {6, "ApplCheckDesign", ExportAddress(ApplCheckDesign)},
        {7, "ApplQueryClose", ExportAddress(ApplQueryClose)},
        {8, "ApplCloseWindows", ExportAddress(ApplCloseWindows)},
        {9, "ApplMinimize", ExportAddress(ApplMinimize)},
        {10, "ApplReadHeader", ExportAddress(ApplReadHeader)},
        {11, "ApplWriteHeader", ExportAddress(ApplWriteHeader)},
        {12, "ApplDisplayName", ExportAddress(ApplDisplayName)},
        {13, "ApplHalt", ExportAddress(ApplHalt)},
        {14, "ApplTerminate", ExportAddress(ApplTerminate)},
    };
    // Static like the table it points to, since the loader receives its address and uses it after
    // this call.
    static const merok::kernel::ModuleDefinition kDefinition{"QRLAPPL", kExports, std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
