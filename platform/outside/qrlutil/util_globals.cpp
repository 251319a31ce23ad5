// The product's shared settings record.
#include "platform/outside/qrlutil/qrlutil.h"

extern "C" ApplicationGlobals* UtilGetApplicationGlobals() {
    static ApplicationGlobals globals{};
    return &globals;
}
