// The library's generic list: owned elements in a doubly linked order, with a 16-bit count.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

namespace merok::mcomstf {

template <class T>
class NodeList {
    using Nodes = std::list<std::unique_ptr<T>>;

public:
    using Node = typename Nodes::iterator;

    Node begin() { return nodes_.begin(); }
    Node end() { return nodes_.end(); }
    bool IsEmpty() const { return nodes_.empty(); }
    std::uint16_t Count() const { return static_cast<std::uint16_t>(nodes_.size()); }
    // A list never grows past its 16-bit count.
    bool Full() const { return nodes_.size() >= 0xFFFF; }

    T* Append(std::unique_ptr<T> element) { return InsertBefore(end(), std::move(element)); }
    // In front of node (at the end for end()).
    T* InsertBefore(Node node, std::unique_ptr<T> element) {
        if (Full()) return nullptr;
        return nodes_.insert(node, std::move(element))->get();
    }
    // The first element for which pred answers true, or null.
    template <class Pred>
    T* Find(Pred pred) {
        for (auto& e : nodes_)
            if (pred(*e)) return e.get();
        return nullptr;
    }
    template <class Pred>
    Node FindNode(Pred pred) {
        for (Node n = nodes_.begin(); n != nodes_.end(); ++n)
            if (pred(**n)) return n;
        return nodes_.end();
    }
    void Remove(Node node) { nodes_.erase(node); }
    void Clear() { nodes_.clear(); }

private:
    Nodes nodes_;
};

}  // namespace merok::mcomstf
