// What the values, conversions, dates and operators need of a script session.
// The session record of the interpreter embeds this part.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "script/core/run_string.h"
#include "script/core/values/intl_settings.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

// The host's text compare: answers <0, 0 or >0 over count bytes; caseBlind 1 or 0.
using HostTextCompare =
    std::function<int(const char* a, const char* b, std::uint16_t count, std::uint16_t caseBlind)>;

struct RecordType;

// What assignment and comparison need of the object run time and the module's types.
struct ObjectHooks {
    // An object that answers it is nothing (a null handle always is).
    std::function<bool(std::uint32_t object)> isNothing;
    // Does the object fit the declared type 34 (script class) or 35 (host class) named by
    // owner and index (the class, its bases, or a type of another module)?
    std::function<bool(std::uint32_t object, std::uint8_t declared, std::uint32_t owner,
                       std::uint16_t index)>
        fits;
    std::function<void(std::uint32_t object)> addRef;
    std::function<void(std::uint32_t object)> release;
    // The host's set-property operation: property index of the owner's table, the value.
    std::function<void(std::uint32_t object, std::uint32_t owner, std::uint16_t index,
                       ValueSlot& value)>
        setProperty;
    // The member layout of user-defined type index of module owner.
    std::function<const RecordType*(std::uint32_t owner, std::uint16_t index)> recordType;
};

struct ValueSession {
    ValueSession() { strings.SetBudget(&memory); }
    ValueSession(const ValueSession&) = delete;
    ValueSession& operator=(const ValueSession&) = delete;

    IntlSettings intl;
    DateNames names;
    IntlSource intlSource;  // the settings' own source; empty: WIN.INI "intl" through PLAT
    // The PLAT service of the task that opened the session; null: the calling task's.
    ServiceObject* platform = nullptr;

    // Text compare mode of the running module: 1 case-blind, 0 exact.
    std::uint16_t textCompareMode = 0;
    HostTextCompare hostCompare;  // set by the host, else the character-set compare

    // A slot flagged as host text is offered here first (answers true when it made it a STRING).
    std::function<bool(ValueSession&, ValueSlot&)> hostText;
    // Text of a DATE slot (the Format engine's general date; empty: GeneralDateText);
    // the slot becomes a STRING.
    std::function<void(ValueSession&, ValueSlot&)> dateText;
    // The current year (from the platform's date), used where a date text omits it.
    std::function<std::int16_t()> currentYear;

    ObjectHooks objects;
    // What the session's strings, LIST elements and script objects may take of memory.
    MemoryBudget memory;
    StringPool strings;  // the session's run-time strings
};

}  // namespace merok::script
