// Stand-in for the outside link module QRLLINK. For the host services' clipboard: the links
// among a set of objects written after them into a container value and read back for the
// copies a paste reads (through the utility module's value I/O). The objects are taken with
// their group members at any depth, each after its own object; the links whose both ends are
// among them, by from end in that order and each from end's links in their order, are written
// as: u16 count, then per link u16 place of its from end and u16 place of its to end (0-based,
// in that walk), u32 cause, u32 behaviour, u8 enabled, u8 AutoDisable, u8 line width, u32
// line colour, and its name, description and behaviour name (u16 length, up to 255 bytes). A
// link with a column end is not carried. Each call is recorded (LinkCalls).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"

extern "C" {

// objects: a UtilList of ScreenObjectRecord*. 0, or -1 when the value refused the bytes.
std::int16_t LinkWriteLinks(void* value, UtilList* objects);
// objects: the copies read (not yet placed on the screen) in the order of the objects written.
// Makes the links written, between the copies, each under its name when no link of the screen
// bears it, else under the name without its trailing digits and the smallest number that is
// free; a copy freed unplaced (DrawFreeObject) takes its links along. 0, or -1 with no link
// made when the value holds no whole link records or one names a place beyond the objects or
// both its ends at one.
std::int16_t LinkReadLinks(ScreenRecord* screen, void* value, std::uint16_t version,
                           UtilList* objects);
// The module ends with the program (handle: the value start-up cleared; recorded): every
// link still kept is freed, without looking at its screen, which may be gone.
void LinkTerminate(std::uint32_t handle);
}

namespace merok::outside {
std::vector<std::string>& LinkCalls();
}  // namespace merok::outside

// Links between the objects of a screen: a cause on the from end applies a behaviour to the to
// end (for a data object, an end may name one of its columns). Each object keeps two lists, the
// links whose from end it is and those whose to end it is, in the order they were made; every
// link has a name unique on its screen, the lowest free of "Link1", "Link2", ... Links live until deleted, or
// until their screen's links are freed.
struct LinkRecord {
    struct End {
        ScreenObjectRecord* object = nullptr;
        void* column = nullptr;  // a data object's column, or null
    };
    std::uint16_t type = kObjectLink;
    std::string name;
    ScreenRecord* screen = nullptr;
    std::vector<ScriptEventEntry> events;
    std::string description;
    std::uint8_t enabled = 1;
    std::uint32_t cause = 0;      // the cause's code on the from end
    std::uint32_t behaviour = 0;  // the behaviour's code on the to end
    std::uint8_t auto_disable = 0;
    std::uint8_t line_width = 1;
    std::uint32_t line_color = 0;
    End from, to;
    std::string behaviour_name;  // the behaviour a script set by name (SetBehavior)
    std::uint8_t selected = 0;   // selected in the designer
    std::uint32_t key = 0;       // LinkKey's, given at creation
};

enum : std::int16_t { kLinkFromSide = -5, kLinkToSide = -6 };

extern "C" {
// A link between two objects of the screen; null when the screen is null, an end is missing or
// not on the screen, is the screen itself or a link, or both ends are the same object and
// column.
LinkRecord* LinkCreate(ScreenRecord* screen, ScreenObjectRecord* from, void* from_column,
                       std::uint32_t cause, ScreenObjectRecord* to, void* to_column,
                       std::uint32_t behaviour);
// The link of that name on the screen (names compared exactly); null when none.
LinkRecord* LinkFindByName(ScreenRecord* screen, const char* name);
// The object's links on the side (kLinkFromSide, kLinkToSide), one after another: the first
// for a null previous, the next after previous, null after the last or when previous is not in
// that list.
LinkRecord* LinkNextOfObject(ScreenObjectRecord* object, std::int16_t side, LinkRecord* previous);
// The 1-based place of the link among its from end's links; 0 for null.
std::uint16_t LinkGetOrder(LinkRecord* link);
// Moves the link to that place among its from end's links (clamped); 0, or -1 for null.
std::int16_t LinkSetOrder(LinkRecord* link, std::uint16_t order);
// Deletes the link from both ends' lists and its screen.
void LinkDelete(LinkRecord* link);
// Deletes every link of the screen.
void LinkFreeScreen(ScreenRecord* screen);
// Deletes, after a redraw, every link one of whose ends is the object (the screen module
// calls it as it deletes an object).
void LinkDeleteOfObject(ScreenObjectRecord* object);
// Deletes, after a redraw, every link one of whose ends is the data object's column (the
// data object calls it as it frees a column).
void LinkColumnDeleted(const void* column);
// The screen's links in the order they were made: the first for a null previous, null after
// the last or when previous is not one of them.
LinkRecord* LinkNextOfScreen(ScreenRecord* screen, LinkRecord* previous);
// The link's key, never reused; LinkFromKey finds the link again while it lives (null after).
std::uint32_t LinkKey(const LinkRecord* link);
LinkRecord* LinkFromKey(std::uint32_t key);
// Selects the link in the designer, or not, and redraws it.
void LinkSetSelected(LinkRecord* link, std::uint8_t selected);
// Makes the link (null: none) the current link of the screen, selected; the link that was
// current is deselected. A link deleted while current leaves the screen without one.
void LinkSetCurrent(ScreenRecord* screen, LinkRecord* link);
// The link whose line passes within a few pixels of the point of the screen window's client
// area (the one drawn last when several do); null when none.
LinkRecord* LinkHitTest(ScreenRecord* screen, merok::kernel::POINT point);
// Repaints the part of the link's screen its line, arrow head and texts take (recorded as
// "redraw <name>").
void LinkRedraw(LinkRecord* link);
// Where the link's end on the side (kLinkFromSide, kLinkToSide) lies on the screen window: a
// column end's anchors, else its object's rectangle; empty for null.
merok::kernel::RECT LinkEndRect(const LinkRecord* link, std::int16_t side);

// The text of a cause or behaviour kind code (189 "Activate", 210 "Change", 220 "Query",
// 89 "Enable", 106 "Select", 114 "Fill"); the empty text for another code.
const char* LinkKindText(std::uint32_t code);
// The link's cause as text: its kind's, or the name of the event a script made its cause.
const char* LinkCauseText(const LinkRecord* link);
// The link's behaviour as text: the name a script set (SetBehavior), else its kind's.
const char* LinkBehaviourText(const LinkRecord* link);
// The behaviours the link's to end can take, as "Activate, Enable" for a whole object or the
// column kinds' texts for a data object's column; a heap string the caller frees
// (UtilStringFree), null on failure.
char* LinkValidBehaviors(const LinkRecord* link);
// Draws the screen's links when the screen is in design mode: a line of the link's width and
// colour (dotted when disabled) from the edge of its from object to the edge of its to
// object, an arrow head there and "cause > behaviour" above the middle; a selected link with
// a handle at each end and at its middle. The screen module calls it after painting the
// screen's objects.
void LinkPaintScreen(ScreenRecord* screen, std::uint32_t dc);

// Design-time anchors: where the links of an object, or of a data object's form field, meet it
// on the screen window. An anchor is made on first placing (*anchor null) for its owner (the
// column or object whose links meet there) and kept in the caller's slot; placing it elsewhere
// redraws the owner's links before and after, and the screen where it was and where it goes.
// A link's end on a column meets the rectangle around that column's anchors.
void LinkPlaceAnchor(ScreenRecord* screen, void** anchor, const merok::kernel::RECT* rect,
                     const void* owner);
// The anchor's rectangle (empty for null).
merok::kernel::RECT LinkAnchorRect(const void* anchor);
// Frees the anchor of the slot and empties it.
void LinkFreeAnchor(void** anchor);
}
