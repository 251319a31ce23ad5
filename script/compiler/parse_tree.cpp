#include "script/compiler/parse_tree.h"

#include "script/compiler/node_kinds.h"

#include <vector>

namespace merok::script {

namespace {

ParseNode* NewBlock(NodePool& pool) {
    // Left uninitialised: a place is made a fresh node when it is handed out (AllocNode).
    pool.blocks.insert(pool.blocks.begin(), std::make_unique_for_overwrite<NodeBlock>());
    return pool.blocks.front()->places();
}

// Frees the sibling list starting at node and everything below it. The child lists still to
// free wait in a stack threaded through their first nodes' `last` fields (a list's last node
// is not needed while it is freed), so a tree as deep as a chain of a hundred thousand
// operands never deepens the call stack and nothing is allocated.
void FreeOne(ParseNode* node, NodePool& pool) {
    node->last = nullptr;
    ParseNode* waiting = node;
    while (waiting != nullptr) {
        ParseNode* n = waiting;
        waiting = n->last;
        while (n != nullptr) {
            ParseNode* following = n->next;
            if (ParseNode* child = n->firstChild) {
                child->last = waiting;
                waiting = child;
            }
            if (n->kind == Node_NCONST && n->holder != nullptr) {
                ParseNode* holder = n->holder;
                *holder = ParseNode{};
                holder->next = pool.freeList;
                pool.freeList = holder;
            }
            *n = ParseNode{};
            n->next = pool.freeList;
            pool.freeList = n;
            n = following;
        }
    }
}

}  // namespace

void OpenNodePool(NodePool& pool) {
    pool = NodePool{};
    pool.nextFree = NewBlock(pool) + 1;  // place 0 stands for the block link
    pool.usedInBlock = 2;
}

ParseNode* AllocNodeBeyondBlock(NodePool& pool) {
    ParseNode* block = NewBlock(pool);
    pool.usedInBlock = 3;
    pool.nextFree = block + 2;
    return ::new (block + 1) ParseNode{};
}

void FreeNodeList(ParseNode* node, NodePool& pool) {
    FreeOne(node, pool);
}

void FreePoolBlocks(NodePool& pool) {
    pool = NodePool{};
}

void SetNodeText(ParseNode& node, std::string_view text, NodePool& pool) {
    node.textOffset = static_cast<std::uint32_t>(pool.texts.size());
    node.textLength = static_cast<std::uint32_t>(text.size());
    pool.texts.append(text);
}

ParseNode* NodeAsIs(ParseNode* node, int) {
    return node;
}
ParseNode* SecondChild(ParseNode* node) {
    return ChildPath(node, "cn");
}
ParseNode* NextNext(ParseNode* node) {
    return ChildPath(node, "nn");
}

ParseNode* ChildPath(ParseNode* node, std::string_view path) {
    for (char step : path) {
        if (node == nullptr) return nullptr;
        node = step == 'c' ? node->firstChild : node->next;
    }
    return node;
}

ParseNode* ArgListOf(ParseNode* node) {
    ParseNode* n = ChildPath(node, "ccn");
    return n != nullptr && n->kind == Node_ArgList ? n : nullptr;
}

ParseNode* ArgListItems(ParseNode* node) {
    return FirstChild(ArgListOf(node));
}

bool HasArgs(ParseNode* node) {
    return ChildPath(node, "ccn") != nullptr;
}

int CountSiblings(ParseNode* node) {
    int count = 0;
    for (; node != nullptr && count < 128; node = node->next) ++count;
    return count;
}

ParseNode* AliasArgList(ParseNode* node) {
    ParseNode* n = ChildPath(node, "ccnn");
    return n != nullptr && n->kind == Node_AliasExpr ? n->firstChild : nullptr;
}

ParseNode* DeclArgList(ParseNode* node) {
    ParseNode* n = ChildPath(node, "ccnn");
    if (n != nullptr && n->kind == Node_AliasExpr) n = n->next;
    return n != nullptr && n->kind == Node_ArgList ? n->firstChild : nullptr;
}

int CountDeclArgs(ParseNode* node) {
    int count = 0;
    for (ParseNode* a = DeclArgList(node); a != nullptr && count < 128; a = a->next) {
        ++count;
        if (HasClassType(a) && count < 128) ++count;
    }
    return count;
}

bool HasClassType(ParseNode* node) {
    ParseNode* n = ChildPath(node, "cn");
    return n != nullptr && n->kind == Node_CORTNAME;
}

ParseNode* SkipProductName(ParseNode* node) {
    ParseNode* c = FirstChild(node);
    return c != nullptr && c->kind == Node_PRODUCTNAME ? c->next : c;
}

}  // namespace merok::script
