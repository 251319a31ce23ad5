/* The statement-file and INI editor bcfedit, called by the install script by name. Its
 * module definition exports WEP (1), BCFEDIT (2), FIXODBCINISOURCES (3) and MODIFYINI (4).
 * Texts are NUL-terminated CP1252 bytes, paths DOS paths; results are 16-bit integers. */
#ifndef BCFEDIT_H
#define BCFEDIT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of BCFEDIT. */
enum {
    BCF_OK = 0,
    BCF_CANNOT_CREATE = 2, /* the output file cannot be created */
    BCF_BAD_RECORD = 4,    /* DN or DL empty, or a value that cannot be written safely */
    BCF_MALFORMED = 5,     /* the old file is not a statement file; it is left alone */
    BCF_BACKUP_RENAME = 9, /* the old file cannot be renamed to its backup */
    BCF_COPY_OPEN_TARGET = 10,
    BCF_COPY_OPEN_TEMP = 11,
    BCF_COPY_WRITE = 12
};

/* Adds the statement DN="dn" DL="dl" [DD="dd"] [AC=ac] [DC="dc"]; to the statement file at
 * path, dropping every statement with the same DN and DL (exactly) that holds no DB field.
 * The old file becomes its ".bak" file. Note the order of dc, ac, dd. Values holding '"',
 * ';' or Ctrl-Z, or ending inside an escape, are refused with BCF_BAD_RECORD. */
int16_t BCFEDIT(const char* path, const char* dn, const char* dl, const char* dc, const char* ac,
                const char* dd);
/* Replaces the value of key in section of the INI file with new_value when it equals
 * old_value ignoring case; 1 when it was replaced. */
int16_t MODIFYINI(const char* section, const char* key, const char* old_value,
                  const char* new_value, const char* ini_file);
/* For every data source listed in section: its entry there, then its own section's
 * second_key, are replaced as MODIFYINI does; a source whose second key changed gets
 * "Database" set to its name. Always 1. */
int16_t FIXODBCINISOURCES(const char* ini_file, const char* section, const char* old_value,
                          const char* new_value, const char* second_key, const char* second_old,
                          const char* second_new);

#ifdef __cplusplus
}
#endif

#endif
