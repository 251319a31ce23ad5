// The links of the screens: records owned here, listed per screen and per object side.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/link_records.h"
#include "platform/outside/qrllink/qrllink.h"

namespace {

// Both vectors borrow their pointers: the records belong to Links::screens, so a record must leave
// these lists before it is destroyed.
struct Sides {
    std::vector<LinkRecord*> from, to;
};

// One registry for the whole process. screens owns the records, while objects and keys only index
// them, so the three maps must change together under lock. The mutex is not recursive: a function
// holding it must not call another that takes it, such as LinkNextOfObject or LinkDelete. The
// fields of a record are not covered by it.
struct Links {
    std::mutex lock;
    std::map<const ScreenRecord*, std::vector<std::unique_ptr<LinkRecord>>> screens;
    std::map<const ScreenObjectRecord*, Sides> objects;
    std::map<std::uint32_t, LinkRecord*> keys;
    // Starts at 1 because key 0 means no link, both in LinkKey and in LinkFromKey.
    std::uint32_t next_key = 1;
};

Links& links() {
    static Links l;
    return l;
}

bool OnScreen(ScreenRecord* screen, ScreenObjectRecord* object) {
    if (!object || object->type == kObjectAppWindow || object->type == kObjectLink) return false;
    // Only outermost objects are looked for in the screen's list, so a member at any depth counts
    // as on the screen when its topmost group is there.
    for (ScreenObjectRecord* o = object; o; o = o->group)
        if (!o->group) return std::find(screen->objects.begin(), screen->objects.end(), o) != screen->objects.end();
    return false;
}

// The caller holds the lock. Any side other than kLinkFromSide is taken as the to side, and the
// result is good only until the object's entry is erased.
std::vector<LinkRecord*>* SideList(const ScreenObjectRecord* object, std::int16_t side) {
    auto o = links().objects.find(object);
    if (o == links().objects.end()) return nullptr;
    return side == kLinkFromSide ? &o->second.from : &o->second.to;
}

void Unlist(std::vector<LinkRecord*>& list, const LinkRecord* link) {
    list.erase(std::remove(list.begin(), list.end(), link), list.end());
}

// Takes the link out of the indexes but not out of its owner in screens. It reads the record's key
// and ends, so callers run it under the lock and destroy the record afterwards.
void Remove(LinkRecord* link) {
    links().keys.erase(link->key);
    for (auto* end : {&link->from, &link->to}) {
        auto o = links().objects.find(end->object);
        // A link from an object's column to the same object visits one entry twice; the first
        // round may already have erased it.
        if (o == links().objects.end()) continue;
        Unlist(o->second.from, link);
        Unlist(o->second.to, link);
        // An entry goes with its last link, so no object's address stays behind as a key once it
        // has no links.
        if (o->second.from.empty() && o->second.to.empty()) links().objects.erase(o);
    }
}

// An object's links drawn again where they run (as it moves).
void RedrawLinksOfObject(ScreenObjectRecord* object) {
    // LinkNextOfObject takes and releases the lock at each step, so it is free during LinkRedraw.
    // A link with both ends on this object is redrawn twice.
    for (std::int16_t side : {kLinkFromSide, kLinkToSide})
        for (LinkRecord* l = LinkNextOfObject(object, side, nullptr); l; l = LinkNextOfObject(object, side, l))
            LinkRedraw(l);
}

// A press on a design screen: a link under it becomes the current link, objects deselected;
// elsewhere the screen is left without a current link.
bool PressOnDesign(ScreenRecord* screen, merok::kernel::POINT point) {
    LinkRecord* hit = LinkHitTest(screen, point);
    if (hit) {
        // The selection list is ours to destroy; the deleter does so when the block ends.
        std::unique_ptr<UtilList, void (*)(UtilList*)> selected(DrawGetSelection(screen), &UtilListDestroy);
        for (UtilListNode* n = selected ? selected->first : nullptr; n; n = n->next)
            DrawSetObjectSelected(static_cast<ScreenObjectRecord*>(n->element), 0);
    }
    // Runs for a miss too: a null hit deselects the current link and leaves none.
    LinkSetCurrent(screen, hit);
    return hit != nullptr;
}

// The screen module draws links and deletes an object's links from the first link made on.
void HandOverToScreens() {
    // A static's initialiser runs once, even with several threads, so each later LinkMake passes
    // straight through.
    static const bool handed = [] {
        merok::outside::ScrnSetLinkLinks({&LinkPaintScreen, &LinkDeleteOfObject, &PressOnDesign});
        merok::outside::DrawSetMoveWatcher(&RedrawLinksOfObject);
        merok::outside::DrawSetFreeWatcher(&LinkDeleteOfObject);
        return true;
    }();
    (void)handed;
}

}  // namespace

namespace merok::outside {

LinkRecord* LinkMake(ScreenRecord* screen, LinkRecord::End from, LinkRecord::End to,
                     const std::string& name) {
    HandOverToScreens();
    // Held from the choice of the name until the link is listed, so two threads cannot settle on
    // the same free name.
    std::lock_guard g(links().lock);
    auto& list = links().screens[screen];
    auto taken = [&](const std::string& n) {
        return std::any_of(list.begin(), list.end(), [&](const auto& l) { return l->name == n; });
    };
    // The new link stays out of list until the end, so taken compares its trial names with the
    // other links only.
    auto link = std::make_unique<LinkRecord>();
    link->name = name;
    if (name.empty() || taken(name)) {
        // With "Flow2" taken, the base is "Flow" and the trials run Flow1, Flow2, Flow3 until one
        // is free. A name of digits only falls back to "Link".
        std::string base = name;
        while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
        if (base.empty()) base = "Link";
        for (std::size_t n = 1;; ++n)  // the lowest free number
            if (!taken(link->name = base + std::to_string(n))) break;
    }
    link->screen = screen;
    link->from = from;
    link->to = to;
    LinkRecord* raw = link.get();
    raw->key = links().next_key++;
    links().keys[raw->key] = raw;
    links().objects[from.object].from.push_back(raw);
    links().objects[to.object].to.push_back(raw);
    list.push_back(std::move(link));
    return raw;
}

}  // namespace merok::outside

extern "C" {

LinkRecord* LinkCreate(ScreenRecord* screen, ScreenObjectRecord* from, void* from_column,
                       std::uint32_t cause, ScreenObjectRecord* to, void* to_column,
                       std::uint32_t behaviour) {
    if (!screen || !OnScreen(screen, from) || !OnScreen(screen, to)) return nullptr;
    // Two ends on one object are allowed when their columns differ, as from a column to the whole
    // object.
    if (from == to && from_column == to_column) return nullptr;
    LinkRecord* link = merok::outside::LinkMake(screen, {from, from_column}, {to, to_column}, "");
    link->cause = cause;
    link->behaviour = behaviour;
    return link;
}

LinkRecord* LinkFindByName(ScreenRecord* screen, const char* name) {
    if (!name) return nullptr;
    std::lock_guard g(links().lock);
    auto s = links().screens.find(screen);
    if (s == links().screens.end()) return nullptr;
    for (const auto& l : s->second)
        if (l->name == name) return l.get();
    return nullptr;
}

LinkRecord* LinkNextOfObject(ScreenObjectRecord* object, std::int16_t side, LinkRecord* previous) {
    std::lock_guard g(links().lock);
    const std::vector<LinkRecord*>* list = SideList(object, side);
    if (!list || list->empty()) return nullptr;
    if (!previous) return list->front();
    auto at = std::find(list->begin(), list->end(), previous);
    // The iterator advances only when previous was found: in {ab, ac}, ab gives ac, while ac steps
    // to the end and gives null.
    return at == list->end() || ++at == list->end() ? nullptr : *at;
}

std::uint16_t LinkGetOrder(LinkRecord* link) {
    if (!link) return 0;
    std::lock_guard g(links().lock);
    const std::vector<LinkRecord*>* list = SideList(link->from.object, kLinkFromSide);
    if (!list) return 0;
    auto at = std::find(list->begin(), list->end(), link);
    return at == list->end() ? 0 : static_cast<std::uint16_t>(at - list->begin() + 1);
}

std::int16_t LinkSetOrder(LinkRecord* link, std::uint16_t order) {
    if (!link) return -1;
    std::lock_guard g(links().lock);
    std::vector<LinkRecord*>* list = SideList(link->from.object, kLinkFromSide);
    if (!list) return -1;
    // Taken out first, so the place is clamped against the list without the link. Moving ac to 40
    // in {ab, ac} leaves one entry, and min(39, 1) = 1 puts it last. Order 0 counts as 1.
    Unlist(*list, link);
    const std::size_t at = std::min<std::size_t>(order ? order - 1u : 0u, list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), link);
    return 0;
}

void LinkDelete(LinkRecord* link) {
    if (!link) return;
    std::lock_guard g(links().lock);
    // The screen must still exist here, unlike in LinkTerminate.
    if (link->screen && link->screen->current_link == link) link->screen->current_link = nullptr;
    // Must come before the erase below, which destroys the record that Remove reads.
    Remove(link);
    auto s = links().screens.find(link->screen);
    if (s != links().screens.end())
        std::erase_if(s->second, [&](const auto& l) { return l.get() == link; });
}

void LinkFreeScreen(ScreenRecord* screen) {
    std::lock_guard g(links().lock);
    auto s = links().screens.find(screen);
    if (s == links().screens.end()) return;
    screen->current_link = nullptr;
    // Every link leaves the indexes while its record is alive; erasing the screen's entry then
    // frees them all.
    for (const auto& l : s->second) Remove(l.get());
    links().screens.erase(s);
}

void LinkTerminate(std::uint32_t handle) {
    merok::outside::LinkCalls().push_back("terminate " + std::to_string(handle));
    // The screens may be gone by now: their records are not looked at.
    std::lock_guard g(links().lock);
    // This destroys the records, so the pointers in the other two maps are stale until they are
    // cleared under the same lock. next_key runs on, so old keys find nothing later.
    links().screens.clear();
    links().objects.clear();
    links().keys.clear();
}

void LinkDeleteOfObject(ScreenObjectRecord* object) {
    if (!object) return;
    // Starts again from the front each time, since the link just handled is gone and cannot serve
    // as previous. Each LinkDelete shortens the object's lists, so the loop ends.
    for (;;) {
        LinkRecord* link = LinkNextOfObject(object, kLinkFromSide, nullptr);
        if (!link) link = LinkNextOfObject(object, kLinkToSide, nullptr);
        if (!link) return;
        LinkRedraw(link);
        LinkDelete(link);
    }
}

void LinkColumnDeleted(const void* column) {
    if (!column) return;
    // Gathered first, because LinkDelete takes the lock itself and changes the lists being walked.
    // A link with both ends on the column is gathered once, so it is deleted once.
    std::vector<LinkRecord*> ending;
    {
        std::lock_guard g(links().lock);
        for (const auto& [screen, list] : links().screens)
            for (const auto& l : list)
                if (l->from.column == column || l->to.column == column) ending.push_back(l.get());
    }
    for (LinkRecord* link : ending) {
        LinkRedraw(link);
        LinkDelete(link);
    }
}

LinkRecord* LinkNextOfScreen(ScreenRecord* screen, LinkRecord* previous) {
    std::lock_guard g(links().lock);
    auto s = links().screens.find(screen);
    // Deleting a screen's last link leaves its entry with an empty list, which has no front to
    // return.
    if (s == links().screens.end() || s->second.empty()) return nullptr;
    if (!previous) return s->second.front().get();
    auto at = std::find_if(s->second.begin(), s->second.end(), [&](const auto& l) { return l.get() == previous; });
    return at == s->second.end() || ++at == s->second.end() ? nullptr : at->get();
}

std::uint32_t LinkKey(const LinkRecord* link) {
    return link ? link->key : 0;
}

LinkRecord* LinkFromKey(std::uint32_t key) {
    std::lock_guard g(links().lock);
    auto k = links().keys.find(key);
    return key && k != links().keys.end() ? k->second : nullptr;
}

void LinkSetSelected(LinkRecord* link, std::uint8_t selected) {
    if (!link) return;
    link->selected = selected ? 1 : 0;
    LinkRedraw(link);
}

void LinkSetCurrent(ScreenRecord* screen, LinkRecord* link) {
    // A link of another screen is refused, so current_link points only to links of its own screen.
    if (!screen || (link && link->screen != screen)) return;
    LinkRecord* was = screen->current_link;
    screen->current_link = link;
    // Making the current link current again skips the deselection and just selects and redraws it.
    if (was && was != link) LinkSetSelected(was, 0);
    if (link) LinkSetSelected(link, 1);
}

}  // extern "C"
