// References of any class (ANYADTCONTROL): the reference holds no cell, its key is a class
// word itself, and its properties reach the designer's object of that type on the screen
// being designed.
#pragma once

#include <cstdint>

#include "classes/qrladt.h"
#include "zsi_adt.h"

namespace merok::adt {

inline constexpr std::uint16_t kAnyControlOrdinal = 201;

// The control protocol of such references: 41 gives the key its class word (the class id
// with bit 0x1000 inverted) unless it holds one; 43 does the same; 47 and 48 read and write
// the property of the designer's object; every other code does nothing (16 for unknown ones).
std::uint16_t AnyClassControl(ZSISESSION session, std::uint16_t code, ZSIOBJECTCONTEXT& reference,
                              std::uintptr_t block);

}  // namespace merok::adt

extern "C" {
// #201 The control procedure of references of any class (AnyClassControl).
std::uint16_t ANYADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                            std::uintptr_t block);
// #110 Code 41: the reference receives the class word when it holds nothing yet; 0.
std::uint16_t ANYADTCREATE(std::uint16_t code, ZSIOBJECTCONTEXT* reference, std::uint32_t class_word);
// #111, #112 The property of the designer's object the class word chooses, through its class's
// get or set: for type 0 the last selected object of the designed screen's list, for another
// type the last of that type (a set: the last selected one of that type), for a Link the
// screen's current link. Nothing is read or written without a designed screen; 0.
std::uint16_t ANYADTGET(std::uint32_t class_word, std::uint16_t id, PropertyValue* value);
std::uint16_t ANYADTSET(std::uint32_t class_word, std::uint16_t id, PropertyValue* value);
// #113 Does nothing.
void ANYADTASSIGN(ZSIOBJECTCONTEXT*, const ZSIOBJECTCONTEXT*);
}
