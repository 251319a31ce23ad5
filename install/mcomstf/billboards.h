// Billboards: dialogs of other libraries shown in turn while the copy progresses, each for
// its amount of progress.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "install/mcomstf/node_list.h"
#include "platform/kernel/module_loader.h"

namespace merok::mcomstf {

inline constexpr std::size_t kMaxBillboardBitmaps = 5, kMaxBillboardTexts = 10;

struct BillboardEntry {
    std::string library;    // empty: nothing to show
    std::string procedure;  // the dialog procedure, by name
    std::uint32_t amount = 0;
    std::uint16_t template_id = 0;
    merok::kernel::HMODULE module = 0;  // while loaded
    void* dialog_procedure = nullptr;
    std::vector<std::uint16_t> bitmaps;  // at most kMaxBillboardBitmaps
    std::vector<std::string> texts;      // at most kMaxBillboardTexts; handed over when shown
};

// Where a billboard dialog appears. Until the window system makes dialogs from a library's
// templates, the default shows the billboard's texts in a message box.
class BillboardDisplay {
public:
    virtual ~BillboardDisplay() = default;
    // Makes the dialog of the entry's template and procedure, owned by the frame window;
    // false when it cannot be made.
    virtual bool Create(const BillboardEntry& entry, const std::vector<std::string>& texts,
                        std::uint16_t owner) = 0;
    // Shows the made dialog without activating it.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
};

struct BillboardList {
    NodeList<BillboardEntry> entries;
    NodeList<BillboardEntry>::Node current{};
    bool has_current = false;
    std::uint32_t threshold = 0;
    bool shown = false;      // a dialog exists
    bool first_show = true;  // the current billboard is the first of its list, not yet shown
};

// The display in use (the message-box one unless replaced); not owned.
BillboardDisplay& Billboards();
void SetBillboardDisplay(BillboardDisplay* display);

// Closes the shown billboard: its dialog and its library.
void CloseBillboard(BillboardList& list);

}  // namespace merok::mcomstf
