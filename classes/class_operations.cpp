// The shared scaffolding of the classes' property operations and methods (class_operations.h).
#include "classes/class_operations.h"

#include <array>

#include "classes/design_time.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::adt {
namespace {

constexpr std::uint16_t kIdName0 = 0, kIdObjectName = 99;

// The table is built on first call, so registrars in other source files can use it during static
// initialisation, whatever their order.
std::array<PropertyOperations, kTypeCount>& Registered() {
    static std::array<PropertyOperations, kTypeCount> table{};
    return table;
}

// The cell's object, or null after the class-reference or empty-reference handling.
ScreenObjectRecord* Prologue(std::uint32_t reference, bool read, PropertyOperation self,
                             std::uint16_t id, PropertyValue* value) {
    AdtCell* cell = FindCell(reference);
    if (!cell || !value) return nullptr;
    // A cell with a link is answered by the Link class alone, before any screen object is looked
    // for.
    if (PassedToLinkClass(*cell, read, self, id, value)) return nullptr;
    if (ScreenObjectRecord* o = LiveObject(*cell)) return o;
    // Setting either name id without a live object is ignored silently. Reading one goes on to the
    // handling below.
    if (!read && (id == kIdName0 || id == kIdObjectName)) return nullptr;
    if (IsClassReference(*cell))
        AUTHORGETSET(self, read ? 1 : 0, reference, id, value);
    else
        RaiseEmptyReference(*cell);
    return nullptr;
}

}  // namespace

// Types outside the table are skipped; registering a type again replaces its pair.
PropertyOperationsRegistrar::PropertyOperationsRegistrar(std::initializer_list<std::uint16_t> types,
                                                         PropertyOperation get,
                                                         PropertyOperation set) {
    for (std::uint16_t type : types)
        if (type < kTypeCount) Registered()[type] = PropertyOperations{get, set};
}

PropertyOperations OperationsForType(std::uint16_t type) {
    if (type == 0 || type >= kTypeCount) return {};
    const PropertyOperations& own = Registered()[type];
    // The getter alone marks a registered type, so a pair with a null setter is returned as it is.
    // Unregistered types get the common operations, the Clipboard without a setter.
    if (own.get) return own;
    return {&OBJADTGET, type == kObjectClipboard ? nullptr : &OBJADTSET};
}

bool PassedToLinkClass(const AdtCell& cell, bool read, PropertyOperation self, std::uint16_t id,
                       PropertyValue* value) {
    if (!cell.link) return false;
    const PropertyOperations link = OperationsForType(kObjectLink);
    const PropertyOperation operation = read ? link.get : link.set;
    // The comparison with self keeps the Link class's own operation from calling itself without
    // end. The result is true even when nothing was called.
    if (operation && operation != self) operation(cell.id, id, value);
    return true;
}

ScreenObjectRecord* GetTarget(std::uint32_t reference, PropertyOperation self, std::uint16_t id,
                              PropertyValue* value) {
    return Prologue(reference, true, self, id, value);
}

ScreenObjectRecord* SetTarget(std::uint32_t reference, PropertyOperation self, std::uint16_t id,
                              PropertyValue* value) {
    ScreenObjectRecord* o = Prologue(reference, false, self, id, value);
    // The mark is set before the value is checked, so a set that is refused later also leaves the
    // screen modified.
    if (o && o->screen && o->screen->mode == kScreenDesign) o->screen->modified = 1;
    return o;
}

std::uint16_t ReportSetError(ScreenObjectRecord* object, std::uint16_t id, std::uint16_t code) {
    return LangReportError(nullptr, object, 2, 0, 0, kLangFlagProperty, id, code, "", nullptr);
}

Held Hold(std::uint32_t reference, AdtCell*& cell, ScreenObjectRecord*& object) {
    object = nullptr;
    cell = FindCell(reference);
    if (!cell) return Held::kEmpty;
    // The assignment inside the condition is intended: the object is handed out and tested in one
    // step. For a class reference it stays null while the cell is set.
    if ((object = LiveObject(*cell))) return Held::kLive;
    if (IsClassReference(*cell)) return Held::kClass;
    RaiseEmptyReference(*cell);
    return Held::kEmpty;
}

const char* KeepText(std::string text) {
    // The text is kept once per thread, so the returned pointer holds only until the next call on
    // the same thread.
    thread_local std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

}  // namespace merok::adt
