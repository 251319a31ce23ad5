// What the data class's query-definition methods share (source tables and joins, query columns
// and formulas, criteria and contents, regions): discarding a stale result, marking a design
// screen changed, texts handed back to a script's string variables, and the methods' common
// shape (a live data object, else the design-time member, else the failure answer).
#pragma once

#include <cstdint>
#include <string>

#include "classes/data_class.h"
#include "zsi_native.h"

namespace merok::adt {

// A change to the query definition makes a result loaded before it stale: when the result
// description has a cell matrix, its pending change is dropped and the result emptied and
// rebuilt with every query column.
void DiscardResult(const DataTarget& t);
// Sets the modified flag of the object's screen while it is designed.
void MarkDesignChanged(const DataTarget& t);
// The heap of the object's screen (0 without a screen).
HeapHandle ScreenHeap(const DataTarget& t);
// Hands text (null: empty) to the script's string variable behind the descriptor; slot keeps
// apart the texts of one call (0 to 3), which the interpreter copies after the call returns.
void AssignOut(ZSISTRINGDESC* variable, int slot, const char* text);

// Runs live on the data object of the reference; a class reference goes to through() (the
// design-time member), an empty one answers failure.
template <typename Result, typename Live, typename Through>
Result WithData(std::uint32_t reference, Result failure, Live live, Through through) {
    try {
        DataTarget t;
        switch (HoldData(reference, t)) {
            case DataHeld::kLive:
                return live(t);
            case DataHeld::kClass:
                return through(*t.cell);
            case DataHeld::kEmpty:
                break;
        }
    } catch (...) {
    }
    return failure;
}

}  // namespace merok::adt

// The query-definition methods. Each takes the reference's key first; on a class reference it
// answers what its design-time member answers.
extern "C" {
// Source tables (#2100 SourceTableNew: the new count; #2101 clear, #2102 get, #2136 set, #2138
// destroy: 0) and joins (#2103 JoinNew: the new count; #2104 clear, #2105 get, #2137 set, #2139
// destroy: 0); -1 refused: a missing table or join name, an index outside the list, an operator
// outside 0 to 7, no memory, and (tables and JoinNew) unsubmitted changes in the result row.
// Null alias and owner texts are empty.
std::int16_t DBADDTABLENAME(std::uint32_t reference, const char* table, const char* alias,
                            const char* owner);
std::int16_t DBCLEARTABLENAMELIST(std::uint32_t reference);
std::int16_t DBGETTBLNAME(std::uint32_t reference, std::int16_t index, void* table, void* alias,
                          void* owner);
std::int16_t DBSETTBLNAME(std::uint32_t reference, std::int16_t index, const char* table,
                          const char* alias, const char* owner);
std::int16_t DBDESTROYTABLENAME(std::uint32_t reference, std::int16_t index);
std::int16_t DBADDJOIN(std::uint32_t reference, const char* left_table, const char* left_column,
                       std::int16_t op, const char* right_table, const char* right_column);
std::int16_t DBCLEARJOIN(std::uint32_t reference);
std::int16_t DBGETJOIN(std::uint32_t reference, std::int16_t index, void* left_table,
                       void* left_column, std::int16_t* op, void* right_table, void* right_column);
std::int16_t DBSETJOIN(std::uint32_t reference, std::int16_t index, const char* left_table,
                       const char* left_column, std::int16_t op, const char* right_table,
                       const char* right_column);
std::int16_t DBDESTROYJOIN(std::uint32_t reference, std::int16_t index);
}
