/*
 * Stores each directory text once and counts its users, who hold the pointer from Intern as the
 * text's identity. Releasing by pointer or by number goes through one helper, which removes the
 * element at zero references; the pointer must not be used after that. Lookups by pointer compare
 * addresses, so an equal text stored elsewhere is not found.
 */
#include "install/mcomstf/directory_table.h"

#include <algorithm>

#include "platform/kernel/ansi.h"

namespace merok::mcomstf {

const std::string* DirectoryTable::Intern(std::string_view text) {
    if (text.empty()) return nullptr;
    if (Element* e = elements_.Find(
            [&](const Element& e) { return merok::kernel::AnsiEqualNoCase(e.text, text); })) {
        // One more reference would wrap the count to 0, and the bookkeeping of the existing
        // holders would be lost.
        if (e->references == 0xFFFF) return nullptr;
        ++e->references;
        return &e->text;
    }
    // Gaps are not reused: with 1 and 3 in use the next text gets 4.
    std::uint16_t largest = 0;
    for (auto& e : elements_) largest = std::max(largest, e->number);
    if (largest == 0xFFFF) return nullptr;
    auto e = std::make_unique<Element>();
    e->number = static_cast<std::uint16_t>(largest + 1);
    e->references = 1;
    e->text = std::string(text);
    Element* added = elements_.Append(std::move(e));
    return added ? &added->text : nullptr;
}

template <class Pred>
void DirectoryTable::ReleaseWhere(Pred pred) {
    auto node = elements_.FindNode(pred);
    if (node == elements_.end()) return;
    if (--(*node)->references == 0) elements_.Remove(node);
}

void DirectoryTable::Release(const std::string* text) {
    if (text) ReleaseWhere([&](const Element& e) { return &e.text == text; });
}

void DirectoryTable::ReleaseNumber(std::uint16_t number) {
    ReleaseWhere([&](const Element& e) { return e.number == number; });
}

std::uint16_t DirectoryTable::NumberOf(const std::string* text) {
    Element* e = elements_.Find([&](const Element& e) { return &e.text == text; });
    return e ? e->number : 0;
}

std::uint16_t DirectoryTable::References(const std::string* text) {
    Element* e = elements_.Find([&](const Element& e) { return &e.text == text; });
    return e ? e->references : 0;
}

}  // namespace merok::mcomstf
