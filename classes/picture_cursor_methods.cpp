// The picture and cursor methods every class that shows them lists: PictureLoad and
// PictureCopy through the drawing module's picture, CursorLoad and CursorCopy with the
// host's custom cursors, which this library keeps per object.
#include <unordered_map>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/common_methods.h"
#include "classes/design_time.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/cursors.h"
#include "qrlhost/pictures.h"

namespace merok::adt {
namespace {

// The custom cursors the objects show, by the screen module's key of the object. The cursors
// of objects that went are destroyed as the next one is kept.
std::unordered_map<std::uint32_t, CustomCursor>& Cursors() {
    static std::unordered_map<std::uint32_t, CustomCursor> cursors;
    return cursors;
}
CustomCursor& CursorOf(ScreenObjectRecord* o) {
    auto& cursors = Cursors();
    for (auto it = cursors.begin(); it != cursors.end();) {
        if (ScrnObjectFromKey(it->first)) {
            ++it;
        } else {
            QLDESTROYCURSOR(&it->second);
            it = cursors.erase(it);
        }
    }
    auto [it, made] = cursors.try_emplace(ScrnObjectKey(o));
    if (made) it->second = CustomCursor{o->cursor_code, {}, nullptr, 0, 0};
    return it->second;
}

void MarkModified(ScreenObjectRecord& o) {
    if (o.screen && o.screen->mode == kScreenDesign) o.screen->modified = 1;
}

// The source of a copy: the object of that name on the owner screen, else the designer's
// current object.
ScreenObjectRecord* SourceObject(AdtCell& cell, const char* name) {
    if (name && *name) {
        ScreenRecord* owner = ValidOwner(cell);
        return owner ? ScreenFindObject(owner, name) : nullptr;
    }
    ScreenRecord* design = UtilGetDesignScreen();
    return design ? DrawGetCurrentSelected(design) : nullptr;
}

// A method taking one text, on a live object or through the designer with pending byte 0.
template <typename Call, typename Self>
std::int16_t TextMethod(std::uint32_t reference, const char* text, Self self, Call call) {
    try {
        AdtCell* cell;
        ScreenObjectRecord* o;
        switch (Hold(reference, cell, o)) {
            case Held::kLive:
                return call(*cell, *o, text);
            case Held::kClass:
                return ThroughDesigner(*cell, 0, AUTHORI_S, self, reference, text);
            case Held::kEmpty:
                break;
        }
    } catch (...) {
    }
    return -1;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::int16_t OBJADTPICTURELOAD(std::uint32_t reference, const char* file) {
    return TextMethod(reference, file, &OBJADTPICTURELOAD,
                      [](AdtCell&, ScreenObjectRecord& o, const char* name) -> std::int16_t {
                          Picture picture;
                          QLINITPICTURE(&picture);
                          const bool taken = name && QLLOADPICTURE(name, &picture) &&
                                             DrawSetObjectPicture(&o, &picture) == 0;
                          QLDELETEPICTURE(&picture);
                          if (!taken) return -1;
                          MarkModified(o);
                          return 0;
                      });
}

std::int16_t OBJADTPICTURECOPY(std::uint32_t reference, const char* source) {
    return TextMethod(reference, source, &OBJADTPICTURECOPY,
                      [](AdtCell& cell, ScreenObjectRecord& o, const char* name) -> std::int16_t {
                          ScreenObjectRecord* from = SourceObject(cell, name);
                          Picture* picture = from ? DrawGetObjectPicture(from) : nullptr;
                          if (!picture) return -1;
                          Picture copy;
                          QLINITPICTURE(&copy);
                          if (QLCOPYPICTURE(&copy, picture) && DrawSetObjectPicture(&o, &copy) == 0)
                              MarkModified(o);
                          QLDELETEPICTURE(&copy);
                          return 0;
                      });
}

std::int16_t OBJADTLOADCURSOR(std::uint32_t reference, const char* file) {
    return TextMethod(reference, file, &OBJADTLOADCURSOR,
                      [](AdtCell&, ScreenObjectRecord& o, const char* name) -> std::int16_t {
                          CustomCursor& cursor = CursorOf(&o);
                          if (!name || !QLCURSORFROMFILE(name, &cursor)) return -1;
                          o.cursor = cursor.cursor.value;
                          MarkModified(o);
                          return 0;
                      });
}

std::int16_t OBJADTCOPYCURSOR(std::uint32_t reference, const char* source) {
    return TextMethod(reference, source, &OBJADTCOPYCURSOR,
                      [](AdtCell& cell, ScreenObjectRecord& o, const char* name) -> std::int16_t {
                          ScreenObjectRecord* from = SourceObject(cell, name);
                          if (!from) return -1;
                          CustomCursor& from_cursor = CursorOf(from);
                          CustomCursor& cursor = CursorOf(&o);
                          if (!QLCOPYCURSOR(&o, &cursor, &from_cursor)) return -1;
                          o.cursor = cursor.kind == kCursorCustom ? cursor.cursor.value : 0;
                          MarkModified(o);
                          return 0;
                      });
}
}
