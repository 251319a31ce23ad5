// The data class's source tables and joins: the two lists of the data object's query
// definition, built, read, changed and emptied by scripts. Entries and their texts live in the
// heap of the object's screen, as the data object keeps them; every change discards a result
// loaded before it.
#include <cstring>
#include <initializer_list>

#include "classes/data_definition.h"
#include "classes/design_time.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/heap.h"

namespace merok::adt {
namespace {

// Keeps the source tables and joins of a data object's query as two lists of heap entries that
// scripts address by indexes from 1. An added entry is built completely and then appended; a
// removed one leaves the list and has its texts and block freed. A completed change ends in
// Changed, while the readers copy texts out and leave the loaded result alone. Changing the tables
// or adding a join is refused while the current result row has unsubmitted changes. The exported
// functions reach this code through WithData, with kRefused as the answer for a refusal.
constexpr std::int16_t kRefused = -1;
// The operators of the request builder: 0 none, 1 "=", 2 "<", 3 ">", 4 "<=", 5 ">=", 6 "<>",
// 7 "LIKE".
constexpr std::int16_t kLastOperator = 7;

// A zeroed block of the heap for an entry; null without memory.
template <class Entry>
Entry* NewEntry(HeapHandle heap) {
    // The block is raw memory with no constructor run, so an entry has to be a plain struct.
    // Zeroing it makes the text pointers null, and FreeTable or FreeJoin can then tell
    // UtilStringFree nothing but null for texts that were not made yet.
    void* block = nullptr;
    if (!heap || QLALLOC(heap, sizeof(Entry), &block) != 0 || !block) return nullptr;
    std::memset(block, 0, sizeof(Entry));
    return static_cast<Entry*>(block);
}

// A heap string holding text (null: empty); false without memory.
bool NewText(HeapHandle heap, char** variable, const char* text) {
    *variable = UtilStringNew(heap);
    // If the assignment fails, the new string stays in the variable, so the caller's cleanup of
    // the entry frees it too.
    return *variable && UtilStringAssign(variable, text ? text : "") == 0;
}

void FreeTexts(std::initializer_list<char**> texts) {
    for (char** s : texts) UtilStringFree(s);
}

// The texts go first because their pointers lie inside the block. A text field added to the entry
// must be added here as well, or it would leak.
void FreeTable(DataTableEntry* e) {
    FreeTexts({&e->table, &e->alias, &e->owner});
    QLFREE(e);
}
// The operator is a plain number inside the block, so the four texts are all there is to free
// besides the block.
void FreeJoin(DataJoinEntry* e) {
    FreeTexts({&e->first_table, &e->first_field, &e->second_table, &e->second_field});
    QLFREE(e);
}

// The entry at the 1-based index of the list; null outside it.
template <class Entry>
Entry* EntryAt(UtilList* list, std::int16_t index) {
    // Index 0 would pass the count test and turn into position 4294967295, hence the separate
    // lower bound. With 3 entries, 1 to 3 are accepted and become positions 0 to 2.
    if (index < 1 || std::uint32_t(index) > UtilListCount(list)) return nullptr;
    return static_cast<Entry*>(UtilListGetAt(list, std::uint32_t(index - 1)));
}

// After a change: the stale result discarded, the design screen marked.
void Changed(const DataTarget& t) {
    // Callers come here after the lists are altered; a refused call returns earlier, so the loaded
    // result survives it.
    DiscardResult(t);
    MarkDesignChanged(t);
}

std::int16_t AddTable(const DataTarget& t, const char* table, const char* alias,
                      const char* owner) {
    // The pending row belongs to the result that Changed discards, so its edits would be lost with
    // it.
    if (ResultRowPending(t.state)) return kRefused;
    const HeapHandle heap = ScreenHeap(t);
    auto* e = NewEntry<DataTableEntry>(heap);
    if (!e) return kRefused;
    // The entry is made whole before the list takes it.
    if (!NewText(heap, &e->table, table) || !NewText(heap, &e->alias, alias) ||
        !NewText(heap, &e->owner, owner) || UtilListAppend(t.state->tables, e) != 0) {
        // Appending is the last step of the condition, so on any failure the list does not hold
        // the entry and it is still this method's to free.
        FreeTable(e);
        return kRefused;
    }
    Changed(t);
    // The new count is also the index of the added table: the third one answers 3, which SetTable
    // and GetTable accept.
    return static_cast<std::int16_t>(UtilListCount(t.state->tables));
}

std::int16_t SetTable(const DataTarget& t, std::int16_t index, const char* table,
                      const char* alias, const char* owner) {
    if (ResultRowPending(t.state)) return kRefused;
    auto* e = EntryAt<DataTableEntry>(t.state->tables, index);
    if (!e) return kRefused;
    // A null text empties the field instead of keeping the old value, so a script that changes
    // just the alias has to pass table and owner again. The entry keeps its place and index.
    UtilStringAssign(&e->table, table ? table : "");
    UtilStringAssign(&e->alias, alias ? alias : "");
    UtilStringAssign(&e->owner, owner ? owner : "");
    Changed(t);
    return 0;
}

std::int16_t DestroyTable(const DataTarget& t, std::int16_t index) {
    if (ResultRowPending(t.state)) return kRefused;
    auto* e = EntryAt<DataTableEntry>(t.state->tables, index);
    if (!e) return kRefused;
    // Taken out of the list before it is freed, so the list does not point to freed memory. Later
    // tables move down: after removing 2 of 4, the former 3 is reached as 2.
    UtilListRemoveAt(t.state->tables, std::uint32_t(index - 1));
    FreeTable(e);
    Changed(t);
    return 0;
}

std::int16_t ClearTables(const DataTarget& t) {
    if (ResultRowPending(t.state)) return kRefused;
    // Removal shortens the list, so the next entry is always found at position 0; counting upwards
    // would skip every second one.
    while (UtilListCount(t.state->tables) > 0) {
        FreeTable(static_cast<DataTableEntry*>(UtilListGetAt(t.state->tables, 0)));
        UtilListRemoveAt(t.state->tables, 0);
    }
    // Runs for an empty list too, so clearing discards the loaded result even if there was no
    // table.
    Changed(t);
    return 0;
}

// Nothing is altered, so pending changes do not matter here. With an index outside the list the
// outputs are not touched.
std::int16_t GetTable(const DataTarget& t, std::int16_t index, ZSISTRINGDESC* table,
                      ZSISTRINGDESC* alias, ZSISTRINGDESC* owner) {
    auto* e = EntryAt<DataTableEntry>(t.state->tables, index);
    if (!e) return kRefused;
    AssignOut(table, 0, e->table);
    AssignOut(alias, 1, e->alias);
    AssignOut(owner, 2, e->owner);
    return 0;
}

bool ValidOperator(std::int16_t op) {
    // Tested on the signed value, before the cast to 16 unsigned bits would turn -1 into 65535. 0
    // to 7 pass, 8 is refused.
    return op >= 0 && op <= kLastOperator;
}

// The left side of the join is stored in the first table and field, the right side in the second.
// The answer is the index of the new join, as for AddTable.
std::int16_t AddJoin(const DataTarget& t, const char* left_table, const char* left_column,
                     std::int16_t op, const char* right_table, const char* right_column) {
    if (!ValidOperator(op) || ResultRowPending(t.state)) return kRefused;
    const HeapHandle heap = ScreenHeap(t);
    auto* e = NewEntry<DataJoinEntry>(heap);
    if (!e) return kRefused;
    e->op = static_cast<std::uint16_t>(op);
    if (!NewText(heap, &e->first_table, left_table) ||
        !NewText(heap, &e->first_field, left_column) ||
        !NewText(heap, &e->second_table, right_table) ||
        !NewText(heap, &e->second_field, right_column) || UtilListAppend(t.state->joins, e) != 0) {
        // A partly built join is in no list yet, so it is freed here with the texts it has so far.
        FreeJoin(e);
        return kRefused;
    }
    Changed(t);
    return static_cast<std::int16_t>(UtilListCount(t.state->joins));
}

std::int16_t SetJoin(const DataTarget& t, std::int16_t index, const char* left_table,
                     const char* left_column, std::int16_t op, const char* right_table,
                     const char* right_column) {
    auto* e = EntryAt<DataJoinEntry>(t.state->joins, index);
    // Both checks come before the first assignment, so a wrong operator such as 9 leaves the join
    // entirely as it was.
    if (!e || !ValidOperator(op)) return kRefused;
    UtilStringAssign(&e->first_table, left_table ? left_table : "");
    UtilStringAssign(&e->first_field, left_column ? left_column : "");
    UtilStringAssign(&e->second_table, right_table ? right_table : "");
    UtilStringAssign(&e->second_field, right_column ? right_column : "");
    e->op = static_cast<std::uint16_t>(op);
    Changed(t);
    return 0;
}

std::int16_t DestroyJoin(const DataTarget& t, std::int16_t index) {
    auto* e = EntryAt<DataJoinEntry>(t.state->joins, index);
    if (!e) return kRefused;
    // Later joins move down by one, so a script that removes several by index should go from the
    // highest to the lowest.
    UtilListRemoveAt(t.state->joins, std::uint32_t(index - 1));
    FreeJoin(e);
    Changed(t);
    return 0;
}

std::int16_t ClearJoins(const DataTarget& t) {
    while (UtilListCount(t.state->joins) > 0) {
        // The entry is read and freed while the list still has its position, and the position is
        // dropped right after; nothing may read the list between the two steps.
        FreeJoin(static_cast<DataJoinEntry*>(UtilListGetAt(t.state->joins, 0)));
        UtilListRemoveAt(t.state->joins, 0);
    }
    Changed(t);
    return 0;
}

std::int16_t GetJoin(const DataTarget& t, std::int16_t index, ZSISTRINGDESC* left_table,
                     ZSISTRINGDESC* left_column, std::int16_t* op, ZSISTRINGDESC* right_table,
                     ZSISTRINGDESC* right_column) {
    auto* e = EntryAt<DataJoinEntry>(t.state->joins, index);
    if (!e) return kRefused;
    AssignOut(left_table, 0, e->first_table);
    AssignOut(left_column, 1, e->first_field);
    // The operator is optional for the caller: a null pointer skips it and the texts are still
    // delivered.
    if (op) *op = static_cast<std::int16_t>(e->op);
    AssignOut(right_table, 2, e->second_table);
    AssignOut(right_column, 3, e->second_field);
    return 0;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::int16_t DBADDTABLENAME(std::uint32_t reference, const char* table, const char* alias,
                            const char* owner) {
    // The table name is required, and without it the data object is not even looked up. Alias and
    // owner may be null and are stored as empty texts.
    if (!table) return kRefused;
    return WithData<std::int16_t>(
        reference, kRefused, [&](const DataTarget& t) { return AddTable(t, table, alias, owner); },
        [&](AdtCell&) { return AUTHORI_SSS(&DBADDTABLENAME, reference, table, alias, owner); });
}

std::int16_t DBCLEARTABLENAMELIST(std::uint32_t reference) {
    // ClearTables takes nothing but the target, so it is passed as it is, without a lambda.
    return WithData<std::int16_t>(reference, kRefused, ClearTables,
                                  [&](AdtCell&) { return AUTHORI_V(&DBCLEARTABLENAMELIST, reference); });
}

std::int16_t DBGETTBLNAME(std::uint32_t reference, std::int16_t index, void* table, void* alias,
                          void* owner) {
    return WithData<std::int16_t>(
        reference, kRefused,
        [&](const DataTarget& t) {
            // The outputs arrive as untyped pointers and have to be string descriptors, since that
            // is what the casts make of them.
            return GetTable(t, index, static_cast<ZSISTRINGDESC*>(table),
                            static_cast<ZSISTRINGDESC*>(alias), static_cast<ZSISTRINGDESC*>(owner));
        },
        [&](AdtCell&) {
            return AUTHORI_IPSPSPS(&DBGETTBLNAME, reference, index, table, alias, owner);
        });
}

// Unlike when adding, a null table name is accepted here and becomes an empty text.
std::int16_t DBSETTBLNAME(std::uint32_t reference, std::int16_t index, const char* table,
                          const char* alias, const char* owner) {
    return WithData<std::int16_t>(
        reference, kRefused,
        [&](const DataTarget& t) { return SetTable(t, index, table, alias, owner); },
        [&](AdtCell&) {
            return AUTHORI_ISSS(&DBSETTBLNAME, reference, index, table, alias, owner);
        });
}

std::int16_t DBDESTROYTABLENAME(std::uint32_t reference, std::int16_t index) {
    return WithData<std::int16_t>(
        reference, kRefused, [&](const DataTarget& t) { return DestroyTable(t, index); },
        [&](AdtCell&) { return AUTHORI_I(&DBDESTROYTABLENAME, reference, index); });
}

std::int16_t DBADDJOIN(std::uint32_t reference, const char* left_table, const char* left_column,
                       std::int16_t op, const char* right_table, const char* right_column) {
    // All four texts must be given, though they may be empty; the operator is checked later, in
    // AddJoin.
    if (!left_table || !left_column || !right_table || !right_column) return kRefused;
    return WithData<std::int16_t>(
        reference, kRefused,
        [&](const DataTarget& t) {
            return AddJoin(t, left_table, left_column, op, right_table, right_column);
        },
        [&](AdtCell&) {
            return AUTHORI_SSISS(&DBADDJOIN, reference, left_table, left_column, op, right_table,
                                 right_column);
        });
}

std::int16_t DBCLEARJOIN(std::uint32_t reference) {
    return WithData<std::int16_t>(reference, kRefused, ClearJoins,
                                  [&](AdtCell&) { return AUTHORI_V(&DBCLEARJOIN, reference); });
}

// The four text outputs have to be string descriptors, while the operator is a plain 16-bit
// integer.
std::int16_t DBGETJOIN(std::uint32_t reference, std::int16_t index, void* left_table,
                       void* left_column, std::int16_t* op, void* right_table,
                       void* right_column) {
    return WithData<std::int16_t>(
        reference, kRefused,
        [&](const DataTarget& t) {
            return GetJoin(t, index, static_cast<ZSISTRINGDESC*>(left_table),
                           static_cast<ZSISTRINGDESC*>(left_column), op,
                           static_cast<ZSISTRINGDESC*>(right_table),
                           static_cast<ZSISTRINGDESC*>(right_column));
        },
        [&](AdtCell&) {
            return AUTHORI_IPSPSPIPSPS(&DBGETJOIN, reference, index, left_table, left_column, op,
                                       right_table, right_column);
        });
}

// Replaces the whole join, operator included; a null text is stored as empty, where DBADDJOIN
// would refuse it.
std::int16_t DBSETJOIN(std::uint32_t reference, std::int16_t index, const char* left_table,
                       const char* left_column, std::int16_t op, const char* right_table,
                       const char* right_column) {
    return WithData<std::int16_t>(
        reference, kRefused,
        [&](const DataTarget& t) {
            return SetJoin(t, index, left_table, left_column, op, right_table, right_column);
        },
        [&](AdtCell&) {
            return AUTHORI_ISSISS(&DBSETJOIN, reference, index, left_table, left_column, op,
                                  right_table, right_column);
        });
}

std::int16_t DBDESTROYJOIN(std::uint32_t reference, std::int16_t index) {
    return WithData<std::int16_t>(
        reference, kRefused, [&](const DataTarget& t) { return DestroyJoin(t, index); },
        [&](AdtCell&) { return AUTHORI_I(&DBDESTROYJOIN, reference, index); });
}

}  // extern "C"
