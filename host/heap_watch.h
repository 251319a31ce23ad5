// Inside the host services: who keeps records in a heap hears just before the heap goes, so
// that no stale record is read afterwards (heap handles are reused).
#pragma once

#include "qrlhost/heap.h"

namespace merok::host {

using HeapGone = void (*)(HeapHandle heap);
void watch_heaps(HeapGone callback);

}  // namespace merok::host
