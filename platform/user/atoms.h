// Atom tables: the global one and one local table per task. A string atom is 0xC000 or above,
// counted per add and found case-blind; an integer atom (MAKEINTATOM, or a name "#123") is the
// number itself, 1 to 0xBFFF, and is never stored.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

inline constexpr ATOM kMaxIntAtom = 0xBFFF;

ATOM GlobalAddAtom(const char* name);
ATOM GlobalFindAtom(const char* name);
// Answers 0 when the atom is gone (or was an integer atom), else the atom.
ATOM GlobalDeleteAtom(ATOM atom);
// Copies at most size - 1 bytes and a NUL ("#123" for an integer atom); answers the bytes.
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size);

ATOM AddAtom(const char* name);
ATOM FindAtom(const char* name);
ATOM DeleteAtom(ATOM atom);
UINT GetAtomName(ATOM atom, char* buffer, int size);

}  // namespace merok::user
