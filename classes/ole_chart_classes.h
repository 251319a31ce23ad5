// The Ole and Chart classes: the OLE objects and charts of the DDE and OLE module, shown in the
// object's window. Each object keeps a small description (the OLE server class, topic, item,
// mode, type and clipboard format; the chart's source) and hands every change to the module.
#pragma once

#include <cstdint>

#include "classes/qrladt.h"

extern "C" {
std::uint16_t OLEADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// OLEMode 0 to 2 and OLEFormat 0, 2, 3 or 8 (else 5040); a changed text property reopens the
// object; a linked object's new format remakes the link (5040 when that fails).
std::uint16_t OLEADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #1500 OLEExecuteVerb: the module's answer's low byte.
std::int16_t OLEADTEDIT(std::uint32_t reference, std::int16_t verb);
// #1501 OLEInsertObject: 0 with the object embedded (item and topic emptied), else -1.
std::int16_t OLEADTINSERTOBJECT(std::uint32_t reference);
// #1502 OLECreateNewLink: 1 without a class name, 2 without a topic, 3 when the link failed,
// 0 with the object linked (an unset mode becomes 2).
std::int16_t OLEADTCREATENEWLINK(std::uint32_t reference);
// #1503 OLEUpdateObject: -1 unless the object is linked, else the module's answer.
std::int16_t OLEADTUPDATEOBJECT(std::uint32_t reference);

std::uint16_t CHTADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// ChartType reports 5040 when the module refuses the type.
std::uint16_t CHTADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #1550 to #1554: 0, or -1 when the module answers false; the usages answer the module's.
std::int16_t CHTADTDRAWCHART(std::uint32_t reference);
std::int16_t CHTADTSETCOLUSAGE(std::uint32_t reference, std::int16_t column, std::int16_t usage);
std::int16_t CHTADTGETCOLUSAGE(std::uint32_t reference, std::int16_t column);
std::int16_t CHTADTEDITCHART(std::uint32_t reference);
std::int16_t CHTADTPRINTCHART(std::uint32_t reference);
}
