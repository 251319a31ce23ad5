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

/* CopyResult: what GRCCOPYFILESINCOPYLIST answers. A failure is shown as the library's string
 * 128 + code (the user's own exit shows nothing). */
enum MComStfCopyResult {
    MCOMSTF_GRC_OK = 0,
    MCOMSTF_GRC_OUT_OF_MEMORY = 2,
    MCOMSTF_GRC_MAKE_DIRECTORY = 3,
    MCOMSTF_GRC_DIRECTORY_READ_ONLY = 4,
    MCOMSTF_GRC_NO_DIALOG = 5,
    MCOMSTF_GRC_NO_DECOMPRESSOR = 6,
    MCOMSTF_GRC_USER_EXIT = 7,
    MCOMSTF_GRC_SET_PROPERTIES = 8,
    MCOMSTF_GRC_BACKUP = 9,
    MCOMSTF_GRC_WRONG_SIZE = 10,
    MCOMSTF_GRC_REMOVE = 11,
    MCOMSTF_GRC_OPEN = 12,
    MCOMSTF_GRC_READ = 13,
    MCOMSTF_GRC_WRITE = 14,
    MCOMSTF_GRC_EXTRACTION = 15,
    MCOMSTF_GRC_ARCHIVE_DAMAGED = 16,
    MCOMSTF_GRC_UNKNOWN_METHOD = 17,
    MCOMSTF_GRC_MEMBERS_MISSING = 18,
    MCOMSTF_GRC_NO_RESTART_DIRECTORY = 19
};

/* ChapterField codes: the field of FGETCHAPTERVALSTR, FGETCHAPTERVALINT and FSETCHAPTERVALINT,
 * and the conditions a walk filter combines (4, 8, 16, 32, 64, 0x1000, 0x2000). */
enum MComStfChapterField {
    MCOMSTF_CHAPTER_NAME = 0,            /* text: the section name */
    MCOMSTF_CHAPTER_TITLE = 2,           /* number, set; text: that string of HINSTCUI */
    MCOMSTF_CHAPTER_SELECTED = 4,        /* number (read only); filter: selected */
    MCOMSTF_CHAPTER_LISTED = 8,          /* number, set; filter: shown by FPOPULATELCB */
    MCOMSTF_CHAPTER_CP = 16,             /* number, set; filter: in install type 16 */
    MCOMSTF_CHAPTER_LT = 32,             /* number, set; filter: in install type 32 */
    MCOMSTF_CHAPTER_CU = 64,             /* number, set; filter: in install type 64 */
    MCOMSTF_CHAPTER_SECOND_STRING = 128, /* number, set; text: that string of HINSTCUI */
    MCOMSTF_CHAPTER_FIELD10 = 256,       /* number, set */
    MCOMSTF_CHAPTER_DESTINATION = 512,   /* text: first item of the keyword's symbol list */
    MCOMSTF_CHAPTER_FIELD12 = 1024,      /* number, set */
    MCOMSTF_CHAPTER_FUNCTION = 2048,     /* text: the script function asked before a change */
    MCOMSTF_CHAPTER_TEXT14 = 4096,       /* text; filter: not empty */
    MCOMSTF_CHAPTER_TEXT15 = 8192,       /* text, the lookup keyword; filter: not empty */
    MCOMSTF_CHAPTER_KEYWORD = 0x4000     /* text: the destination symbol's name */
};

/* Install types of FINITIALIZECOPYLIST: the chapters whose CP, LT or CU flag is set. */
enum MComStfInstallType {
    MCOMSTF_INSTALL_CP = 16,
    MCOMSTF_INSTALL_LT = 32,
    MCOMSTF_INSTALL_CU = 64
};

/* Export ordinals (the other exports are found by name). The window procedures have the C++
 * signatures of the window system: the gauge of
 * class "MComStfGauge" and the dialogs of templates 3 (progress), 4 (new disk) and 5 (file in
 * use). The gauge and the progress dialog take WM_COMMAND with the code in wParam and the value
 * in lParam: GAUGE_SETMIN and GAUGE_SETMAX the range, GAUGE_SETPOS the position (percentage of
 * the range, either way round), PROGRESS_SHOWFILE a file description entry to show. */
enum MComStfOrdinal {
    MCOMSTF_ORDINAL_GAUGE_PROC = 2,
    MCOMSTF_ORDINAL_PROGRESS_PROC = 3,
    MCOMSTF_ORDINAL_NEW_DISK_PROC = 4,
    MCOMSTF_ORDINAL_SHARED_PROC = 5,
    MCOMSTF_ORDINAL_TESTMEMORY = 63 /* the memory probe, taken by the script runner */
};
enum MComStfGaugeCommand {
    GAUGE_SETPOS = 1024,
    GAUGE_SETMIN = 1025,
    GAUGE_SETMAX = 1026,
    PROGRESS_SHOWFILE = 1124
};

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

/* The copy list: entries to copy, extract or remove, each with its source and destination
 * directory; entries without COPY first, then by disk. Adding a section adds its whole
 * partner ring. The add functions answer the number of entries added (0 when any failed). */
int16_t FADDSECTIONFILESTOCOPYLIST(const char* section, const char* source,
                                   const char* destination);
int16_t FREMOVESECTIONFILESFROMCOPYLIST(const char* section);
int16_t FADDSECTIONKEYFILETOCOPYLIST(const char* section, const char* key, const char* source,
                                     const char* destination);
int16_t FREMOVESECTIONKEYFILEFROMCOPYLIST(const char* section, const char* key);
int16_t RESETCOPYLIST(void);
int16_t FDUMPCOPYLISTTOFILE(const char* path);
/* Bytes needed per drive (cluster-rounded, less what the files replace) into the list cost,
 * and cost less free space into the list shortfall, starting from the per-drive extra space
 * of the list extra; answers the sum of the positive shortfalls. */
int32_t LCBGETCOPYLISTCOST(const char* extra, const char* cost, const char* shortfall);
/* The cluster-rounded size of the COPY entries bound for drive 1 (A) to 26; -1 otherwise. */
int32_t LCBSPACEREQUIRED(int16_t drive);

/* Chapters: sections named "-<number>-<13 fields>", addressed by their number ("1.2.1").
 * The walks write the chapter number (at most 32 bytes with its NUL: the caller's buffer holds
 * 32) into the buffer, or leave it empty and answer 0; a filter combines the chapter field codes
 * 4, 8, 16, 32, 64, 0x1000 and 0x2000 (0 takes every chapter). FGETCHAPTERVALSTR answers 1, or 0
 * when the text does not fit size - 1 bytes (for codes 2 and 128 the string's length as
 * LoadString gives it, for 512 the toolkit's CBGETLISTITEM answer); LCBGETCHAPTERCOST answers -1
 * for an unknown chapter and otherwise works as LCBGETCOPYLISTCOST. FMEROKINITIALIZE keeps the
 * script context passed to the toolkit's REGISTERFUNCTION for chapter functions;
 * FALLOWCOPYLISTCHANGE answers what the chapter's function answers (1 when it has none). */
int16_t FMEROKINITIALIZE(uint32_t context);
int16_t FGETCHAPTERVALSTR(const char* chapter, uint16_t code, char* buffer, int16_t size);
int16_t FGETCHAPTERVALINT(const char* chapter, uint16_t code, int16_t* value);
int16_t FSETCHAPTERVALINT(const char* chapter, uint16_t code, int16_t value);
int32_t LCBGETINFCHAPTERSIZE(const char* chapter);
int32_t LCBGETCHAPTERCOST(const char* chapter, const char* extra, const char* cost,
                          const char* shortfall);
int16_t FREFRESHDESTINATION(const char* symbol);
int16_t FPOPULATELCB(uint16_t box, const char* chapter);
int16_t FDESTROYLCB(uint16_t box);
int16_t FGETFIRST(const char* chapter, char* buffer, uint16_t filter);
int16_t FGETNEXT(char* buffer);
int16_t FGETFIRSTCHILD(const char* chapter, char* buffer, uint16_t filter);
int16_t FGETNEXTCHILD(char* buffer);
int16_t FGETNEXTSIBLING(const char* chapter, char* buffer, uint16_t filter);
/* Selects the chapters of install type 16, 32 or 64 below chapter (every chapter when it is
 * empty) and deselects the others; source must be shorter than 128 characters. */
int16_t FINITIALIZECOPYLIST(const char* chapter, const char* source, uint16_t type);
int16_t FTOGGLECHAPTERFILESINCOPYLIST(const char* chapter);
int16_t FALLOWCOPYLISTCHANGE(const char* chapter, int16_t value);
int16_t FGETCHAPTERFROMKEYWORD(const char* keyword, char* buffer, int16_t size);
int16_t FISKEYWORDINCOPYLIST(const char* keyword);

/* The copy engine: copies, extracts and removes the entries of the copy list disk by disk,
 * with the progress dialog; answers a CopyResult (0 done, 5 or 6 when it could not start,
 * 7 when the user left, else the failure that stopped it). Copy mode 0 simulates. */
int16_t GRCCOPYFILESINCOPYLIST(int16_t unused);
int16_t SETCOPYMODE(int16_t mode);
int16_t GETCOPYMODE(void);
int16_t SETSIZECHECKMODE(int16_t mode);
/* The screen position of the next progress dialog (-1 places that coordinate itself);
 * answers y. The gauge's and the three dialogs' procedures are exports 2 to 5. */
int16_t PROSETPOS(int16_t x, int16_t y);
/* The extraction server's callbacks (before a member, progress, after it); the first argument
 * is the server's control block, or the file description entry while the engine copies a
 * file itself. */
void UNARJREPORTCALLBACK(void* control_or_entry, const char* target);
void UNARJTICKSCALLBACK(void* control_or_entry);
void UNARJFINALCALLBACK(void* control_or_entry);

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
