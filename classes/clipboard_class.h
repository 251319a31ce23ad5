// The ClipboardObject class and the common methods ClipboardCopy and ClipboardPaste, over the
// host services' clipboard. Every ClipboardObject reference is bound to the one clipboard
// object of the process; New refuses to make another (5035).
#pragma once

#include <cstdint>

#include "classes/qrladt.h"

extern "C" {
// #219 The control procedure: New refused, bind by any name gives the clipboard object.
std::uint16_t CLPADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                            std::uintptr_t block);
// Text (id 3): the clipboard's text, the empty text when it has none; set: the clipboard
// emptied and given the text.
std::uint16_t CLPADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t CLPADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #1600 Empty: 0, -1 when the clipboard could not be emptied. #1601 FormatAvailable: -1 when
// the clipboard offers the format (the host's codes, kCbText ... kCbPrivateThenBest), else 0.
std::int16_t QLCLP_EMPTY(std::uint32_t reference);
std::int16_t QLCLP_FORMATAVAILABLE(std::uint32_t reference, std::int16_t format);
// #321 ClipboardCopy: the object in the format; in the designer with two or more objects
// selected, only the private format, which copies the whole selection. #322 ClipboardPaste:
// the clipboard's data in the format into the object. 0, or -1 (a link, a format not offered,
// a refused copy or paste).
std::int16_t QLCLP_COPY(std::uint32_t reference, std::int16_t format);
std::int16_t QLCLP_PASTE(std::uint32_t reference, std::int16_t format);
}
