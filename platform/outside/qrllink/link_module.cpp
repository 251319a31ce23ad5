// The links among objects, written and read with the objects they belong to.
#include <algorithm>
#include <vector>

#include "merok/bytes.h"
#include "platform/outside/qrllink/link_records.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlutil/util_screens.h"

namespace {

constexpr std::uint16_t kMaxLinks = 4096;
constexpr std::uint16_t kMaxText = 255;
// From end, to end, cause, behaviour, enabled, AutoDisable, line width, line colour.
constexpr std::uint16_t kFixedBytes = 2 + 2 + 4 + 4 + 1 + 1 + 1 + 4;

bool ReadExact(void* value, void* out, std::uint16_t count) {
    return !count || UtilValueRead(value, out, count) == static_cast<std::int16_t>(count);
}
bool ReadU16(void* value, std::uint16_t& out) {
    std::uint8_t b[2];
    if (!ReadExact(value, b, 2)) return false;
    out = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
}
bool ReadText(void* value, std::string& out) {
    std::uint16_t length = 0;
    if (!ReadU16(value, length) || length > kMaxText) return false;
    out.assign(length, '\0');
    return ReadExact(value, out.data(), length);
}

// The objects of the list and, after each, its members at any depth: the places the link
// records name their ends by.
void Flatten(const std::vector<ScreenObjectRecord*>& list, std::vector<ScreenObjectRecord*>& out) {
    for (ScreenObjectRecord* o : list) {
        out.push_back(o);
        Flatten(o->members, out);
    }
}
std::vector<ScreenObjectRecord*> Places(UtilList* objects) {
    std::vector<ScreenObjectRecord*> top, places;
    for (UtilListNode* n = objects ? objects->first : nullptr; n; n = n->next)
        if (n->element) top.push_back(static_cast<ScreenObjectRecord*>(n->element));
    Flatten(top, places);
    return places;
}

std::string Names(UtilList* objects) {
    std::string names;
    for (UtilListNode* n = objects ? objects->first : nullptr; n; n = n->next)
        if (n->element) names += " " + static_cast<ScreenObjectRecord*>(n->element)->name;
    return names;
}

// A link as the value holds it, read whole before any link is made.
struct ReadLink {
    std::uint16_t from = 0, to = 0;
    LinkRecord fields;
};

}  // namespace

namespace merok::outside {
std::vector<std::string>& LinkCalls() {
    static std::vector<std::string> calls;
    return calls;
}
}  // namespace merok::outside

extern "C" {

std::int16_t LinkWriteLinks(void* value, UtilList* objects) {
    if (!value) return -1;
    try {
        merok::outside::LinkCalls().push_back("write" + Names(objects));
        const std::vector<ScreenObjectRecord*> places = Places(objects);
        auto place = [&](const ScreenObjectRecord* o) {
            return static_cast<std::size_t>(std::find(places.begin(), places.end(), o) - places.begin());
        };
        // The links whose both ends are among the objects, by their from ends in order, so
        // that each end's order comes back. A column end is not carried: the objects read
        // back hold no columns of their own to meet.
        std::vector<const LinkRecord*> links;
        for (ScreenObjectRecord* o : places)
            for (LinkRecord* l = LinkNextOfObject(o, kLinkFromSide, nullptr); l;
                 l = LinkNextOfObject(o, kLinkFromSide, l))
                if (place(l->to.object) < places.size() && !l->from.column && !l->to.column)
                    links.push_back(l);
        if (links.size() > kMaxLinks || places.size() > 0xFFFF) return -1;
        merok::ByteWriter w;
        w.u16(static_cast<std::uint16_t>(links.size()));
        for (const LinkRecord* l : links) {
            w.u16(static_cast<std::uint16_t>(place(l->from.object)));
            w.u16(static_cast<std::uint16_t>(place(l->to.object)));
            w.u32(l->cause).u32(l->behaviour);
            w.u8(l->enabled).u8(l->auto_disable).u8(l->line_width).u32(l->line_color);
            w.pstr16(l->name.substr(0, kMaxText));
            w.pstr16(l->description.substr(0, kMaxText));
            w.pstr16(l->behaviour_name.substr(0, kMaxText));
        }
        if (w.size() > 0x7FFF) return -1;
        auto n = static_cast<std::uint16_t>(w.size());
        return UtilValueWrite(value, w.data().data(), n) == static_cast<std::int16_t>(n) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

std::int16_t LinkReadLinks(ScreenRecord* screen, void* value, std::uint16_t version, UtilList* objects) {
    if (!value) return -1;
    try {
        merok::outside::LinkCalls().push_back("read " + std::to_string(version) + Names(objects));
        const std::vector<ScreenObjectRecord*> places = Places(objects);
        std::uint16_t count = 0;
        if (!ReadU16(value, count) || count > kMaxLinks) return -1;
        std::vector<ReadLink> read(count);
        for (ReadLink& r : read) {
            std::uint8_t fixed[kFixedBytes];
            if (!ReadExact(value, fixed, kFixedBytes)) return -1;
            merok::ByteReader b(fixed, kFixedBytes);
            r.from = b.u16();
            r.to = b.u16();
            r.fields.cause = b.u32();
            r.fields.behaviour = b.u32();
            r.fields.enabled = b.u8();
            r.fields.auto_disable = b.u8();
            r.fields.line_width = b.u8();
            r.fields.line_color = b.u32();
            if (!ReadText(value, r.fields.name) || !ReadText(value, r.fields.description) ||
                !ReadText(value, r.fields.behaviour_name))
                return -1;
            if (r.from >= places.size() || r.to >= places.size() || r.from == r.to) return -1;
        }
        // Bound to the objects read with them, which take them along when placed, or when
        // given up, delete them.
        if (!screen) return 0;
        for (const ReadLink& r : read) {
            LinkRecord* link = merok::outside::LinkMake(screen, {places[r.from], nullptr},
                                                        {places[r.to], nullptr}, r.fields.name);
            link->cause = r.fields.cause;
            link->behaviour = r.fields.behaviour;
            link->enabled = r.fields.enabled;
            link->auto_disable = r.fields.auto_disable;
            link->line_width = r.fields.line_width;
            link->line_color = r.fields.line_color;
            link->description = r.fields.description;
            link->behaviour_name = r.fields.behaviour_name;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

}  // extern "C"
