// Registered messages share the global atom table, so a name gives the same number everywhere.
#include "platform/user/registered_messages.h"

#include "platform/user/atoms.h"

namespace merok::user {

UINT RegisterWindowMessage(const char* name) {
    if (!name || !*name) return 0;
    ATOM atom = GlobalAddAtom(name);
    return atom >= 0xC000 ? atom : 0;
}

}  // namespace merok::user
