// The ListBox, ComboBox and TextBox classes: their property get and set operations (reached
// through the control procedures' codes 47 and 48) and their method exports. Methods take the
// reference's key first; item indexes, lines and character positions are 1-based both ways.
// On a class reference a method is applied in the designer; an empty one raises 5030. Texts
// answered stay valid until the next text answer on the thread.
#pragma once

#include <cstdint>

#include "classes/qrladt.h"
#include "zsi_native.h"

extern "C" {

// List boxes (type 11): ListBoxStyle 100 to VerticalScroll 109, LineStyle 7 (the border), the
// rest the common handling. A failed set reports 5040 against the id.
std::uint16_t LBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t LBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #400 dir: the names of the file spec with the attributes (DDL_*); the last item + 1, or -1.
std::int16_t LBADTDIR(std::uint32_t reference, const char* spec, std::int16_t attributes);
// #401 ItemAdd, #402 ItemDelete, #407 ItemInsert (index 0 appends): 0, or -1.
std::int16_t LBADTADDSTRING(std::uint32_t reference, const char* text);
std::int16_t LBADTDELETESTRING(std::uint32_t reference, std::int16_t index);
std::int16_t LBADTINSERTSTRING(std::uint32_t reference, const char* text, std::int16_t index);
// #403 ItemFind, #424 ItemFindExact: the item found after start (0: from the first), or -1.
std::int16_t LBADTFINDSTRING(std::uint32_t reference, const char* text, std::int16_t start);
std::int16_t LBADTFINDSTRINGEXACT(std::uint32_t reference, const char* text, std::int16_t start);
// #404 ItemGet: the item's text; the empty text for none.
const char* LBADTGETSTRING(std::uint32_t reference, std::int16_t index);
// #405 the list emptied (0); #422 clear, the same without an answer.
std::int16_t LBADTRESETCONTENT(std::uint32_t reference);
void LBADTCLEAR(std::uint32_t reference);
// #406 ItemGetNextSel: the first selected item after start; 0 for none.
std::int16_t LBADTGETNEXTSEL(std::uint32_t reference, std::int16_t start);
// #408 ItemSelect: the item found after start selected and the selection event fired; 0, or -1.
std::int16_t LBADTSELECTSTRING(std::uint32_t reference, const char* text, std::int16_t start);
// #423 the item count, #426 the selected items' count.
std::int16_t LBADTCOUNT(std::uint32_t reference);
std::int16_t LBADTSELCOUNT(std::uint32_t reference);
// #425 ItemGetSelState: -1 when the item is selected, else 0.
std::int16_t LBADTGETSELECTIONSTATE(std::uint32_t reference, std::int16_t index);
// #427 ItemSelectRange of a multi-select list: 0, or -1.
std::int16_t LBADTSELITEMRANGE(std::uint32_t reference, std::int16_t select, std::int16_t first,
                               std::int16_t last);
// #428 the current item of a single-select list, without the event: 0, or -1.
std::int16_t LBADTSETCURSEL(std::uint32_t reference, std::int16_t index);
// #429 ItemSetSelState of a multi-select list (index 0: every item), the event fired: 0, or -1.
std::int16_t LBADTSETSELECTIONSTATE(std::uint32_t reference, std::int16_t index,
                                    std::int16_t state);
// #430 setTabStops from an array of Integers (twips on a twips screen): 0, or -1.
std::int16_t LBADTSETTABSTOPS(std::uint32_t reference, const ZSIARRAYREF* stops);
// #431, #432 On the record itself: the item count and the ItemSelected reading.
std::int16_t LBADTCOUNTGET(ScreenObjectRecord* object);
std::int16_t LBADTCURSELGET(ScreenObjectRecord* object);

// Text boxes (type 13): Modified 401 to ShowSelection 413, the whole style as a switch set
// (400, no name) and ES_OEMCONVERT (414, no name), Justify 5 read from the style, LineStyle 7
// (the border); a style change restyles the control keeping its text and password character.
std::uint16_t EFADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t EFADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #600 CanUndo: -1 or 0; #601 Undo: 0, or -1 when nothing was undone; #602 EmptyUndo: 0.
std::int16_t EFADTCANUNDO(std::uint32_t reference);
std::int16_t EFADTUNDO(std::uint32_t reference);
std::int16_t EFADTEMPTYUNDO(std::uint32_t reference);
// #603 GetFirstVisibleLine; #604 the line count.
std::int16_t EFADTGETFIRSTVISIBLELINE(std::uint32_t reference);
std::int16_t EFADTLINECOUNT(std::uint32_t reference);
// #605 GetCharSel: the selection's first and end positions; 0.
std::int16_t EFADTGETCHARSEL(std::uint32_t reference, std::int16_t* start, std::int16_t* end);
// #606 SetCharSel: an end of 0 selects to the end; -1 for a negative argument or a refusal.
std::int16_t EFADTSETCHARSEL(std::uint32_t reference, std::int16_t start, std::int16_t end);
// #607 GetRect: the formatting rectangle, in twips on a twips screen; #608 SetRect in pixels.
std::int16_t EFADTGETRECT(std::uint32_t reference, std::int16_t* left, std::int16_t* top,
                          std::int16_t* right, std::int16_t* bottom);
std::int16_t EFADTSETRECT(std::uint32_t reference, std::int16_t left, std::int16_t top,
                          std::int16_t right, std::int16_t bottom);
// #609 LimitText: 65535 or more for no explicit limit; the limit sent is kept; 0.
std::int16_t EFADTLIMITTEXT(std::uint32_t reference, std::int32_t limit);
// #610 FormatLines: soft line breaks on or off; 0.
std::int16_t EFADTFMTLINES(std::uint32_t reference, std::int16_t flag);
// #611 GetLine: the line's text; 5061 reported and the empty text for a line that is not there.
const char* EFADTGETLINE(std::uint32_t reference, std::int16_t line);
// #612 LineFromChar, #613 LineIndex, #614 LineLength (0 for a line that is not there).
std::int16_t EFADTLINEFROMCHAR(std::uint32_t reference, std::int16_t position);
std::int16_t EFADTLINEINDEX(std::uint32_t reference, std::int16_t line);
std::int16_t EFADTLINELENGTH(std::uint32_t reference, std::int16_t line);
// #615 LineScroll: 0, or -1 when refused; #616 ReplaceSel: 0.
std::int16_t EFADTLINESCROLL(std::uint32_t reference, std::int16_t lines, std::int16_t characters);
std::int16_t EFADTREPLACESEL(std::uint32_t reference, const char* text);
// #617 SetTabStops, as the list box's setTabStops.
std::int16_t EFADTSETTABSTOPS(std::uint32_t reference, const ZSIARRAYREF* stops);

// Combo boxes (type 12): ComboBoxStyle 500 to AutoHScroll 506 (503 is the common handling's);
// a failed set reports 5040 for a bad value, else the drawing module's answer.
std::uint16_t CBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t CBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #700 dir, #701 ItemAdd, #702 ItemDelete (an emptied list keeps no selection), #703 ItemFind,
// #705 ItemInsert, #706 ItemSelect (in run mode the selection event), #709 ItemGet, #710 Clear,
// #712 ItemFindExact: as the list box's.
std::int16_t CBADTDIR(std::uint32_t reference, const char* spec, std::int16_t attributes);
std::int16_t CBADTADDSTRING(std::uint32_t reference, const char* text);
std::int16_t CBADTDELETESTRING(std::uint32_t reference, std::int16_t index);
std::int16_t CBADTFINDSTRING(std::uint32_t reference, const char* text, std::int16_t start);
std::int16_t CBADTINSERTSTRING(std::uint32_t reference, const char* text, std::int16_t index);
std::int16_t CBADTSELECTSTRING(std::uint32_t reference, const char* text, std::int16_t start);
const char* CBADTGETSTRING(std::uint32_t reference, std::int16_t index);
void CBADTCLEAR(std::uint32_t reference);
std::int16_t CBADTFINDSTRINGEXACT(std::uint32_t reference, const char* text, std::int16_t start);
// #704 the list emptied (0); #711 the item count; #714 on the record itself.
std::int16_t CBADTRESETCONTENT(std::uint32_t reference);
std::int16_t CBADTCOUNT(std::uint32_t reference);
std::int16_t CBADTCOUNTGET(ScreenObjectRecord* object);
// #707 ItemGetSelectionState: the 0-based position of the selection, 0 for none (the index is
// not looked at).
std::int16_t CBADTGETSEL(std::uint32_t reference, std::int16_t index);
// #708 SetCharSel, #713 GetCharSel of the edit field: -1 without one (SetCharSel).
std::int16_t CBADTSETCHARSEL(std::uint32_t reference, std::int16_t start, std::int16_t end);
std::int16_t CBADTGETCHARSEL(std::uint32_t reference, std::int16_t* start, std::int16_t* end);
// #715 LimitText of the edit field: 0, or -1 without one.
std::int16_t CBADTLIMITTEXT(std::uint32_t reference, std::int32_t limit);
// #5, #90 the selection's raw position (-1 for none); #6 the current item set and the event
// fired; #92 the list dropped down or closed.
std::int16_t CBADTGETCURSEL(std::uint32_t reference);
std::int16_t CBADTGETNEXTSEL(std::uint32_t reference);
std::int16_t CBADTSETCURSEL(std::uint32_t reference, std::int16_t index);
std::int16_t CBADTSHOWDROPDOWN(std::uint32_t reference, std::int16_t flag);

}  // extern "C"

// The classes' rows of the library's ordinal table (adt_module.cpp).
#define MEROK_ITEM_LIST_EXPORTS \
    {5, "CBADTGETCURSEL", ExportAddress(CBADTGETCURSEL), "ho"}, \
    {6, "CBADTSETCURSEL", ExportAddress(CBADTSETCURSEL), "hoh"}, \
    {90, "CBADTGETNEXTSEL", ExportAddress(CBADTGETNEXTSEL), "ho"}, \
    {92, "CBADTSHOWDROPDOWN", ExportAddress(CBADTSHOWDROPDOWN), "hoh"}, \
    {400, "LBADTDIR", ExportAddress(LBADTDIR), "hosh"}, \
    {401, "LBADTADDSTRING", ExportAddress(LBADTADDSTRING), "hos"}, \
    {402, "LBADTDELETESTRING", ExportAddress(LBADTDELETESTRING), "hoh"}, \
    {403, "LBADTFINDSTRING", ExportAddress(LBADTFINDSTRING), "hosh"}, \
    {404, "LBADTGETSTRING", ExportAddress(LBADTGETSTRING), "soh"}, \
    {405, "LBADTRESETCONTENT", ExportAddress(LBADTRESETCONTENT), "ho"}, \
    {406, "LBADTGETNEXTSEL", ExportAddress(LBADTGETNEXTSEL), "hoh"}, \
    {407, "LBADTINSERTSTRING", ExportAddress(LBADTINSERTSTRING), "hosh"}, \
    {408, "LBADTSELECTSTRING", ExportAddress(LBADTSELECTSTRING), "hosh"}, \
    {422, "LBADTCLEAR", ExportAddress(LBADTCLEAR), "vo"}, \
    {423, "LBADTCOUNT", ExportAddress(LBADTCOUNT), "ho"}, \
    {424, "LBADTFINDSTRINGEXACT", ExportAddress(LBADTFINDSTRINGEXACT), "hosh"}, \
    {425, "LBADTGETSELECTIONSTATE", ExportAddress(LBADTGETSELECTIONSTATE), "hoh"}, \
    {426, "LBADTSELCOUNT", ExportAddress(LBADTSELCOUNT), "ho"}, \
    {427, "LBADTSELITEMRANGE", ExportAddress(LBADTSELITEMRANGE), "hohhh"}, \
    {428, "LBADTSETCURSEL", ExportAddress(LBADTSETCURSEL), "hoh"}, \
    {429, "LBADTSETSELECTIONSTATE", ExportAddress(LBADTSETSELECTIONSTATE), "hohh"}, \
    {430, "LBADTSETTABSTOPS", ExportAddress(LBADTSETTABSTOPS), "hoA"}, \
    {431, "LBADTCOUNTGET", ExportAddress(LBADTCOUNTGET)}, \
    {432, "LBADTCURSELGET", ExportAddress(LBADTCURSELGET)}, \
    {600, "EFADTCANUNDO", ExportAddress(EFADTCANUNDO), "ho"}, \
    {601, "EFADTUNDO", ExportAddress(EFADTUNDO), "ho"}, \
    {602, "EFADTEMPTYUNDO", ExportAddress(EFADTEMPTYUNDO), "ho"}, \
    {603, "EFADTGETFIRSTVISIBLELINE", ExportAddress(EFADTGETFIRSTVISIBLELINE), "ho"}, \
    {604, "EFADTLINECOUNT", ExportAddress(EFADTLINECOUNT), "ho"}, \
    {605, "EFADTGETCHARSEL", ExportAddress(EFADTGETCHARSEL), "hoHH"}, \
    {606, "EFADTSETCHARSEL", ExportAddress(EFADTSETCHARSEL), "hohh"}, \
    {607, "EFADTGETRECT", ExportAddress(EFADTGETRECT), "hoHHHH"}, \
    {608, "EFADTSETRECT", ExportAddress(EFADTSETRECT), "hohhhh"}, \
    {609, "EFADTLIMITTEXT", ExportAddress(EFADTLIMITTEXT), "hol"}, \
    {610, "EFADTFMTLINES", ExportAddress(EFADTFMTLINES), "hoh"}, \
    {611, "EFADTGETLINE", ExportAddress(EFADTGETLINE), "soh"}, \
    {612, "EFADTLINEFROMCHAR", ExportAddress(EFADTLINEFROMCHAR), "hoh"}, \
    {613, "EFADTLINEINDEX", ExportAddress(EFADTLINEINDEX), "hoh"}, \
    {614, "EFADTLINELENGTH", ExportAddress(EFADTLINELENGTH), "hoh"}, \
    {615, "EFADTLINESCROLL", ExportAddress(EFADTLINESCROLL), "hohh"}, \
    {616, "EFADTREPLACESEL", ExportAddress(EFADTREPLACESEL), "hos"}, \
    {617, "EFADTSETTABSTOPS", ExportAddress(EFADTSETTABSTOPS), "hoA"}, \
    {700, "CBADTDIR", ExportAddress(CBADTDIR), "hosh"}, \
    {701, "CBADTADDSTRING", ExportAddress(CBADTADDSTRING), "hos"}, \
    {702, "CBADTDELETESTRING", ExportAddress(CBADTDELETESTRING), "hoh"}, \
    {703, "CBADTFINDSTRING", ExportAddress(CBADTFINDSTRING), "hosh"}, \
    {704, "CBADTRESETCONTENT", ExportAddress(CBADTRESETCONTENT), "ho"}, \
    {705, "CBADTINSERTSTRING", ExportAddress(CBADTINSERTSTRING), "hosh"}, \
    {706, "CBADTSELECTSTRING", ExportAddress(CBADTSELECTSTRING), "hosh"}, \
    {707, "CBADTGETSEL", ExportAddress(CBADTGETSEL), "hoh"}, \
    {708, "CBADTSETCHARSEL", ExportAddress(CBADTSETCHARSEL), "hohh"}, \
    {709, "CBADTGETSTRING", ExportAddress(CBADTGETSTRING), "soh"}, \
    {710, "CBADTCLEAR", ExportAddress(CBADTCLEAR), "vo"}, \
    {711, "CBADTCOUNT", ExportAddress(CBADTCOUNT), "ho"}, \
    {712, "CBADTFINDSTRINGEXACT", ExportAddress(CBADTFINDSTRINGEXACT), "hosh"}, \
    {713, "CBADTGETCHARSEL", ExportAddress(CBADTGETCHARSEL), "hoHH"}, \
    {714, "CBADTCOUNTGET", ExportAddress(CBADTCOUNTGET)}, \
    {715, "CBADTLIMITTEXT", ExportAddress(CBADTLIMITTEXT), "hol"},
