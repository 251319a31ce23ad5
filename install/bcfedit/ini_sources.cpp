// Profile values replaced only where they hold the expected old value, for one key or for
// every data source of an ODBC-style INI file.
#include <string>

#include "bcfedit.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/profile.h"

namespace {

// What the profile answers for a missing key or section, which no value can equal.
constexpr const char* kMissing = "  ";
constexpr int kValueSize = 512, kKeyListSize = 2048;

}  // namespace

extern "C" {

int16_t MODIFYINI(const char* section, const char* key, const char* old_value,
                  const char* new_value, const char* ini_file) {
    if (!section || !key || !ini_file) return 0;
    char value[kValueSize];
    merok::kernel::GetPrivateProfileString(section, key, kMissing, value, sizeof value, ini_file);
    if (std::string_view(value) == kMissing ||
        merok::kernel::lstrcmpi(value, old_value ? old_value : "") != 0)
        return 0;
    return merok::kernel::WritePrivateProfileString(section, key, new_value, ini_file) ? 1 : 0;
}

int16_t FIXODBCINISOURCES(const char* ini_file, const char* section, const char* old_value,
                          const char* new_value, const char* second_key, const char* second_old,
                          const char* second_new) {
    if (!ini_file || !section) return 1;
    std::string keys(kKeyListSize, '\0');
    merok::kernel::GetPrivateProfileString(section, nullptr, kMissing, keys.data(), kKeyListSize,
                                           ini_file);
    if (std::string_view(keys.c_str()) == kMissing) return 1;
    for (const char* source = keys.c_str(); *source;
         source += std::string_view(source).size() + 1) {
        MODIFYINI(section, source, old_value, new_value, ini_file);
        if (MODIFYINI(source, second_key, second_old, second_new, ini_file))
            merok::kernel::WritePrivateProfileString(source, "Database", source, ini_file);
    }
    return 1;
}

}  // extern "C"
