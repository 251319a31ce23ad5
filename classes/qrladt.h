// QRLADT, the object classes library: every object of a screen (controls, drawing objects,
// links, matrices, data objects, the clipboard) as a MerokScript class. The language module
// loads it by name and asks it to register its classes (ADTREGISTER); the interpreter reaches
// the control procedures and the method exports by ordinal (adt_module.cpp holds the table).
//
// A script's object reference is the interpreter's ZSIOBJECTCONTEXT; its key is the id of the
// library's cell for it (cells.h), never an address. Method exports take that key first.
#pragma once

#include <cstdint>

#include "platform/outside/qrllang/qrllang.h"
#include "zsi_adt.h"

extern "C" {

struct ScreenObjectRecord;
struct ScreenRecord;

// A property row as ADTLOOKUP copies it (the class table's AdtPropertyEntry).
struct AdtPropertyRow {
    const char* name;
    std::uint16_t type;
    std::uint16_t reserved;
    std::uint16_t id;
};

// The value of a property get or set: an integer, or a text (set: text and length; get: the
// text the operation answers, valid until the next get).
struct PropertyValue {
    std::int32_t integer;
    const char* text;
    std::uint16_t length;
};

// #100 Registers the next class, or with all set every remaining class.
void ADTREGISTER(LangAdtRegistration* record, std::uint8_t all);
// #101 Writes the object's name into name (size bytes) and, when class_name is given, the
// class name registered for its type ("Object" for none); answers the name's length.
std::int32_t ADTNAME(ScreenObjectRecord* object, char* name, std::uint16_t size, char* class_name,
                     std::uint16_t class_size);
// #1300 The prefix of the first class of the type; the empty text for none.
const char* QLADTPREFIXFORTYPE(std::uint8_t type);
// #1800, #82 Do nothing.
std::uint16_t ADTDUMPTABLES();
void ANYOBJADTSCREENOBJECT(std::uint16_t, std::uint16_t);
// #1301 Splits a bind string at its first "!" (else its first "\"): true with a separator.
// Parts of 256 characters or more are left empty. Both outputs must hold 256 bytes.
std::uint8_t QLNAMEEXTRACT(const char* bind, char* screen_name, char* object_name);
// #165 The property of the type's class by name (case-blind: the class's own rows, then the
// common ones); false when the type has no property table or no such property.
std::uint8_t ADTLOOKUP(std::uint8_t type, const char* name, AdtPropertyRow* out);

// #200 to #223 (not #214): the control procedures, one per class (#201 any class, #204
// buttons), with the interpreter's protocol (zsi_adt.h).
std::uint16_t OBJADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                            std::uintptr_t block);
// #213 The Matrix class's: New makes an empty matrix, a released reference destroys it, bind and
// the properties do nothing, assign is refused (MATRIXOBJCOPY).
std::uint16_t MATRIXADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                               std::uintptr_t block);
// #115 Code 41 makes a cell for the reference, code 42 destroys the cell's object.
std::uint16_t OBJADTCREATE(std::uint16_t code, ZSIOBJECTCONTEXT* reference, std::uint32_t class_id);
// #118 The destination's cell takes the source's live object.
void OBJADTASSIGN(ZSIOBJECTCONTEXT* destination, const ZSIOBJECTCONTEXT* source);

// #114 Code 41 makes the slot's cell an empty matrix, code 42 destroys the matrix it holds and
// clears the slot; other codes answer 0.
std::uint16_t MATRIXOBJCREATE(std::uint16_t code, ZSIOBJECTCONTEXT* reference, std::uint32_t);
// #119 A Matrix is never copied: the box "Matrix copying is not allowed" and its answer.
std::uint16_t MATRIXOBJCOPY(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t);

// #116, #117 The common property get and set.
std::uint16_t OBJADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t OBJADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #166 Sets the property of the row from its text; #171 reads it as text into out (size
// bytes). False when the row's type or the object's class has no operation.
std::uint8_t CONVERTANDSETPROPERTYDATA(std::uint32_t reference, const char* text,
                                       const AdtPropertyRow* row);
std::uint8_t GETANDCONVERTPROPERTYDATA(std::uint32_t reference, char* out, std::uint16_t size,
                                       const AdtPropertyRow* row);
// #375 FindProperty: the name of the first (-1), last (-2), next (-4) or previous (-3)
// property of the object; #364 the next. The empty text at either end and after an error.
const char* OBJADTFINDPROPERTY(std::uint32_t reference, const char* name, std::int16_t direction);
const char* OBJADTNEXTPROPERTY(std::uint32_t reference, const char* name);

// #83, #94, #95 A property read or write through a class reference, applied in the designer.
void AUTHORGETSET(std::uint16_t (*operation)(std::uint32_t, std::uint16_t, PropertyValue*),
                  std::uint16_t read, std::uint32_t reference, std::uint16_t id,
                  PropertyValue* value);
void AUTHORSET(std::uint16_t (*operation)(std::uint32_t, std::uint16_t, PropertyValue*),
               std::uint32_t reference, std::uint16_t id, PropertyValue* value);
void AUTHORGET(std::uint16_t (*operation)(std::uint32_t, std::uint16_t, PropertyValue*),
               std::uint32_t reference, std::uint16_t id, PropertyValue* value);
}
