// LIST containers: elements found by text tag through a hash tree, kept in order of
// creation in a ring, removed nodes kept on a free chain for reuse. FORALL walks the ring one
// step ahead so that the body may remove the current element.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "script/core/values/value_session.h"
#include "script/runtime/containers/array_block.h"

namespace merok::script {

// The tree is ordered by a 32-bit hash of the tag (`order`), not by its HashName: HashName
// gives few distinct values for tags that differ in a few characters (100,000 numbered tags
// share 486 of them), and a tree on it degrades into long runs of equal hashes.
struct ListNode {
    ListNode* parent = nullptr;
    ListNode* left = nullptr;   // smaller order
    ListNode* right = nullptr;  // equal or greater order
    ListNode* previous = nullptr;
    ListNode* next = nullptr;  // ring successor; on the free chain the next free node
    std::uint16_t hash = 0;    // HashName of the tag
    std::uint32_t order = 0;   // the hash that orders the tree
    StringHandle tag = 0;
    bool live = false;
    std::vector<std::uint8_t> element;
};

struct ListHeader {
    ListNode* root = nullptr;
    ListNode* first = nullptr;
    ListNode* free = nullptr;
    ElementClass elementClass = ElementPlain;
    ElementType recordType;
    std::uint16_t elementSize = 0;
    std::vector<std::unique_ptr<ListNode>> nodes;  // every node ever made, live or free
    std::size_t charged = 0;  // what the nodes took from the session's memory budget
};

inline constexpr int kListCreate = 1;
inline constexpr int kListMustExist = 2;

// Finds the element of tag (upper-cased first when the module compares case-blind). Mode
// kListCreate makes a missing one (appended to the ring); kListMustExist raises 120.
ListNode* FindListNode(ValueSession& s, ListHeader* header, std::string_view tag, int mode);
// Releases the node's tag and element contents; with unlink also takes it out of the tree and
// the ring and puts it on the free chain.
void RemoveListNode(ValueSession& s, ListHeader& header, ListNode* node, bool unlink);
// Removes every element; the header stays, empty, its nodes dead on the free chain.
void FreeList(ValueSession& s, ListHeader& header);

// The node FORALL visits after node: its ring successor, none when node is no longer live or
// the successor is the first node again.
ListNode* NextListNode(const ListHeader& header, const ListNode* node);

// FORALL over a list: current and the next node recorded one step ahead.
struct ListWalk {
    ListNode* current = nullptr;
    ListNode* next = nullptr;
    bool bound = false;
};
ListWalk StartListWalk(const ListHeader* header);
// Moves on; false when the walk has ended.
bool StepListWalk(const ListHeader& header, ListWalk& walk);

}  // namespace merok::script
