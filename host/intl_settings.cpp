// WIN.INI "Intl" read into the utility module's ApplicationGlobals, in the order and with the
// defaults the product libraries expect.
#include <cctype>
#include <cstring>

#include "platform/kernel/profile.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/heap.h"
#include "qrlhost/intl.h"

namespace {

constexpr const char* kIntlSection = "Intl";
constexpr int kCharBuffer = 2;    // the first character of the value
constexpr int kTextBuffer = 129;  // at most 128 characters

int CompareCaseBlind(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::toupper(static_cast<unsigned char>(*a));
        const int cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}

char ReadChar(const char* key, const char* def) {
    char buf[kCharBuffer] = {};
    merok::kernel::GetProfileString(kIntlSection, key, def, buf, kCharBuffer);
    return buf[0] ? buf[0] : def[0];
}

// Replaces the field's heap string by the value read; a field whose copy cannot be made keeps
// its old text.
void ReadText(const char* key, const char* def, char*& field) {
    char buf[kTextBuffer] = {};
    merok::kernel::GetProfileString(kIntlSection, key, def, buf, kTextBuffer);
    if (QLCREATEDEFHEAP() != 0) return;
    const std::size_t n = std::strlen(buf) + 1;
    void* block = nullptr;
    if (QLALLOC(QLQUERYDEFHEAP(), static_cast<std::uint16_t>(n), &block) != 0) return;
    std::memcpy(block, buf, n);
    QLFREE(field);
    field = static_cast<char*>(block);
}

std::int16_t ReadInt(const char* key, int def) {
    return static_cast<std::int16_t>(merok::kernel::GetProfileInt(kIntlSection, key, def));
}

}  // namespace

extern "C" std::int16_t QLGETPROFILEINFO(const char* section) {
    if (section) {
        if (int differs = CompareCaseBlind(section, kIntlSection))
            return static_cast<std::int16_t>(differs);
    }
    ApplicationGlobals& g = *UtilGetAppGlobals();
    g.decimal = static_cast<unsigned char>(ReadChar("sDecimal", "."));
    g.thousand = static_cast<unsigned char>(ReadChar("sThousand", ","));
    ReadText("sLongDate", "mmmm dd, yyyy", g.long_date);
    ReadText("sShortDate", "m/d/yy", g.short_date);
    g.time_format = ReadInt("iTime", 0);
    g.time_separator = ReadChar("sTime", ":");
    g.date_separator = ReadChar("sDate", "/");
    ReadText("s1159", "AM", g.am_text);
    ReadText("s2359", "PM", g.pm_text);
    g.time_leading_zero = ReadInt("iTLZero", 0);
    g.date_order = ReadInt("iDate", 0);
    g.country = ReadInt("iCountry", 0);
    ReadText("sCurrency", "$", g.currency);
    g.currency_format = ReadInt("iCurrency", 0);
    g.currency_digits = ReadInt("iCurrDigits", 2);
    return g.currency_format;
}
