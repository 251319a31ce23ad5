/*
 * Keeps the elements of a LIST in two structures at once: a binary tree ordered by a hash of the
 * tag, for lookup, and a ring in order of insertion, for walking. FindListNode searches the tree
 * and can add a node to both; RemoveListNode takes it out of both and puts it on the header's free
 * chain. Nodes stay allocated as long as their header, so a walk can still test the live flag of a
 * removed one. Text comparison follows the session's textCompareMode, which must be the same for
 * each access to a list if tags are to be found again.
 */
#include "script/runtime/containers/list_container.h"

#include <string>

#include "script/core/name_pool.h"
#include "script/core/values/run_error.h"
#include "script/core/values/text_helpers.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

namespace {

// FNV-1a over the tag's bytes.
std::uint32_t OrderHash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    // The product wraps at 32 bits, as the hash intends. An empty tag gives the starting value.
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

// Gives the address of the pointer that leads to the node, be it the root or a child link, so that
// Replace needs no special case for the root.
ListNode** LinkOf(ListHeader& h, ListNode* node) {
    if (!node->parent) return &h.root;
    return node->parent->left == node ? &node->parent->left : &node->parent->right;
}

void Replace(ListHeader& h, ListNode* node, ListNode* by) {
    *LinkOf(h, node) = by;
    if (by) by->parent = node->parent;
}

// Takes a node out while smaller orders stay on the left and equal or larger ones on the right.
// The tree is not rebalanced.
void LeaveTree(ListHeader& h, ListNode* n) {
    if (!n->left) {
        Replace(h, n, n->right);
    } else if (!n->right) {
        Replace(h, n, n->left);
    } else if (!n->left->right) {
        ListNode* l = n->left;
        Replace(h, n, l);
        l->right = n->right;
        n->right->parent = l;
    } else if (!n->right->left) {
        ListNode* r = n->right;
        Replace(h, n, r);
        r->left = n->left;
        n->left->parent = r;
    } else {
        // The left child moves up and the whole right subtree goes below the rightmost node of the
        // left one. Removing 50 with children 30 and 70, where 30 has the right child 40, puts 30
        // on top and 70 to the right of 40.
        ListNode* l = n->left;
        ListNode* rightmost = l;
        while (rightmost->right) rightmost = rightmost->right;
        Replace(h, n, l);
        rightmost->right = n->right;
        n->right->parent = rightmost;
    }
    n->parent = n->left = n->right = nullptr;
}

void LeaveRing(ListHeader& h, ListNode* n) {
    if (n->next == n) {
        h.first = nullptr;
    } else {
        n->previous->next = n->next;
        n->next->previous = n->previous;
        // The walk starts at first, so removing that node passes the start to its successor.
        if (h.first == n) h.first = n->next;
    }
    n->previous = n->next = nullptr;
}

}  // namespace

ListNode* FindListNode(ValueSession& s, ListHeader* header, std::string_view tag, int mode) {
    std::string key(tag);
    // In text mode the tag is folded to upper case before hashing, so tags that differ only in
    // case meet at one node.
    if (s.textCompareMode == 1)
        for (char& c : key) c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    const std::uint16_t hash = HashName(key);
    const std::uint32_t order = OrderHash(key);
    ListNode* parent = nullptr;
    ListNode** link = header ? &header->root : nullptr;
    for (ListNode* n = header ? header->root : nullptr; n;) {
        // Both hashes are compared before the text, which decides in the end. Different tags with
        // equal order go to the right, on insertion and search alike.
        if (n->hash == hash && n->order == order && StringText(s, n->tag) == key) return n;
        parent = n;
        link = order < n->order ? &n->left : &n->right;
        n = *link;
    }
    if (!header || !(mode & kListCreate)) {
        if (mode & kListMustExist) RaiseRunError(kErrListItemMissing);
        return nullptr;
    }
    // A node from the free chain is already charged. Only a new one is charged, before its
    // allocation, and the charge is given back if that fails.
    ListNode* node = header->free;
    if (node) {
        header->free = node->next;
    } else {
        const std::size_t cost = sizeof(ListNode) + header->elementSize;
        s.memory.Take(cost);
        try {
            header->nodes.push_back(std::make_unique<ListNode>());
        } catch (...) {
            s.memory.Give(cost);
            throw;
        }
        header->charged += cost;
        node = header->nodes.back().get();
    }
    node->left = node->right = nullptr;
    node->parent = parent;
    node->hash = hash;
    node->order = order;
    // The tag is stored as the folded key, so in text mode it is kept in upper case.
    node->tag = NewString(s, key);
    node->live = true;
    node->element.assign(header->elementSize, 0);
    *link = node;
    if (!header->first) {
        header->first = node->next = node->previous = node;
    } else {
        // The predecessor of first is the last node, so appending needs no walk.
        ListNode* last = header->first->previous;
        node->previous = last;
        node->next = header->first;
        last->next = node;
        header->first->previous = node;
    }
    return node;
}

void RemoveListNode(ValueSession& s, ListHeader& header, ListNode* node, bool unlink) {
    if (node->tag) ReleaseString(s, node->tag);
    // With the tag at 0, a second call for this node releases no string twice.
    node->tag = 0;
    ReleaseElements(s, header.elementClass, node->element.data(), node->element.empty() ? 0 : 1,
                    header.elementSize, header.recordType);
    std::fill(node->element.begin(), node->element.end(), 0);
    if (!unlink) return;
    LeaveTree(header, node);
    LeaveRing(header, node);
    node->live = false;
    // In a free node next is the link of the free chain. It may be set only after LeaveRing, which
    // still needs the ring's links.
    node->next = header.free;
    header.free = node;
}

void FreeList(ValueSession& s, ListHeader& header) {
    if (ListNode* first = header.first) {
        ListNode* n = first;
        do {
            // Without unlinking, the ring stays whole and n->next still leads on to the next
            // element.
            RemoveListNode(s, header, n, false);
            n = n->next;
        } while (n != first);
    }
    // The nodes stay allocated, dead and on the free chain, so that a FORALL walk still
    // holding one finds it removed instead of freed.
    header.root = header.first = header.free = nullptr;
    // Runs over all nodes, including those already free. The chain was emptied above, so each node
    // is linked in exactly once.
    for (auto& n : header.nodes) {
        n->parent = n->left = n->right = n->previous = nullptr;
        n->live = false;
        n->next = header.free;
        header.free = n.get();
    }
}

ListNode* NextListNode(const ListHeader& header, const ListNode* node) {
    // A dead node is refused because its next belongs to the free chain. Coming back to first
    // means that the ring has been walked once.
    if (!node || !node->live || node->next == header.first) return nullptr;
    return node->next;
}

ListWalk StartListWalk(const ListHeader* header) {
    ListWalk w;
    if (header && header->first) {
        w.current = header->first;
        w.next = NextListNode(*header, w.current);
        w.bound = true;
    }
    return w;
}

// Moves on to the noted successor and notes the one after it. At the end the walk is unbound, and
// further calls answer false.
bool StepListWalk(const ListHeader& header, ListWalk& walk) {
    if (!walk.bound) return false;
    if (!walk.next) {
        walk.bound = false;
        walk.current = nullptr;
        return false;
    }
    walk.current = walk.next;
    walk.next = NextListNode(header, walk.current);
    return true;
}

}  // namespace merok::script
