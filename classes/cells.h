// The cells behind script object references. A cell is kept in the library's registry under a
// 32-bit id, the key the interpreter holds; a script never holds an address. A cell is empty
// (its class only), a class reference (the class with kClassReferenceBit: calls reach the
// designer's objects of the class) or bound to a live screen object. The object's
// referencing-cell list holds every cell that took a reference; deleting the object resets
// them (the drawing module's release), after which the cell is an empty reference again.
#pragma once

#include <cstdint>

#include "classes/class_table.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "zsi_adt.h"

namespace merok::adt {

struct AdtCell {
    ObjectCell base;               // object (live or null), owner screen, class id, references
    std::uint32_t id = 0;          // the key the script holds
    std::uint32_t object_key = 0;  // the screen module's key of base.object
    std::uint16_t class_word = 0;  // type code, with kClassReferenceBit for a class reference
    std::uint8_t type = 0;         // the class's type code (0 the Object class)
    std::uint8_t pending = 0;      // how the designer applies the next call (design_time.h)
    std::uint32_t session = 0;     // the session of the reference that holds the cell
    bool temporary = false;        // made by the design-time family for one call
    std::uint32_t matrix = 0;      // a Matrix reference's matrix (the matrix module's handle)
    std::uint32_t link = 0;        // a Link reference's link (the link module's key)
};

// The cell of a key; null for an unknown key.
AdtCell* FindCell(std::uint32_t id);
// A new cell in the registry (empty reference of the class); null without memory.
AdtCell* NewCell(std::uint32_t class_id);
// Removes the cell from its object's list and from the registry.
void FreeCell(AdtCell* cell);
std::size_t LiveCellCount();

// The cell's object when it is still live (its screen module key still names it), else null;
// a stale object is dropped from the cell.
ScreenObjectRecord* LiveObject(AdtCell& cell);
// True when the cell holds a class word with kClassReferenceBit and no object.
bool IsClassReference(const AdtCell& cell);
// The cell's owner screen, or when that is no longer open the screen of the current script
// context.
ScreenRecord* ValidOwner(AdtCell& cell);
// Binds the cell to the object when its class admits it (5033 raised otherwise); false then.
bool SetCellObject(AdtCell& cell, ScreenObjectRecord* object);

inline constexpr std::uint16_t kMatrixControlOrdinal = 213;
inline constexpr std::uint16_t kScrollBarControlOrdinal = 207;
inline constexpr std::uint16_t kControlAssign = 44;

// The control protocol, shared by every class's control procedure.
std::uint16_t Control(std::uint16_t class_ordinal, ZSISESSION session, std::uint16_t code,
                      std::uintptr_t context, std::uintptr_t block);
// Deletes one object placed on a screen (destroy: design-time objects too on a screen in
// design mode); the cells that refer to it are reset.
void DestroyObject(ScreenObjectRecord* object, bool destroy);
// Destroy through a class reference: applied by the design-time family to each of the
// designer's objects of the reference's class.
std::int16_t ObjectCellDestroySelected(std::uint32_t reference, std::int32_t class_id);

// The bind messages (formatted within 256 bytes).
inline constexpr const char* kBindNotFound = "Bind: Can't find object.  Bind string: %s";
inline constexpr const char* kBindMismatch = "Bind: Type mismatch.  Bind string: %s";
inline constexpr const char* kBindNotFoundShort = "Bind: Can't find object.  ";

// Run-time errors.
enum : std::uint16_t {
    kErrNoObject = 5030,
    kErrTypeMismatch = 5033,
    kErrNotFound = 5034,
    kErrNoProperty = 5044,
    kErrBadDirection = 5062,
    kErrDesignObject = 5080,
    kErrCannotDestroy = 5081,
};

}  // namespace merok::adt
