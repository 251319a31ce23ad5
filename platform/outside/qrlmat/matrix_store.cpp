/*
 * Keeps a column of typed cells as a type and a slot per row, plus one byte arena that the text
 * slots point into by offset and length. A write first empties the cell through Forget, which
 * clears its text and counts the bytes as dead; SetText then appends the new text at the arena's
 * end. The arena's size is thus the live texts plus dead_, until Compact packs the live texts into
 * a new block. Rotate and SwapCells move types and slots only, so the arena stays untouched.
 */
#include "platform/outside/qrlmat/matrix_store.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <limits>

namespace merok::qrlmat {
namespace {

constexpr std::uint8_t kEmpty = 1;

bool IsTextType(std::uint8_t type) {
    return type == 2 || type == 8 || type == 9;
}

// Arena bytes of cleared texts beyond which a column rebuilds its arena, once they also
// outweigh the live texts.
constexpr std::size_t kCompactAfter = 1u << 20;

// Clears bytes that may have held a credential before the memory is given back.
void Wipe(std::vector<char>& bytes) {
    if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
}

// Grows the arena to hold at least need bytes; the old block is cleared before it goes.
void GrowArena(std::vector<char>& arena, std::size_t need) {
    if (need <= arena.capacity()) return;
    // A vector left to grow by itself would free its old block uncleared, so growth goes through a
    // second vector. Capacity 100 and need 120 reserve max(120, 214) = 214 bytes.
    std::vector<char> grown;
    grown.reserve(std::max(need, arena.capacity() + arena.capacity() / 2 + 64));
    grown.assign(arena.begin(), arena.end());
    Wipe(arena);
    arena.swap(grown);
}

}  // namespace

bool Column::IsText(std::size_t row) const {
    return IsTextType(types_[row]);
}

// The view points into the arena, so it holds only until the arena is grown, compacted or cleared.
// A cell of another type gives an empty view.
std::string_view Column::Text(std::size_t row) const {
    if (!IsText(row)) return {};
    const auto& t = slots_[row].text;
    return {arena_.data() + t.offset, t.length};
}

bool Column::AnyValue() const {
    return std::any_of(types_.begin(), types_.end(), [](std::uint8_t t) { return t != kEmpty; });
}

void Column::Reserve(std::size_t rows) {
    types_.reserve(rows);
    slots_.reserve(rows);
}

void Column::InsertEmpty(std::size_t at, std::size_t count) {
    types_.insert(types_.begin() + static_cast<std::ptrdiff_t>(at), count, kEmpty);
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), count, CellSlot{});
}

void Column::Erase(std::size_t at, std::size_t count) {
    // Forget reads the offsets, so it has to run before the slots are removed.
    for (std::size_t r = at; r < at + count; ++r) Forget(r);
    auto first = static_cast<std::ptrdiff_t>(at), last = static_cast<std::ptrdiff_t>(at + count);
    types_.erase(types_.begin() + first, types_.begin() + last);
    slots_.erase(slots_.begin() + first, slots_.begin() + last);
    MaybeCompact();
}

void Column::EraseMarked(const std::vector<std::uint8_t>& marks) {
    std::size_t kept = 0;
    for (std::size_t r = 0; r < types_.size(); ++r) {
        if (marks[r]) {
            Forget(r);
            continue;
        }
        types_[kept] = types_[r];
        slots_[kept] = slots_[r];
        ++kept;
    }
    // The tail is cut without Forget: its slots were either copied down, where they still own
    // their texts, or already forgotten.
    types_.resize(kept);
    slots_.resize(kept);
    MaybeCompact();
}

void Column::Clear() {
    Wipe(arena_);
    types_.clear();
    slots_.clear();
    arena_.clear();
    dead_ = 0;
}

void Column::Compact() {
    types_.shrink_to_fit();
    slots_.shrink_to_fit();
    if (!dead_ && arena_.size() == arena_.capacity()) return;
    std::vector<char> packed;
    // Exactly the live bytes, so the inserts below do not reallocate and leave no uncleared copy
    // behind.
    packed.reserve(arena_.size() - dead_);
    for (std::size_t r = 0; r < types_.size(); ++r) {
        if (!IsText(r)) continue;
        auto& t = slots_[r].text;
        std::uint32_t offset = static_cast<std::uint32_t>(packed.size());
        packed.insert(packed.end(), arena_.begin() + t.offset,
                      arena_.begin() + t.offset + t.length);
        t.offset = offset;
    }
    Wipe(arena_);
    arena_.swap(packed);
    dead_ = 0;
}

// Leaves compacting to its callers: during EraseMarked a slot moved down exists twice, and
// compacting then would pack its text twice.
void Column::Forget(std::size_t row) {
    if (IsText(row)) {
        auto& t = slots_[row].text;
        if (t.length) explicit_bzero(arena_.data() + t.offset, t.length);
        dead_ += t.length;
    }
    types_[row] = kEmpty;
    slots_[row] = CellSlot{};
}

void Column::MaybeCompact() {
    // An arena of 3 MiB with 1.2 MiB dead stays as it is; with 1.6 MiB dead both limits are passed
    // and it is rebuilt.
    if (dead_ > kCompactAfter && dead_ > arena_.size() / 2) Compact();
}

void Column::SetEmpty(std::size_t row) {
    Forget(row);
    MaybeCompact();
}

void Column::SetNumber(std::size_t row, std::uint8_t type, CellSlot slot) {
    Forget(row);
    MaybeCompact();
    types_[row] = type;
    slots_[row] = slot;
}

bool Column::SetText(std::size_t row, std::uint8_t type, std::string_view text) {
    Forget(row);
    // Comes before need is worked out, because compacting shrinks the arena.
    MaybeCompact();
    std::size_t need = arena_.size() + text.size();
    // Slots hold 32-bit offsets, and dead bytes still in the arena count towards the limit. On
    // false the cell is left empty, its old value being gone already.
    if (need > std::numeric_limits<std::uint32_t>::max()) return false;
    try {
        GrowArena(arena_, need);
    } catch (const std::bad_alloc&) {
        return false;
    }
    CellSlot slot{};
    slot.text.offset = static_cast<std::uint32_t>(arena_.size());
    slot.text.length = static_cast<std::uint32_t>(text.size());
    arena_.insert(arena_.end(), text.begin(), text.end());
    types_[row] = type;
    slots_[row] = slot;
    return true;
}

CellValue Column::Take(std::size_t row) const {
    CellValue v;
    v.type = types_[row];
    // For a text this slot still names a place in the source arena; Put ignores it and stores
    // v.text afresh.
    v.slot = slots_[row];
    if (IsText(row)) {
        std::string_view t = Text(row);
        v.text.assign(t.begin(), t.end());
    }
    return v;
}

bool Column::Put(std::size_t row, const CellValue& value) {
    if (IsTextType(value.type))
        return SetText(row, value.type, std::string_view(value.text.data(), value.text.size()));
    if (value.type == kEmpty)
        SetEmpty(row);
    else
        SetNumber(row, value.type, value.slot);
    return true;
}

// With rows A B C D, from 0 to 2 gives B C A D, and from 3 to 0 gives D A B C.
void Column::Rotate(std::size_t from, std::size_t to) {
    auto f = static_cast<std::ptrdiff_t>(from), t = static_cast<std::ptrdiff_t>(to);
    if (from < to) {
        std::rotate(types_.begin() + f, types_.begin() + f + 1, types_.begin() + t + 1);
        std::rotate(slots_.begin() + f, slots_.begin() + f + 1, slots_.begin() + t + 1);
    } else if (from > to) {
        std::rotate(types_.begin() + t, types_.begin() + f, types_.begin() + f + 1);
        std::rotate(slots_.begin() + t, slots_.begin() + f, slots_.begin() + f + 1);
    }
}

void Column::SwapCells(std::size_t a, std::size_t b) {
    std::swap(types_[a], types_[b]);
    std::swap(slots_[a], slots_[b]);
}

}  // namespace merok::qrlmat
