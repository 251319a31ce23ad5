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

#ifdef __cplusplus
}
#endif

#endif
