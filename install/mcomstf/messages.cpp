/*
 * Holds the library's message texts and shows them in message boxes. ErrorMessage is the short way
 * in: it calls InstallMessage with the toolkit's frame window as owner, a beep and an exclamation
 * mark. InstallMessage looks up caption and text through LoadLibraryString, fills in the arguments
 * and returns the button chosen. In silent mode it shows nothing and answers IDOK, so its result
 * does not prove that a user saw the message.
 */
#include "install/mcomstf/messages.h"

#include <iterator>

#include "install/mcomstf/copy_result.h"
#include "install/mcomstf/inf_fields.h"
#include "install/mcomstf/library.h"
#include "platform/setup/setup_toolkit.h"
#include "platform/user/message_box.h"

namespace merok::mcomstf {
namespace {

using merok::kernel::StringResource;

// The placeholders must match what callers pass, in order and kind: Reader::Fail gives the path
// and then the line number, so its texts have '%s' before %d. Rows keyed kMsgBadOptionBase plus a
// position are reached by that same sum in FileLine, so a new flag option needs its own row here.
const StringResource kStrings[] = {
    {kStrCaption, "Merok Install Message"},
    {kMsgExitInstall,
     "Install is not yet complete.\n\nIf you exit now, this software will not be correctly "
     "installed for use.\n\nExit Install?"},
    {kMsgNoFilesToCopy, "There are no files in the Copy List to install!"},
    {kMsgInfOpen, "Cannot open the INF file '%s'"},
    {kMsgInfRead, "Cannot read the INF file '%s'"},
    {kMsgNoMediaForDisk,
     "The INF file '%s' is missing a Source Media Description for diskette number %d."},
    {kMsgCopyAndRemove,
     "File Description error in INF file '%s': You cannot specify both Copy and Remove (%s)."},
    {kMsgAppendConflict,
     "File Description error in INF file '%s': You cannot specify Append if you have also "
     "specified Rename, Root, or Backup (%s)."},
    {kMsgRenameConflict,
     "File Description error in INF file '%s': You cannot specify Rename if you have also "
     "specified Root or Append (%s)."},
    {kMsgNoSectionLabel,
     "The INF file '%s' does not start with a section label. Check to see if it is corrupted - "
     "Line #%d."},
    {kMsgMediaTooFewFields,
     "The INF file '%s' contains a [Source Media Description] line that does not have enough "
     "fields - Line #%d."},
    {kMsgMediaNotQuoted,
     "The [Source Media Description] fields in the INF file '%s' must be quoted - Line #%d."},
    {kMsgMediaBadDiskId,
     "The INF file '%s' contains a bad disk ID value in a [Source Media Description] line - "
     "Line #%d."},
    {kMsgDefaultsBadValue,
     "[Default File Settings] section of the INF file '%s' contains a badly formed value - "
     "Line #%d."},
    {kMsgDefaultsBadOverwrite,
     "[Default File Settings] section of the INF file '%s' contains an unknown Overwrite value "
     "- Line #%d."},
    {kMsgDefaultsUnknownOption,
     "[Default File Settings] section of the INF file '%s' contains an unrecognized option - "
     "Line #%d."},
    {kMsgBadDiskId, "Bad Disk ID value in INF file description line of '%s' - Line #%d."},
    {kMsgTooFewFields,
     "The INF file '%s' contains a badly formed line - too few fields (commas) - Line #%d."},
    {kMsgKeyWithoutEquals,
     "The INF file '%s' contains a badly formed line that starts with a quoted string at the "
     "left margin which is NOT followed by an equals sign - Line #%d."},
    {kMsgBadSection, "INF Section is invalid: %s"},
    {kMsgDuplicateSection, "The INF file '%s' contains a duplicate section name - Line #%d."},
    {kMsgChapterSequence, "Error in chapter number sequence - Chapter %s."},
    {kStrKiloSuffix, " K"},
    {kMsgBadOptionBase + kOptCopy, "Bad Copy value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptDecompress, "Bad Decompress value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptOverwrite, "Bad Overwrite value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptReadOnly, "Bad ReadOnly value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptRemove, "Bad Remove value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptRoot, "Bad Root value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptSetTimeStamp, "Bad SetTimeStamp value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptShared, "Bad Shared value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptSystem, "Bad System value in '%s' - Line #%d."},
    {kMsgBadOptionBase + kOptVital, "Bad Vital value in '%s' - Line #%d."},
    {kMsgCopyResultBase + kCopyMakeDirectory, "Could not create directory '%s'."},
    {kMsgCopyResultBase + kCopyDirectoryReadOnly, "Destination directory is read only."},
    {kMsgCopyResultBase + kCopyNoDialog,
     "Script or DLL has been corrupted. Unable to load dialog template '%s'."},
    {kMsgCopyResultBase + kCopyNoDecompressor, "Unable to initialize the decompression engine."},
    {kMsgCopyResultBase + kCopySetProperties, "Cannot change properties of the file named: '%s'."},
    {kMsgCopyResultBase + kCopyBackup, "Unable to backup '%s'."},
    {kMsgCopyResultBase + kCopyWrongSize,
     "File Copy operation failed - incorrect number of bytes written to disk - source file or "
     "destination disk may be corrupted - use ChkDsk.  Dest: '%s'  Source: '%s'."},
    {kMsgCopyResultBase + kCopyRemove, "Could not remove file named '%s'"},
    {kMsgCopyResultBase + kCopyOpen, "Could not open '%s'."},
    {kMsgCopyResultBase + kCopyRead, "Could not read from '%s'."},
    {kMsgCopyResultBase + kCopyWrite, "Could not write to '%s'."},
    {kMsgCopyResultBase + kCopyExtraction,
     "A general error while trying to decompress files from '%s'."},
    {kMsgCopyResultBase + kCopyArchiveDamaged, "The compressed archive '%s' is corrupted."},
    {kMsgCopyResultBase + kCopyUnknownMethod,
     "The archive '%s' was compress using an unknown technique."},
    {kMsgCopyResultBase + kCopyMembersMissing, "The archive '%s' is missing file(s).\n\n%s"},
    {kMsgCopyResultBase + kCopyNoRestartDirectory,
     "Could not process the system file '%s'. The Restart Directory is not set."},
    {kMsgNotEnoughMemory,
     "There is not enough memory to install. Please close all open applications before "
     "continuing.\n\nAre you ready to continue?"},
};

// The first two limits cut the stored strings before any argument goes in, so placeholders count
// towards them and arguments do not. kMessageMax is the limit handed to FormatText for the
// finished message.
constexpr std::size_t kCaptionMax = 80, kTextMax = 256, kMessageMax = 511;

}  // namespace

// The span points at the static table, so it needs no release and holds for as long as the library
// is loaded.
std::span<const StringResource> StringTable() {
    return kStrings;
}

// Walks the table from the top, so with a repeated id the first row wins. When no row matches,
// text keeps what it held and the result is false.
bool LoadLibraryString(std::uint16_t id, std::string& text) {
    for (const StringResource& s : kStrings)
        if (s.id == id) {
            text = s.text;
            return true;
        }
    return false;
}

int InstallMessage(std::uint16_t owner, bool beep, std::uint16_t number, std::uint16_t style,
                   std::initializer_list<FormatArg> args) {
    // Returns before the beep as well, so a silent run makes no sound. IDOK comes back whatever
    // buttons the style asked for.
    if (Lib().silent) return merok::user::IDOK;
    std::string caption, text;
    // Both strings are needed: a missing caption counts as a failure too, and the message itself
    // is then not looked up.
    bool loaded = LoadLibraryString(kStrCaption, caption) && LoadLibraryString(number, text);
    if (caption.size() > kCaptionMax) caption.resize(kCaptionMax);
    if (text.size() > kTextMax) text.resize(kTextMax);
    // Sounds before the box opens, because MessageBox returns only after the user has answered. It
    // also comes before the test of loaded, so a failed lookup is heard too.
    if (beep) Beep(style);
    if (!loaded) {
        // Caption and text are literals here because the table lookup has just failed. The 0
        // returned is no button's id, so a caller can tell it from an answer.
        merok::user::MessageBox(owner, "Cannot load string!", "Install Message",
                                merok::user::MB_SYSTEMMODAL | merok::user::MB_ICONHAND);
        return 0;
    }
    std::string message = FormatText(text, args, kMessageMax);
    return merok::user::MessageBox(owner, message.c_str(), caption.c_str(), style);
}

// The style names an icon but no buttons, so the box has OK alone and offers no choice. A question
// with several buttons has to go through InstallMessage with its own style.
int ErrorMessage(std::uint16_t number, std::initializer_list<FormatArg> args) {
    return InstallMessage(merok::setup::HWNDFRAME(), true, number, merok::user::MB_ICONEXCLAMATION,
                          args);
}

}  // namespace merok::mcomstf
