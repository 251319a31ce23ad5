/*
 * Keeps a queue of billboards and moves through it as the reported progress reaches a running
 * threshold. Adding an entry takes the pending bitmap and text lists out of the toolkit's symbols;
 * showing it puts them back under the same symbols before the display makes the dialog. One
 * billboard is open at a time, as each advance closes the last one first. The queue and its
 * position live in the library's shared state, while the drawing goes through a replaceable
 * display that falls back to a message box.
 */
#include "install/mcomstf/billboards.h"

#include <cstdlib>
#include <string>

#include "install/mcomstf/library.h"
#include "install/mcomstf/messages.h"
#include "mcomstf.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/user/message_box.h"

namespace merok::mcomstf {
namespace {

constexpr const char* kBitmapList = "IDC_BMP";
constexpr const char* kTextList = "NORMALFONT";
constexpr std::int16_t kBitmapItemSize = 20, kTextItemSize = 20;

// Stands in when no other display is set: joins the texts with line breaks into one box and
// ignores the bitmaps. The box is modal and gone once Show returns, which leaves Hide nothing to
// do.
class MessageBoxBillboard : public BillboardDisplay {
public:
    bool Create(const BillboardEntry&, const std::vector<std::string>& texts,
                std::uint16_t owner) override {
        text_.clear();
        for (const std::string& t : texts) text_ += (text_.empty() ? "" : "\n") + t;
        owner_ = owner;
        return true;
    }
    void Show() override {
        if (!text_.empty()) {
            std::string caption;
            LoadLibraryString(kStrCaption, caption);
            merok::user::MessageBox(owner_, text_.c_str(), caption.c_str(), merok::user::MB_OK);
        }
    }
    void Hide() override {}
    void Destroy() override { text_.clear(); }

private:
    std::string text_;
    std::uint16_t owner_ = 0;
};

// A static inside the function is built on first use, so DisplaySlot can take its address whenever
// it is first called.
BillboardDisplay& Fallback() {
    static MessageBoxBillboard display;
    return display;
}

// Returns the pointer by reference so that SetBillboardDisplay can assign through it.
BillboardDisplay*& DisplaySlot() {
    static BillboardDisplay* display = &Fallback();
    return display;
}

// A library the script names is a bare name: it loads from the set-up directory (beside the
// program) or is built in, never by a path or a search elsewhere.
bool BareName(const std::string& name) {
    return name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

// Reads at most max items of a toolkit list, each through a buffer of size bytes.
std::vector<std::string> ListItems(const char* symbol, std::size_t max, std::int16_t size) {
    std::vector<std::string> items;
    std::uint16_t count = merok::setup::USGETLISTLENGTH(symbol);
    // Toolkit lists count from 1. Items beyond max are left unread and do not cause a failure.
    for (std::uint16_t i = 1; i <= count && items.size() < max; ++i) {
        // The buffer starts as NULs, so an item left unwritten comes back as an empty string,
        // which the caller refuses for texts and bitmaps alike.
        std::string buf(static_cast<std::size_t>(size), '\0');
        merok::setup::CBGETLISTITEM(symbol, static_cast<std::int16_t>(i), buf.data(), size);
        buf.resize(buf.find('\0'));
        items.push_back(std::move(buf));
    }
    return items;
}

// Loads the entry's library and procedure and makes its dialog; false closes it again.
bool CreateBillboard(BillboardList& list, BillboardEntry& entry) {
    if (!BareName(entry.library)) return false;
    entry.module = merok::kernel::LoadLibrary(entry.library.c_str());
    // Handles below 33 are error codes here. The field is set back to 0 so that CloseBillboard
    // does not free one as if it were a module.
    if (entry.module < 33) {
        entry.module = 0;
        return false;
    }
    entry.dialog_procedure = merok::kernel::GetProcAddress(entry.module, entry.procedure.c_str());
    // The module stays loaded on this path and on a failed Create; FSHOWBILLBOARDDIALOG then calls
    // CloseBillboard, which frees it.
    if (!entry.dialog_procedure) return false;
    if (!entry.bitmaps.empty()) {
        // Dropping the symbol first keeps items of an earlier list from standing ahead of this
        // entry's own.
        merok::setup::FREMOVESYMBOL(kBitmapList);
        for (std::uint16_t b : entry.bitmaps)
            merok::setup::FADDLISTITEM(kBitmapList,
                                       FormatText("%u", {static_cast<std::uint32_t>(b)}).c_str());
    }
    // The texts are spent by the first creation, while the bitmap numbers stay with the entry.
    std::vector<std::string> texts = std::move(entry.texts);
    entry.texts.clear();
    if (!texts.empty()) {
        merok::setup::FREMOVESYMBOL(kTextList);
        for (const std::string& t : texts) merok::setup::FADDLISTITEM(kTextList, t.c_str());
    }
    if (!Billboards().Create(entry, texts, merok::setup::HWNDFRAME())) return false;
    // Set after Create has succeeded, so CloseBillboard calls Destroy just for a dialog that was
    // made.
    list.shown = true;
    return true;
}

}  // namespace

BillboardDisplay& Billboards() {
    return *DisplaySlot();
}

// Null brings the message box back. The display is not owned here and must outlive its use as the
// current one.
void SetBillboardDisplay(BillboardDisplay* display) {
    DisplaySlot() = display ? display : &Fallback();
}

// The dialog goes before its library is freed, because its procedure lies in that library. Cleared
// handles make a second call harmless.
void CloseBillboard(BillboardList& list) {
    if (list.shown) Billboards().Destroy();
    list.shown = false;
    for (auto& e : list.entries) {
        if (e->module) merok::kernel::FreeLibrary(e->module);
        e->module = 0;
        e->dialog_procedure = nullptr;
    }
}

}  // namespace merok::mcomstf

namespace mc = merok::mcomstf;

extern "C" {

int16_t FADDTOBILLBOARDLIST(const char* library, uint16_t template_id, const char* procedure,
                            uint32_t amount) {
    // Exceptions stop at this boundary, since the callers use a C interface; a failure becomes 0.
    try {
        auto entry = std::make_unique<mc::BillboardEntry>();
        entry->library = library ? library : "";
        entry->procedure = procedure ? procedure : "";
        entry->amount = amount;
        entry->template_id = template_id;
        if (merok::setup::USGETLISTLENGTH(mc::kBitmapList)) {
            for (const std::string& item :
                 mc::ListItems(mc::kBitmapList, mc::kMaxBillboardBitmaps, mc::kBitmapItemSize)) {
                auto number = static_cast<std::uint16_t>(std::strtoul(item.c_str(), nullptr, 10));
                // Text that is no number converts to 0 and refuses the entry. The symbol is then
                // still in place, as it is removed after the loop.
                if (!number) return 0;
                entry->bitmaps.push_back(number);
            }
            // Removed once taken, so the next entry added does not inherit these bitmaps.
            merok::setup::FREMOVESYMBOL(mc::kBitmapList);
        }
        if (merok::setup::USGETLISTLENGTH(mc::kTextList)) {
            for (std::string& item :
                 mc::ListItems(mc::kTextList, mc::kMaxBillboardTexts, mc::kTextItemSize)) {
                if (item.empty()) return 0;
                entry->texts.push_back(std::move(item));
            }
            merok::setup::FREMOVESYMBOL(mc::kTextList);
        }
        mc::BillboardList& list = mc::Lib().billboards;
        if (!list.entries.Append(std::move(entry))) return 0;
        // The list starts again from its first billboard, which the next show keeps.
        list.current = list.entries.begin();
        list.has_current = true;
        list.threshold = 0;
        list.first_show = true;
        return 1;
    } catch (...) {
        return 0;
    }
}

int16_t FCLEARBILLBOARDLIST(void) {
    mc::BillboardList& list = mc::Lib().billboards;
    // Must precede Clear: closing walks the entries to free their modules, and the handles are
    // lost with them.
    mc::CloseBillboard(list);
    list.entries.Clear();
    list.has_current = false;
    list.threshold = 0;
    list.first_show = true;
    return 1;
}

// Advances by at most one billboard a call, however far progress has jumped. With amounts 10 and
// 20, progress 0 shows the first and sets the threshold to 10; 9 changes nothing; 10 shows the
// second and sets 30; 30 closes it and ends the queue.
int16_t FSHOWBILLBOARDDIALOG(uint32_t progress) {
    mc::Library& lib = mc::Lib();
    mc::BillboardList& list = lib.billboards;
    if (!list.has_current || progress < list.threshold) return 1;
    mc::CloseBillboard(list);
    if (list.first_show) {
        list.first_show = false;
    } else if (++list.current == list.entries.end()) {
        list.has_current = false;
        return 1;
    }
    mc::BillboardEntry& entry = **list.current;
    // An entry without a library or template is a gap: the previous billboard is closed and
    // nothing replaces it. The threshold stays, so the next call with the same progress moves on.
    if (entry.library.empty() || entry.template_id == 0) return 1;
    try {
        if (!mc::CreateBillboard(list, entry)) {
            mc::CloseBillboard(list);
            return 0;
        }
    } catch (...) {
        mc::CloseBillboard(list);
        return 0;
    }
    list.threshold += entry.amount;
    // In silent mode the dialog is still created and the threshold still rises; it is just not
    // shown.
    if (!lib.silent) mc::Billboards().Show();
    return 1;
}

int16_t FHIDEBILLBOARDDIALOG(void) {
    // Hiding leaves the shown flag set, so a later CloseBillboard still destroys the dialog.
    if (mc::Lib().billboards.shown) mc::Billboards().Hide();
    return 1;
}

}  // extern "C"
