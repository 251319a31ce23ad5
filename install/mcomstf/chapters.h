// Chapters: installable components, the INF sections whose name begins with "-" and carries a
// dotted chapter number and thirteen fields. They form a tree by their numbers; selecting one
// puts its section's files into the copy list.
#pragma once

#include <cstdint>
#include <string_view>

#include "install/mcomstf/inf_model.h"

namespace merok::mcomstf {

// ChapterField codes: bit values naming a chapter's fields; a walk filter combines them.
enum ChapterField : std::uint16_t {
    kChapterName = 0,
    kChapterTitle = 2,
    kChapterSelected = 4,
    kChapterListed = 8,
    kChapterCp = 16,
    kChapterLt = 32,
    kChapterCu = 64,
    kChapterSecondString = 128,
    kChapterField10 = 256,
    kChapterDestination = 512,
    kChapterField12 = 1024,
    kChapterFunction = 2048,
    kChapterText14 = 4096,
    kChapterText15 = 8192,
    kChapterKeyword = 0x4000,
};

// Install types: the chapters whose CP, LT or CU flag is set.
enum InstallType : std::uint16_t {
    kInstallCp = 16,
    kInstallLt = 32,
    kInstallCu = 64,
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
