// X keys as the window system's keys: the virtual key of a keysym, whether the key is one of
// the extended keys, and the CP1252 character of a code point.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

namespace merok::presenter {

// The virtual key of a keysym (0: none). Letters, digits and the US punctuation give the keys
// that type them unshifted; keypad keysyms give the keypad or the editing keys, as Num Lock
// chose them.
user::UINT VirtualKeyOfKeysym(std::uint32_t keysym);
// Whether the keysym's key is one the extended-key flag marks (the editing and arrow keys
// beside the keypad, the right Control and Alt, the keypad's Enter and divide).
bool IsExtendedKeysym(std::uint32_t keysym);
// Whether the keysym is one of the keypad's (its virtual key follows Num Lock).
bool IsKeypadKeysym(std::uint32_t keysym);
// The CP1252 byte of a code point; -1 when CP1252 has none.
int AnsiOfCodePoint(char32_t c);

}  // namespace merok::presenter
