// International settings of a script session and its set of day, month and answer names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "script/core/values/value_slot.h"

struct ServiceObject;  // a service object of the system services (zas.h)

namespace merok::script {

struct ValueSession;

// The sixteen items, in the order their fields stand in the session.
struct IntlSettings {
    std::uint16_t setMask = 0;  // items already set
    std::int16_t iTLZero = 0;
    std::int16_t iTime = 0;
    std::int16_t iCurrency = 0;
    std::int16_t iCurrDigits = 0;
    std::int16_t iNegCurr = 0;
    std::int16_t iDigits = 0;
    std::int16_t iLZero = 0;
    char sDecimal[2] = {};
    char sThousand[2] = {};
    char sDate[2] = {};
    char sTime[2] = {};
    char sShortDate[32] = {};
    char s1159[16] = {};
    char s2359[16] = {};
    char sCurrency[16] = {};
    char sLongDate[32] = {};

    char decimalChar() const { return sDecimal[0]; }
    char thousandChar() const { return sThousand[0]; }
};

// Item bits (the codes of the profile calls).
enum IntlItem : std::uint16_t {
    IntlTLZero = 0x0001,
    IntlTime = 0x0002,
    IntlCurrency = 0x0004,
    IntlCurrDigits = 0x0008,
    IntlNegCurr = 0x0010,
    IntlDigits = 0x0020,
    IntlLZero = 0x0040,
    IntlDecimal = 0x0080,
    IntlThousand = 0x0100,
    IntlDateSep = 0x0200,
    IntlTimeSep = 0x0400,
    Intl1159 = 0x0800,
    Intl2359 = 0x1000,
    IntlCurrencySym = 0x2000,
    IntlShortDate = 0x4000,
    IntlLongDate = 0x8000,
};

// Description of one item: its bit, its index for the platform profile call and its
// WIN.INI key under "intl".
struct IntlItemInfo {
    std::uint16_t bit;
    std::uint8_t index;
    const char* key;
    bool text;
    std::uint16_t defaultString;  // library string id of the default; 0: 0 or the empty text
};
// The item of a bit, or null when the bit is not exactly one of the sixteen.
const IntlItemInfo* FindIntlItem(std::uint16_t bit);

// The platform's profile lookup for item index 0 to 15: answers false when it has no value;
// else an integer item fills value, a text item fills text.
using IntlSource = std::function<bool(int index, std::int32_t& value, std::string& text)>;

// Stores an item and marks it set; false for an unknown bit. Integer items keep the low
// 16 bits of value; text items copy text (null: empty), cut to the field's capacity.
bool SetIntlItem(IntlSettings& s, std::uint16_t bit, std::int32_t value, const char* text);

// The profile calls of the host interface: 0 on success, 13 (set) or 16 (get) for an
// unknown item. Get writes an integer item to *value or a text item's address to *text.
std::uint16_t IntlSetProfile(IntlSettings& s, std::uint16_t bit, std::int32_t value,
                             const char* text);
std::uint16_t IntlGetProfile(const IntlSettings& s, std::uint16_t bit, std::int16_t* value,
                             const char** text);

// Fills every item not yet set, from the source, else from the defaults. Answers 1.
int LoadIntlSettings(IntlSettings& s, const IntlSource& source);
// The session's form: its own source when it has one, else WIN.INI "intl" through the
// session's PLAT service.
int LoadIntlSettings(ValueSession& s);
// WIN.INI "intl" through a PLAT service object (null: the calling task's).
IntlSource PlatIntlSource(ServiceObject* plat = nullptr);
// The current year for date texts that leave it out: the session's clock, else the date of
// the session's PLAT service.
std::int16_t SessionCurrentYear(const ValueSession& s);

// Day, month and answer names, loaded once per session from the library's strings.
struct DateNames {
    StringHandle days[7] = {};
    StringHandle shortDays[7] = {};
    StringHandle months[12] = {};
    StringHandle shortMonths[12] = {};
    StringHandle words[14] = {};  // AM PM A P am pm a p Yes No True False On Off
    std::uint16_t loaded = 0;
};
enum DateWord { WordAM = 0, WordPM = 1 };

void LoadDateNames(ValueSession& session);

}  // namespace merok::script
