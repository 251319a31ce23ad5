// Chapters: installable components, the INF sections whose name begins with "-" and carries a
// dotted chapter number and thirteen fields. They form a tree by their numbers; selecting one
// puts its section's files into the copy list.
#pragma once

#include <cstdint>
#include <string_view>

#include "install/mcomstf/inf_model.h"
#include "mcomstf.h"

namespace merok::mcomstf {

// ChapterField codes: bit values naming a chapter's fields; a walk filter combines them.
enum ChapterField : std::uint16_t {
    kChapterName = MCOMSTF_CHAPTER_NAME,
    kChapterTitle = MCOMSTF_CHAPTER_TITLE,
    kChapterSelected = MCOMSTF_CHAPTER_SELECTED,
    kChapterListed = MCOMSTF_CHAPTER_LISTED,
    kChapterCp = MCOMSTF_CHAPTER_CP,
    kChapterLt = MCOMSTF_CHAPTER_LT,
    kChapterCu = MCOMSTF_CHAPTER_CU,
    kChapterSecondString = MCOMSTF_CHAPTER_SECOND_STRING,
    kChapterField10 = MCOMSTF_CHAPTER_FIELD10,
    kChapterDestination = MCOMSTF_CHAPTER_DESTINATION,
    kChapterField12 = MCOMSTF_CHAPTER_FIELD12,
    kChapterFunction = MCOMSTF_CHAPTER_FUNCTION,
    kChapterText14 = MCOMSTF_CHAPTER_TEXT14,
    kChapterText15 = MCOMSTF_CHAPTER_TEXT15,
    kChapterKeyword = MCOMSTF_CHAPTER_KEYWORD,
};

// Install types: the chapters whose CP, LT or CU flag is set.
enum InstallType : std::uint16_t {
    kInstallCp = MCOMSTF_INSTALL_CP,
    kInstallLt = MCOMSTF_INSTALL_LT,
    kInstallCu = MCOMSTF_INSTALL_CU,
    kInstallTypeMask = 0x70,
};

// Reads the chapter number and fields of a section name beginning with "-" into the section;
// false when the name breaks a rule (the caller shows the message).
bool ParseChapterName(std::string_view name, InfSection& section);

// The checks after the whole INF was read: the chapter sequence (message 22 at the first
// chapter out of sequence), then the partner rings.
bool CheckChapterSequence(InfModel& model);
void LinkPartnerRings(InfModel& model);

// Forgets the walk (its nodes go with the model).
void ForgetChapterWalk();

}  // namespace merok::mcomstf
