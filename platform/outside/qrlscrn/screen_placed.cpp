// Objects that scripts place on a screen, kept by the screen module until they are removed or
// their screen closes.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"

namespace {

// Links objects into screens or groups and owns the script-made ones through a static map keyed by
// screen. Adding puts a raw pointer in one list and, for script-made records, ownership in the
// map; removal unlinks the record before freeing it, while dropping a screen's entry frees its
// kept records at once.
std::unordered_map<const ScreenRecord*, std::vector<std::unique_ptr<ScreenObjectRecord>>>& Kept() {
    static std::unordered_map<const ScreenRecord*, std::vector<std::unique_ptr<ScreenObjectRecord>>>
        kept;
    return kept;
}

void Forget(std::vector<ScreenObjectRecord*>& list, const ScreenObjectRecord* object) {
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

// Frees the record (and its members) when the screen module keeps it.
void Free(ScreenObjectRecord* object) {
    // The recursive call leaves this object's own member list alone, so the loop's iterators stay
    // valid.
    for (ScreenObjectRecord* m : object->members) Free(m);
    object->members.clear();
    auto it = Kept().find(object->screen);
    if (it == Kept().end()) return;
    auto& records = it->second;
    // Erasing the owning pointer deletes the record; one not made by script matches nothing here
    // and stays allocated.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const auto& r) { return r.get() == object; }),
                  records.end());
}

}  // namespace

extern "C" {

void ScreenAddObject(ScreenRecord* screen, ScreenObjectRecord* object, ScreenObjectRecord* container) {
    if (!screen || !object) return;
    object->screen = screen;
    // A container of another type is ignored, so the object joins the screen's list.
    object->group = container && container->type == kObjectGroup ? container : nullptr;
    (object->group ? object->group->members : screen->objects).push_back(object);
    ScrnObjectKey(object);
    if (object->made_by_script) Kept()[screen].emplace_back(object);
}

void ScreenRemoveObject(ScreenObjectRecord* object) {
    if (!object) return;
    ScreenDeleteObject(object);
    if (object->group) Forget(object->group->members, object);
    if (object->screen) Forget(object->screen->objects, object);
    // Must come last, since the unlinking above reads the record's group and screen.
    Free(object);
}

void ScreenFreePlacedObjects(ScreenRecord* screen) {
    Kept().erase(screen);
}
}
