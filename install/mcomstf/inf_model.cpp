/*
 * Builds and searches the model of the INF file: disks sorted by id, chapters sorted by number
 * ahead of the plain sections, and entries linked into two chains. The entries vector owns the
 * entries while the chains hold bare pointers, so both must be emptied together, as Release does.
 */
#include "install/mcomstf/inf_model.h"

#include <algorithm>

#include "install/mcomstf/text_format.h"
#include "platform/kernel/ansi.h"

namespace merok::mcomstf {

bool InfModel::AddMedia(std::unique_ptr<SourceMediaEntry> media_entry) {
    std::uint16_t id = media_entry->disk_id;
    // A second disk with an equal id lands in front of the first, so FindMedia answers the one
    // added last.
    auto at = media.FindNode([&](const SourceMediaEntry& m) { return m.disk_id >= id; });
    return media.InsertBefore(at, std::move(media_entry)) != nullptr;
}

SourceMediaEntry* InfModel::FindMedia(std::uint16_t disk_id) {
    return media.Find([&](const SourceMediaEntry& m) { return m.disk_id == disk_id; });
}

InfSection* InfModel::FindSection(std::string_view name) {
    return sections.Find(
        [&](const InfSection& s) { return merok::kernel::AnsiEqualNoCase(s.name, name); });
}

FileDescriptionEntry* InfModel::AddEntry(std::unique_ptr<FileDescriptionEntry> entry,
                                         InfSection& section) {
    FileDescriptionEntry* e = entry.get();
    // Ownership moves before any linking, so a failed push_back leaves both chains untouched.
    // Growth of the vector moves only the owning pointers, and the entry's address stays valid.
    entries.push_back(std::move(entry));
    e->section = &section;
    e->next_all = all_entries;
    all_entries = e;
    e->next_in_section = section.first_entry;
    section.first_entry = e;
    return e;
}

std::string InfSection::Number() const {
    std::string text;
    for (std::size_t i = 0; i < depth && i < levels.size(); ++i)
        text += (i ? "." : "") + FormatText("%u", {static_cast<std::uint32_t>(levels[i])});
    return text;
}

namespace {

// Chapter numbers level by level; on equal common levels the shorter first.
bool ChapterLess(const InfSection& a, const InfSection& b) {
    // Levels compare as numbers: 1.2 comes before 1.2.1, and 1.9 before 1.10. Depth must not
    // exceed the 8 stored levels.
    return std::lexicographical_compare(a.levels.begin(), a.levels.begin() + a.depth,
                                        b.levels.begin(), b.levels.begin() + b.depth);
}

}  // namespace

InfSection* InfModel::AddSection(std::unique_ptr<InfSection> section) {
    if (!section->chapter) return sections.Append(std::move(section));
    const InfSection& added = *section;
    // With chapters 1, 1.2 and 2 present, 1.1 stops at 1.2 and goes in front of it.
    auto at = sections.FindNode(
        [&](const InfSection& s) { return !s.chapter || !ChapterLess(s, added); });
    return sections.InsertBefore(at, std::move(section));
}

void InfModel::Release() {
    media.Clear();
    sections.Clear();
    source_dirs.Clear();
    dest_dirs.Clear();
    all_entries = nullptr;
    entries.clear();
}

}  // namespace merok::mcomstf
