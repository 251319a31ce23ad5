// The links drawn on a screen in design mode, the texts of their causes and behaviours, and
// the links an object takes with it when it is deleted.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/gdi/fills.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/link_anchors.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrpt/script_events.h"

using namespace merok;

namespace {

// The kind codes of causes and behaviours and their texts. A whole object takes Activate and
// Enable; a data object's column the others; Query and Fill are behaviours only.
struct KindText {
    std::uint32_t code;
    const char* text;
    bool on_column;
};
constexpr KindText kKinds[] = {
    {189, "Activate", false}, {210, "Change", true}, {220, "Query", true},
    {89, "Enable", false},    {106, "Select", true}, {114, "Fill", true},
};

const char* KindName(std::uint32_t code) {
    for (const KindText& k : kKinds)
        if (k.code == code) return k.text;
    return nullptr;
}

// Where the line from the rectangle's centre towards (dx, dy) leaves the rectangle.
kernel::POINT Edge(const kernel::RECT& r, double dx, double dy) {
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double hw = std::abs(r.right - r.left) / 2.0, hh = std::abs(r.bottom - r.top) / 2.0;
    double t = 1.0;
    if (dx != 0) t = std::min(t, hw / std::abs(dx));
    if (dy != 0) t = std::min(t, hh / std::abs(dy));
    return {static_cast<int>(std::lround(cx + dx * t)), static_cast<int>(std::lround(cy + dy * t))};
}

template <typename T>
struct Owned {
    T handle;
    ~Owned() {
        if (handle) gdi::DeleteObject(handle);
    }
};

constexpr double kArrowLength = 8.0;
constexpr double kArrowHalfWidth = 4.0;
constexpr int kLabelHalfWidth = 200, kLabelHeight = 20;
constexpr double kHitReach = 3.0;  // how far from its line a press still takes a link

kernel::RECT EndRect(const LinkRecord::End& end) {
    kernel::RECT r{};
    if (end.column && merok::outside::AnchoredRect(end.column, &r)) return r;
    return end.object ? end.object->rect : r;
}

kernel::POINT At(double x, double y) {
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

// Where a link's line runs: from the edge of its from end towards the centre of its to end,
// up to that end's edge; its texts' box above the middle.
struct Course {
    kernel::POINT p, q;
    double ux = 0, uy = 0;
    kernel::RECT label{};
};

bool Plot(const LinkRecord& link, Course& c) {
    if (!link.from.object || !link.to.object) return false;
    const kernel::RECT a = EndRect(link.from), b = EndRect(link.to);
    const double dx = (b.left + b.right - a.left - a.right) / 2.0;
    const double dy = (b.top + b.bottom - a.top - a.bottom) / 2.0;
    const double length = std::hypot(dx, dy);
    if (length < 1.0) return false;  // ends on one another: nothing to join
    c.p = Edge(a, dx, dy);
    c.q = Edge(b, -dx, -dy);
    c.ux = dx / length;
    c.uy = dy / length;
    const int mx = (c.p.x + c.q.x) / 2, my = (c.p.y + c.q.y) / 2;
    c.label = {mx - kLabelHalfWidth, my - kLabelHeight, mx + kLabelHalfWidth, my};
    return true;
}

// The link as a line from the edge of its from end to the edge of its to end, an arrow head
// at the to end, and "cause > behaviour" above the middle; a disabled link dotted.
void PaintLink(gdi::HDC dc, const LinkRecord& link) {
    Course c;
    if (!Plot(link, c)) return;
    const int style = link.enabled ? gdi::PS_SOLID : gdi::PS_DOT;
    Owned<gdi::HPEN> pen{gdi::CreatePen(style, std::max<int>(1, link.line_width), link.line_color)};
    Owned<gdi::HBRUSH> fill{gdi::CreateSolidBrush(link.line_color)};
    gdi::HGDIOBJ old_pen = gdi::SelectObject(dc, pen.handle);
    gdi::HGDIOBJ old_brush = gdi::SelectObject(dc, fill.handle);
    gdi::MoveToEx(dc, c.p.x, c.p.y, nullptr);
    gdi::LineTo(dc, c.q.x, c.q.y);
    const double bx = c.q.x - c.ux * kArrowLength, by = c.q.y - c.uy * kArrowLength;
    const kernel::POINT head[] = {c.q, At(bx - c.uy * kArrowHalfWidth, by + c.ux * kArrowHalfWidth),
                                  At(bx + c.uy * kArrowHalfWidth, by - c.ux * kArrowHalfWidth)};
    gdi::Polygon(dc, head);
    if (link.selected) {
        const kernel::POINT middle{(c.p.x + c.q.x) / 2, (c.p.y + c.q.y) / 2};
        for (const kernel::POINT& at : {c.p, middle, c.q}) {
            // The squares of an object's resize handles.
            const int x = at.x - kHandleSize / 2, y = at.y - kHandleSize / 2;
            gdi::FillRect(dc, kernel::RECT{x, y, x + kHandleSize, y + kHandleSize}, fill.handle);
        }
    }
    gdi::SelectObject(dc, old_brush);
    gdi::SelectObject(dc, old_pen);

    const std::string label = std::string(LinkCauseText(&link)) + " > " + LinkBehaviourText(&link);
    kernel::RECT text = c.label;
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, link.line_color);
    gdi::DrawText(dc, label, &text, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_BOTTOM | gdi::DT_NOCLIP);
}

}  // namespace

extern "C" {

const char* LinkKindText(std::uint32_t code) {
    const char* kind = KindName(code);
    return kind ? kind : "";
}

const char* LinkCauseText(const LinkRecord* link) {
    if (!link) return "";
    if (const char* kind = KindName(link->cause)) return kind;
    // A cause a script set by name keeps the event's id.
    const char* event =
        link->cause <= 0xFFFF ? merok::outside::ScriptEventName(static_cast<std::uint16_t>(link->cause)) : nullptr;
    return event ? event : "";
}

const char* LinkBehaviourText(const LinkRecord* link) {
    if (!link) return "";
    if (!link->behaviour_name.empty()) return link->behaviour_name.c_str();
    return LinkKindText(link->behaviour);
}

char* LinkValidBehaviors(const LinkRecord* link) {
    if (!link) return nullptr;
    std::string text;
    for (const KindText& k : kKinds)
        if (k.on_column == (link->to.column != nullptr)) text += (text.empty() ? "" : ", ") + std::string(k.text);
    char* out = nullptr;
    if (UtilStringAssign(&out, text.c_str()) != 0) return nullptr;
    return out;
}

merok::kernel::RECT LinkEndRect(const LinkRecord* link, std::int16_t side) {
    if (!link) return {};
    return EndRect(side == kLinkFromSide ? link->from : link->to);
}

void LinkRedraw(LinkRecord* link) {
    if (!link) return;
    merok::outside::LinkCalls().push_back("redraw " + link->name);
    Course c;
    if (!link->screen || !Plot(*link, c)) return;
    const int reach = static_cast<int>(kArrowHalfWidth) + link->line_width + 1;
    const kernel::RECT span{
        std::min({c.p.x, c.q.x, c.label.left}) - reach,
        std::min({c.p.y, c.q.y, c.label.top}) - reach,
        std::max({c.p.x, c.q.x, c.label.right}) + reach,
        std::max({c.p.y, c.q.y, c.label.bottom}) + reach};
    ScreenInvalidate(link->screen, &span, 1);
}

LinkRecord* LinkHitTest(ScreenRecord* screen, merok::kernel::POINT point) {
    LinkRecord* hit = nullptr;
    for (LinkRecord* link = LinkNextOfScreen(screen, nullptr); link; link = LinkNextOfScreen(screen, link)) {
        Course c;
        if (!Plot(*link, c)) continue;
        // The distance from the point to the segment between the line's ends.
        const double vx = c.q.x - c.p.x, vy = c.q.y - c.p.y;
        const double wx = point.x - c.p.x, wy = point.y - c.p.y;
        const double span = vx * vx + vy * vy;
        const double t = span > 0 ? std::clamp((wx * vx + wy * vy) / span, 0.0, 1.0) : 0.0;
        const double reach = std::max(kHitReach, link->line_width / 2.0 + 2.0);
        if (std::hypot(wx - t * vx, wy - t * vy) <= reach) hit = link;
    }
    return hit;
}

void LinkPaintScreen(ScreenRecord* screen, std::uint32_t dc) {
    if (!screen || !dc || screen->mode != kScreenDesign) return;
    for (LinkRecord* link = LinkNextOfScreen(screen, nullptr); link; link = LinkNextOfScreen(screen, link))
        PaintLink(gdi::HDC{dc}, *link);
}

}  // extern "C"
