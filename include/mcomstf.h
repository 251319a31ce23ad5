/* The copy engine library mcomstf, called by the install script beside the setup toolkit.
 * Its module definition for the kernel's module loader exports these functions by name, each
 * with its machine signature, so a script reaches them through DECLARE ... LIB "mcomstf".
 *
 * Texts are NUL-terminated CP1252 bytes, paths DOS paths. F... functions answer 1 or 0,
 * LCB... 32-bit byte counts, CB... the length of the text written. */
#ifndef MCOMSTF_H
#define MCOMSTF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The INF model. FOPENINF releases any earlier model, reads the file and answers 1 when the
 * whole file was read and passed its checks; every error is shown once and leaves no model.
 * The second argument is not used. */
int16_t FOPENINF(const char* inf_path, const char* unused);
int16_t FFREEINF(void);
/* Field code 0 to 20 of the first entry of the section whose key equals key (case-blind);
 * entries without a key never match. Answers the length written (cut to size - 1), 0 when the
 * section or key is not found. */
int16_t CBGETINFSECTIONKEYFIELD(const char* section, const char* key, int16_t field, char* buffer,
                                int16_t size);
int32_t LCBGETINFSECTIONSIZE(const char* section);
/* The symbol becomes the list of the section's keys (entries without a key left out), or of
 * one field of every entry, in the section's order (newest line first). */
int16_t FSETSYMBOLTOLISTOFINFKEYS(const char* symbol, const char* section);
int16_t FMAKELISTINFSECTIONFIELD(const char* symbol, const char* section, int16_t field);

/* The silent and beeping flags, also passed on to the toolkit. Silent message boxes show
 * nothing and answer IDOK. */
int16_t FSETSILENT(int16_t flag);
int16_t FSETBEEPING(int16_t flag);

/* A message box owned by the toolkit's frame window. */
int16_t DOMSGBOX(const char* text, const char* caption, uint16_t style);
/* 0 when that many bytes can be had (possibly after the user freed some), 1 when the user
 * declined or there is no memory service to probe with. */
int16_t TESTMEMORY(uint32_t bytes);
int16_t FREMOVEDIR(const char* directory);
/* 1 when a byte of a temporary file can be locked. */
int16_t ISSHAREINSTALLED(void);
/* Gives the file the date "YYYY-MM-DD" (1980-01-01 to 2107-12-31) and the time 01:23:00. */
int16_t FSETDATEOFFILE(const char* path, const char* date);
/* Removes "." and "name\.." components of a drive path in place; 0 when ".." would climb
 * above the root; else whether the result is a valid FAT path. */
int16_t FCLEANFATPATH(char* path);

/* The restart list: files in use are replaced at the next start, from the restart directory
 * (made, lower-cased, with a trailing backslash). FEXITEXECRESTART ends the session with a
 * restart when the list has entries (1), and answers 1 doing nothing when it has none. */
int16_t FSETRESTARTDIR(const char* directory);
int16_t FRESTARTLISTEMPTY(void);
int16_t FEXITEXECRESTART(void);

/* Billboards: dialog template template_id of library (a bare name: the set-up directory or a
 * module built in) with its dialog procedure, shown for amount units of progress each, in
 * list order. The toolkit lists "IDC_BMP" (bitmap numbers) and "NORMALFONT" (texts) are taken
 * into the entry when it is added and given back to the dialog when it is shown. */
int16_t FADDTOBILLBOARDLIST(const char* library, uint16_t template_id, const char* procedure,
                            uint32_t amount);
int16_t FCLEARBILLBOARDLIST(void);
int16_t FSHOWBILLBOARDDIALOG(uint32_t progress);
int16_t FHIDEBILLBOARDDIALOG(void);

#ifdef __cplusplus
}
#endif

#endif
