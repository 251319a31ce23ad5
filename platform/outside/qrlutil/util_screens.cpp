// The shared heap record, the design screen, list copies, rectangle tests, modal state, the
// help context and the container value I/O handed over by the host services.
#include "platform/outside/qrlutil/util_screens.h"

#include <cstdlib>

namespace {

UtilValueIo g_value_io{};
ScreenRecord* g_design_screen = nullptr;
std::int16_t g_modal_depth = 0;
std::uint32_t g_help_context = 0;

}  // namespace

extern "C" {

SharedHeapRecord* UtilGetSharedHeapRecord() {
    static SharedHeapRecord record{};
    return &record;
}

char* UtilStringNew(HeapHandle, const char* text) {
    char* s = nullptr;
    return UtilStringAssign(&s, text ? text : "") == 0 ? s : nullptr;
}

ScreenRecord* UtilGetDesignScreen() {
    return g_design_screen;
}
void UtilSetDesignScreen(ScreenRecord* screen) {
    g_design_screen = screen;
}

UtilList* UtilListCopy(const UtilList* source) {
    if (!source) return nullptr;
    UtilList* copy = source->heap ? UtilListNewInHeap(source->heap) : UtilListNew(0);
    if (!copy) return nullptr;
    for (const UtilListNode* n = source->first; n; n = n->next)
        if (UtilListAppend(copy, n->element) != 0) {
            UtilListDestroy(copy);
            return nullptr;
        }
    return copy;
}

std::uint8_t UtilRectWithin(const merok::kernel::RECT* inner, const merok::kernel::RECT* outer) {
    if (!inner || !outer) return 0;
    return inner->left >= outer->left && inner->top >= outer->top && inner->right <= outer->right &&
           inner->bottom <= outer->bottom;
}

void UtilEnterModal(HeapHandle) {
    ++g_modal_depth;
}
void UtilLeaveModal() {
    if (g_modal_depth > 0) --g_modal_depth;
}
std::int16_t UtilModalDepth() {
    return g_modal_depth;
}

std::uint32_t HelpSetContext(std::uint32_t context) {
    std::uint32_t previous = g_help_context;
    g_help_context = context;
    return previous;
}

void UtilSetValueIo(const UtilValueIo& io) {
    g_value_io = io;
}
std::int16_t UtilValueWrite(void* value, const void* source, std::uint16_t count) {
    return g_value_io.write ? g_value_io.write(value, source, count) : -1;
}
std::int16_t UtilValueRead(void* value, void* destination, std::uint16_t count) {
    return g_value_io.read ? g_value_io.read(value, destination, count) : -1;
}
}
