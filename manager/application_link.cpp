/*
 * Builds the table of application calls and holds the one shared copy that callers use or replace.
 */
#include "manager/application_link.h"

#include "platform/outside/qrlappl/qrlappl.h"

namespace merok::manager {

ApplicationLink RealApplicationLink() {
    // The order must follow the struct's fields: several share one type, so the compiler would
    // accept a swap.
    return {qrlappl::OpenWithCommand, ApplFree, ApplFind, ApplCheckRun, ApplCheckDesign,
            ApplQueryClose, ApplCloseWindows, ApplMinimize};
}

ApplicationLink& Applications() {
    static ApplicationLink link = RealApplicationLink();
    return link;
}

}  // namespace merok::manager
