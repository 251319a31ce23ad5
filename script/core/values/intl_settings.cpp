/*
 * Keeps a session's international settings and loads its date names. Each setting is addressed by
 * a bit, which finds its row in kItems and then its field through IntegerField or TextField.
 * SetIntlItem is the one place that writes a field, and it records the bit in setMask.
 * LoadIntlSettings fills only the items whose bit is not yet set, so values set earlier survive a
 * load.
 */
#include "script/core/values/intl_settings.h"

#include <cstring>

#include "script/core/values/library_strings.h"
#include "script/core/values/value_session.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

namespace {

// Each row gives the bit, the index passed to the source, the name, whether the item is text, and
// the library string used as default, where 0 means an empty text. A new row also needs a case in
// IntegerField or TextField, because SetIntlItem uses the pointer they return without a test.
constexpr IntlItemInfo kItems[16] = {
    {IntlTLZero, 0, "iTLZero", false, 0},
    {IntlTime, 1, "iTime", false, 0},
    {IntlCurrency, 2, "iCurrency", false, 0},
    {IntlCurrDigits, 3, "iCurrDigits", false, 0},
    {IntlNegCurr, 4, "iNegCurr", false, 0},
    {IntlDigits, 5, "iDigits", false, 0},
    {IntlLZero, 6, "iLZero", false, 0},
    {IntlDecimal, 7, "sDecimal", true, 554},
    {IntlThousand, 8, "sThousand", true, 555},
    {IntlDateSep, 9, "sDate", true, 556},
    {IntlTimeSep, 10, "sTime", true, 557},
    {Intl1159, 11, "s1159", true, 0},
    {Intl2359, 12, "s2359", true, 0},
    {IntlCurrencySym, 13, "sCurrency", true, 560},
    {IntlShortDate, 14, "sShortDate", true, 561},
    {IntlLongDate, 15, "sLongDate", true, 562},
};

// The pointer leads into s itself, so writing through it changes the setting.
std::int16_t* IntegerField(IntlSettings& s, std::uint16_t bit) {
    switch (bit) {
        case IntlTLZero:
            return &s.iTLZero;
        case IntlTime:
            return &s.iTime;
        case IntlCurrency:
            return &s.iCurrency;
        case IntlCurrDigits:
            return &s.iCurrDigits;
        case IntlNegCurr:
            return &s.iNegCurr;
        case IntlDigits:
            return &s.iDigits;
        case IntlLZero:
            return &s.iLZero;
        default:
            return nullptr;
    }
}

// The text field of an item and its size in bytes (NUL included).
char* TextField(IntlSettings& s, std::uint16_t bit, std::size_t& size) {
    switch (bit) {
        case IntlDecimal:
            size = sizeof s.sDecimal;
            return s.sDecimal;
        case IntlThousand:
            size = sizeof s.sThousand;
            return s.sThousand;
        case IntlDateSep:
            size = sizeof s.sDate;
            return s.sDate;
        case IntlTimeSep:
            size = sizeof s.sTime;
            return s.sTime;
        case IntlShortDate:
            size = sizeof s.sShortDate;
            return s.sShortDate;
        case Intl1159:
            size = sizeof s.s1159;
            return s.s1159;
        case Intl2359:
            size = sizeof s.s2359;
            return s.s2359;
        case IntlCurrencySym:
            size = sizeof s.sCurrency;
            return s.sCurrency;
        case IntlLongDate:
            size = sizeof s.sLongDate;
            return s.sLongDate;
        default:
            size = 0;
            return nullptr;
    }
}

}  // namespace

const IntlItemInfo* FindIntlItem(std::uint16_t bit) {
    for (auto& item : kItems)
        if (item.bit == bit) return &item;
    return nullptr;
}

// An unknown bit answers false and changes nothing. Which of value and text counts depends on the
// item; the other is ignored. A null text empties a text item, and an integer item keeps the low
// 16 bits, so 65537 is stored as 1.
bool SetIntlItem(IntlSettings& s, std::uint16_t bit, std::int32_t value, const char* text) {
    const IntlItemInfo* item = FindIntlItem(bit);
    if (!item) return false;
    if (item->text) {
        std::size_t size = 0;
        char* field = TextField(s, bit, size);
        // A longer text is cut so that it never spills into the next field.
        std::size_t n = text ? strnlen(text, size - 1) : 0;
        std::memcpy(field, text ? text : "", n);
        // Clearing the rest removes what a longer earlier text left behind. As n is at most size -
        // 1, the field always ends in a NUL.
        std::memset(field + n, 0, size - n);
    } else {
        *IntegerField(s, bit) = static_cast<std::int16_t>(value & 0xFFFF);
    }
    s.setMask |= bit;
    return true;
}

std::uint16_t IntlSetProfile(IntlSettings& s, std::uint16_t bit, std::int32_t value,
                             const char* text) {
    return SetIntlItem(s, bit, value, text) ? 0 : 13;
}

// The text handed out is the field inside the settings, not a copy, so a later set of the same
// item changes it. Either output may be null, and the one that does not fit the item's kind is
// left alone.
std::uint16_t IntlGetProfile(const IntlSettings& s, std::uint16_t bit, std::int16_t* value,
                             const char** text) {
    const IntlItemInfo* item = FindIntlItem(bit);
    if (!item) return 16;
    // The field finders need a mutable object; nothing is written through m here.
    auto& m = const_cast<IntlSettings&>(s);
    if (item->text) {
        std::size_t size = 0;
        if (text) *text = TextField(m, bit, size);
    } else if (value) {
        *value = *IntegerField(m, bit);
    }
    return 0;
}

int LoadIntlSettings(IntlSettings& s, const IntlSource& source) {
    // A full mask leaves nothing to load, so later calls return without asking the source.
    if (s.setMask == 0xFFFF) return 1;
    for (const IntlItemInfo& item : kItems) {
        if (s.setMask & item.bit) continue;
        std::int32_t value = 0;
        std::string text;
        // Without a source, or when it answers false, the item gets its default: the library
        // string for text, 0 for an integer.
        if (source && source(item.index, value, text)) {
            SetIntlItem(s, item.bit, value, text.c_str());
        } else {
            // LibraryString yields a view, so it is copied into a string to give SetIntlItem a
            // NUL-terminated text.
            std::string def(item.defaultString ? LibraryString(item.defaultString)
                                               : std::string_view());
            SetIntlItem(s, item.bit, 0, def.c_str());
        }
    }
    return 1;
}

void LoadDateNames(ValueSession& session) {
    DateNames& n = session.names;
    if (n.loaded == 1) return;
    // Each group of names has consecutive string numbers, so element i comes from first + i. Each
    // name becomes a string of the session, and its handle stays in the table.
    auto load = [&](StringHandle* out, int count, std::uint16_t first) {
        for (int i = 0; i < count; ++i) out[i] = NewString(session, LibraryString(first + i));
    };
    load(n.days, 7, kStrDayNames);
    load(n.shortDays, 7, kStrShortDayNames);
    load(n.months, 12, kStrMonthNames);
    load(n.shortMonths, 12, kStrShortMonthNames);
    load(n.words, 14, kStrWords);
    // The flag is set last, so a load that does not finish starts again from the first name at the
    // next call.
    n.loaded = 1;
}

}  // namespace merok::script
