// Interned directory texts with numbers and reference counts: the copy list's source and
// destination directories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install/mcomstf/node_list.h"

namespace merok::mcomstf {

class DirectoryTable {
public:
    // The stored text equal to text (compared case-blind), with one more reference; a new
    // text gets the number one above the largest in use. Null for an empty text or a full
    // table.
    const std::string* Intern(std::string_view text);
    // Drops one reference of a stored text (or of the text with that number); at none the
    // text goes.
    void Release(const std::string* text);
    void ReleaseNumber(std::uint16_t number);
    // The number of a stored text, 0 for none.
    std::uint16_t NumberOf(const std::string* text);
    std::uint16_t References(const std::string* text);
    std::uint16_t Count() const { return elements_.Count(); }
    void Clear() { elements_.Clear(); }

private:
    struct Element {
        std::uint16_t number = 0;
        std::uint16_t references = 0;
        std::string text;
    };
    template <class Pred>
    void ReleaseWhere(Pred pred);

    NodeList<Element> elements_;
};

}  // namespace merok::mcomstf
