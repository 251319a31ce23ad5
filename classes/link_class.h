// The Link class: a reference holds a link of the link module (by its key), made by New
// between two named objects of the screen being designed; findLink walks an object's links.
#pragma once

#include <cstdint>

#include "classes/qrladt.h"

namespace merok::adt {
// The link module's code for a New cause or behaviour kind (0 to 5; any other kind 0).
std::uint16_t LinkCauseCode(std::int16_t kind);
}  // namespace merok::adt

extern "C" {
// #212 The control procedure: as every class's, except that New (code 41) makes the link from
// its six arguments; a link that cannot be made leaves the reference empty.
std::uint16_t LINKADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                             std::uintptr_t block);
// Makes the cell's link: -1 without a design screen, for a missing object, the screen itself,
// a link, one object at both ends, or a cause kind of 2 or 5.
std::int16_t LINKADTCREATE(std::uint32_t reference, const char* from_name, const char* to_name,
                           std::int16_t from_column, std::int16_t to_column, std::int16_t cause,
                           std::int16_t behaviour);
std::uint16_t LINKADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// Cause names an event of the from object's table; the columns and classes are read-only
// (5040); a new name must be free among the screen's links (5060).
std::uint16_t LINKADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #801 SetBehavior: the behaviour's name kept on the link; always 0.
std::int16_t LINKADTSETBEHAVIOR(std::uint32_t reference, const char* behaviour);
// findLink: side -5 the links the object is the from end of, -6 (or any other side but for a
// data object) the to end; mode -1 the first, -4 the one after the named link (the first for
// an empty name); -2 and -3 none; other modes report 5062. The empty text for no link, also
// when no link of the screen has the name.
const char* LINKADTFIND(std::uint32_t reference, const char* name, std::int16_t side,
                        std::int16_t mode);
// #331 findLink of every object class: LINKADTFIND.
const char* OBJADTFINDLINK(std::uint32_t reference, const char* name, std::int16_t side,
                           std::int16_t mode);
}
