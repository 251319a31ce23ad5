// Parse nodes, their pool and the tree accessors the semantic actions and the code
// generator read the trees with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace merok::script {

struct ParseNode {
    std::uint32_t valueArea = 0;            // per kind
    std::int16_t kind = 0;                  // node kind, 0 to 167
    std::uint8_t dataType = 0;              // compiler data type of an expression
    std::uint16_t suffixOrLine = 0;         // type suffix code, or the main-text line
    std::uint16_t flags = 0;                // per kind (for a constant holder: its ValueType)
    std::uint32_t value = 0;                // token number of a leaf, name or symbol offset, ...
    std::uint16_t hashOrLine = 0;           // HashName of a name, or the current-text line
    ParseNode* last = nullptr;              // last node of the sibling list starting here
    ParseNode* firstChild = nullptr;        // null for a leaf
    ParseNode* next = nullptr;              // next sibling; also the free-list link
    ParseNode* holder = nullptr;            // constant holder of a numeric constant
    std::array<std::uint8_t, 8> payload{};  // a constant holder's value
    // Text of the token a leaf was built from, copied into the pool's text store, so that
    // it stays valid while the source window slides.
    std::uint32_t textOffset = 0;
    std::uint32_t textLength = 0;
};

// A pool block has 2,000 places; the first stands for the link to the next block.
inline constexpr int kNodePlacesPerBlock = 2000;

// A block's places as raw storage: a place becomes a node only when it is handed out, so
// the block's pages are touched only as far as nodes are used (an array of ParseNode would
// construct every place, its members having initialisers).
struct NodeBlock {
    alignas(ParseNode) std::byte storage[sizeof(ParseNode) * kNodePlacesPerBlock];
    ParseNode* places() { return reinterpret_cast<ParseNode*>(storage); }
};

struct NodePool {
    std::vector<std::unique_ptr<NodeBlock>> blocks;  // newest first in the chain
    ParseNode* nextFree = nullptr;                     // next fresh place of the current block
    int usedInBlock = 0;                               // counts from 2 (see AllocNode)
    ParseNode* freeList = nullptr;
    std::string texts;  // token texts of leaves
};

void OpenNodePool(NodePool& pool);
// A fresh node at the start of a new block.
ParseNode* AllocNodeBeyondBlock(NodePool& pool);
// The next fresh place of the current block; past its end, a freed node (cleared as it was
// freed) or a new block.
inline ParseNode* AllocNode(NodePool& pool) {
    if (pool.usedInBlock <= kNodePlacesPerBlock) {
        ++pool.usedInBlock;
        return ::new (pool.nextFree++) ParseNode{};
    }
    if (ParseNode* n = pool.freeList) {
        pool.freeList = n->next;
        n->next = nullptr;
        return n;
    }
    return AllocNodeBeyondBlock(pool);
}
// Returns every node of the sibling list from node (with their children and constant
// holders) to the free list, cleared.
void FreeNodeList(ParseNode* node, NodePool& pool);
void FreePoolBlocks(NodePool& pool);

void SetNodeText(ParseNode& node, std::string_view text, NodePool& pool);
inline std::string_view NodeText(const ParseNode& node, const NodePool& pool) {
    if (node.textOffset + static_cast<std::size_t>(node.textLength) > pool.texts.size()) return {};
    return std::string_view(pool.texts).substr(node.textOffset, node.textLength);
}

// Appends list b to list a (either may be null); answers the joined list.
inline ParseNode* JoinSiblings(ParseNode* a, ParseNode* b) {
    if (a == nullptr) return b;
    if (b == nullptr) return a;
    ParseNode* aLast = a->last != nullptr ? a->last : a;
    aLast->next = b;
    a->last = b->last != nullptr ? b->last : b;
    return a;
}

// Tree accessors: c = first child, n = next sibling, applied left to right.
ParseNode* NodeAsIs(ParseNode* node, int expectedKind);
inline ParseNode* FirstChild(ParseNode* node) {  // c
    return node ? node->firstChild : nullptr;
}
ParseNode* SecondChild(ParseNode* node);          // c n
inline ParseNode* NextSibling(ParseNode* node) {  // n
    return node ? node->next : nullptr;
}
ParseNode* NextNext(ParseNode* node);                          // n n
ParseNode* ChildPath(ParseNode* node, std::string_view path);  // e.g. "cnc"
ParseNode* ArgListOf(ParseNode* node);                         // c c n when an ArgList
ParseNode* ArgListItems(ParseNode* node);                      // its first child
bool HasArgs(ParseNode* node);                                 // c c n present
int CountSiblings(ParseNode* node);                            // at most 128
ParseNode* AliasArgList(ParseNode* node);                      // (c c n n) c when an AliasExpr
ParseNode* DeclArgList(ParseNode* node);
int CountDeclArgs(ParseNode* node);
bool HasClassType(ParseNode* node);           // c n is a CORTNAME
ParseNode* SkipProductName(ParseNode* node);  // c, or c n after a PRODUCTNAME

}  // namespace merok::script
