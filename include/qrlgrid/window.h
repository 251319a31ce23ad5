// QRLGRID's window and its event entries: the QL_DATAOBJ window class, painting, the mouse,
// moving, minimising, scrolling and the graphics entries (the ordinal after each).
// Status answers: 0, or 60534 when a script event that the entry raised failed.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"
#include "qrlgrid/records.h"

struct ScreenRecord;
struct ContainerDataRecord;
using ContainerDataHandle = ContainerDataRecord*;

extern "C" {

// Registers the window class QL_DATAOBJ for the program instance; true in the low byte. [6000]
std::uint16_t QLDATAOBJREGISTER(std::uint16_t instance);
void QLDATAOBJUNREGISTER(std::uint16_t instance);  // [6001] does nothing
// The object's window, a shown child of its group's window or of the screen window. [6002]
std::uint32_t QLCREATEWINDOW_QL_DATAOBJ(const char* name, std::uint32_t style,
                                        ScreenRecord* screen, ScreenObjectRecord* object);

std::uint16_t DBTYPEGET(ScreenObjectRecord* object);                // [105] 0 table, 1 form
std::uint16_t DBRENDER(ScreenObjectRecord* object, Device* device);  // [106]
// Design mode: true when the press at the point moves the object. [107]
std::uint8_t DBCANMOVE(ScreenObjectRecord* object, DataPoint* point);
std::uint8_t DBSHOWEXTERNALHANDLES(ScreenObjectRecord* object);  // [108] true
std::uint8_t DBUSEEXTERNALHANDLES(ScreenObjectRecord* object);   // [109] true
// Points in the object window's client pixels.
std::uint16_t DBMOUSEDOWN(ScreenObjectRecord* object, DataPoint* point);  // [110]
std::uint16_t DBMOUSEUP(ScreenObjectRecord* object, DataPoint* point);    // [111]
std::int16_t DBDOUBLECLICK(ScreenObjectRecord* object, DataPoint* point); // [112]
std::int16_t DBMOUSEMOVE(ScreenObjectRecord* object, DataPoint* point);   // [113]
// The part under the point: its code in the low word, a column or row index in the high. [114]
std::uint32_t DBPARTDETECT(ScreenObjectRecord* object, DataPoint* point);
// The rectangle of a part (row: absolute, 1-based) and its visibility: 0 visible, 2 clipped,
// 3 not visible, -1 no such part. [116]
std::int16_t DBSHAPEOF(ScreenObjectRecord* object, std::uint16_t part, DataColumn* column,
                       std::int32_t row, merok::kernel::RECT* out);
void DBINVALIDATE(ScreenObjectRecord* object, DataColumn* column, std::uint16_t part);  // [117]
// A scroll bar's message: the bar's window (or its 16-bit image), the code, the thumb. [118]
std::uint16_t DBSCROLLEVENT(ScreenObjectRecord* object, std::uint16_t window, std::uint16_t code,
                            std::int16_t position);
// The screen's mode changed: run flag in the low byte. [119]
std::uint16_t DBMODE(ScreenObjectRecord* object, std::uint16_t run);
std::uint16_t DBMOVE(ScreenObjectRecord* object, merok::kernel::RECT* rect);  // [120]
std::uint16_t DBFIELDDELETE(ScreenObjectRecord* object, std::uint16_t position);  // [123]
void DBADJUSTWIDTHS(ScreenObjectRecord* object);                                  // [124]
// Runs the query at once when the object executes automatically and has a database. [125]
std::int16_t DBACTIVATE(ScreenObjectRecord* object);
// Design mode: whether a press at the point (the horizontal scroll bar's client coordinates)
// selects the object (true) or is the designer's, on one of its handles (false). [131]
std::uint16_t DBSHOULDHSCROLLBEHIT(ScreenObjectRecord* object, const merok::kernel::POINT* point);
std::int16_t DBMINIMIZE(ScreenObjectRecord* object);    // [137] -1 without state
std::int16_t DBDEMINIMIZE(ScreenObjectRecord* object);  // [138] -1 without state
void FLDLISTWRITE(ScreenObjectRecord* object, ContainerDataHandle value);  // [139]
void FLDLISTREAD(ScreenObjectRecord* object, ContainerDataHandle value);   // [140]
std::uint16_t DBREINITIALIZEGRAPHICS(ScreenObjectRecord* object, DataObjectState* state,
                                     DataDescription* description);  // [143] -1 null argument
std::uint16_t DBREPAINT(ScreenObjectRecord* object);                 // [146]
// Makes the result column (1-based) current: 0, 5169 no such column, 5179 cannot leave. [501]
std::uint16_t DBNAVIGATECELL(ScreenObjectRecord* object, std::int32_t column);
std::uint16_t DBGETMINTEXTHEIGHT(std::uint32_t font);  // [1297] pixels

}  // extern "C"
