/*
 * Reads an INF file into an InfModel in two stages. ReadInf opens the file and lets LineSplitter
 * cut it into lines inside the caller's buffer; Reader::Line takes each line, keeps the line count
 * and hands the text to the media, defaults or file parser, as the last section label decided.
 * Once the whole file is read, PostPass fills unset entry values from the defaults, checks entries
 * and chapters and links the partner rings. A parser that returns false stops the splitter, so
 * reading ends at the first error.
 */
#include "install/mcomstf/inf_reader.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "install/mcomstf/chapters.h"
#include "install/mcomstf/inf_fields.h"
#include "install/mcomstf/messages.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"

namespace merok::mcomstf {

namespace dos = merok::kernel::dos;
using merok::kernel::AnsiEqualNoCase;

// Fills the buffer behind the carried tail, sends each finished line to sink and moves the new
// tail to the front. The views given to sink point into the buffer and hold only during the call,
// so a sink must copy what it keeps.
LineSplitter::Result LineSplitter::Run(std::span<char> buffer,
                                       const std::function<long(char*, std::size_t)>& read,
                                       const LineSink& sink) {
    auto line = [&](std::size_t from, std::size_t to) {
        std::string_view text(buffer.data() + from, to - from);
        return text.substr(0, text.find('\0'));
    };
    std::size_t carried = 0;  // the unfinished line at the start of the buffer
    bool in_run = false;      // inside a run of line-ending characters
    std::uint32_t line_feeds = 0, skipped = 0;
    for (;;) {
        // A full buffer without a line end must stop here: a read with no room could return 0 and
        // pass for the end of the file.
        if (carried == buffer.size()) return Result::kLineTooLong;
        long got = read(buffer.data() + carried, buffer.size() - carried);
        if (got < 0) return Result::kReadError;
        if (got == 0) {
            if (carried && !sink(line(0, carried), static_cast<std::uint16_t>(skipped)))
                return Result::kStopped;
            return Result::kDone;
        }
        std::size_t end = carried + static_cast<std::size_t>(got), start = 0;
        for (std::size_t i = carried; i < end; ++i) {
            char c = buffer[i];
            if (c == '\r' || c == '\n' || c == 0x1A) {
                if (!in_run) {
                    if (!sink(line(start, i), static_cast<std::uint16_t>(skipped)))
                        return Result::kStopped;
                    in_run = true;
                    line_feeds = 0;
                }
                if (c == '\n') ++line_feeds;
            } else if (in_run) {
                in_run = false;
                // The first line feed belongs to the line that ended. After CR LF three times the
                // count is 3, so 2 empty lines were skipped.
                skipped = line_feeds > 1 ? line_feeds - 1 : 0;
                start = i;
            }
        }
        // in_run and line_feeds live on across reads, so a CR at the end of one chunk and the LF
        // at the start of the next still form one run.
        carried = in_run ? 0 : end - start;
        if (carried) std::memmove(buffer.data(), buffer.data() + start, carried);
    }
}

namespace {

constexpr std::uint16_t kMaxDiskId = 999;

enum class Mode { kNone, kMedia, kDefaults, kFiles };

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line cut at every delimiter, each piece trimmed of blanks and tabs.
std::vector<std::string_view> Split(std::string_view line, char delimiter) {
    std::vector<std::string_view> pieces;
    for (;;) {
        // Quotes are not looked at, so a comma inside a quoted field cuts it too, and the piece
        // then lacks its closing quote.
        std::size_t at = line.find(delimiter);
        pieces.push_back(TrimBlanks(line.substr(0, at)));
        if (at == std::string_view::npos) return pieces;
        line.remove_prefix(at + 1);
    }
}

// The text of a piece that begins with a double quote, up to the next one; text after the
// closing quote is ignored. Nothing when either quote is missing.
std::optional<std::string_view> Quoted(std::string_view piece, std::string_view* after = nullptr) {
    if (piece.empty() || piece.front() != '"') return std::nullopt;
    std::size_t close = piece.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    if (after) *after = piece.substr(close + 1);
    return piece.substr(1, close - 1);
}

// An optional "-" and decimal digits up to the first other character; none read as 0. The
// value wraps as a 32-bit number does.
std::uint32_t Number(std::string_view s) {
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    std::uint32_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // Unsigned arithmetic makes the wrap well defined: "-1" gives 4294967295 and "4294967296"
    // gives 0.
    return negative ? 0u - value : value;
}

// A disk id 1 to 999 (larger numbers never wrap into the range); 0 when out of range.
std::uint16_t DiskId(std::string_view s) {
    bool negative = !s.empty() && s.front() == '-';
    std::uint32_t value = 0;
    for (char c : s.substr(negative ? 1 : 0)) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Leaving at the first value above 999 means "1000" stops at its fourth digit, and "65537"
        // cannot come back as 1 through the 16-bit cast.
        if (value > kMaxDiskId) return 0;
    }
    return negative ? 0 : static_cast<std::uint16_t>(value);
}

std::optional<std::int16_t> OverwriteValue(std::string_view text) {
    for (std::int16_t v = kOverwriteAlways; v <= kOverwriteUnprotected; ++v)
        if (AnsiEqualNoCase(text, OverwriteName(v))) return v;
    return std::nullopt;
}

std::int16_t YesValue(std::string_view value) {
    return AnsiEqualNoCase(value, "YES") ? 1 : 0;
}

// Holds what must last between lines: the mode, the section that takes new entries and the line
// number for messages. The path and the model are borrowed and must outlive the reader.
class Reader {
public:
    Reader(const char* path, InfModel& model) : path_(path), model_(model) {}

    bool Line(std::string_view text, std::uint16_t skipped) {
        line_ = static_cast<std::uint16_t>(line_ + skipped + 1);
        while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
        // Strips blanks and control characters from the end. The cast keeps bytes from 0x80 up,
        // which a signed char would make negative and so strip as well.
        while (!text.empty() && static_cast<unsigned char>(text.back()) < '!')
            text.remove_suffix(1);
        if (text.empty() || text.front() == ';') return true;
        // Labels are tested before the mode, so a new section may start after any line. The
        // trimming above lets a label with trailing blanks match.
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
            return Section(text.substr(1, text.size() - 2));
        switch (mode_) {
            case Mode::kMedia:
                return MediaLine(text);
            case Mode::kDefaults:
                return DefaultsLine(text);
            case Mode::kFiles:
                return FileLine(text);
            case Mode::kNone:
                break;
        }
        return Fail(kMsgNoSectionLabel);
    }

    bool PostPass();

private:
    bool Fail(std::uint16_t message) {
        ErrorMessage(message, {std::string_view(path_), static_cast<std::int32_t>(line_)});
        return false;
    }

    // The two fixed labels may come back later in the file, since they return before the duplicate
    // test. Any other name opens a file section and must be new; one that starts with '-' must
    // also parse as a chapter name.
    bool Section(std::string_view name) {
        if (AnsiEqualNoCase(name, "Source Media Descriptions")) {
            mode_ = Mode::kMedia;
            return true;
        }
        if (AnsiEqualNoCase(name, "Default File Settings")) {
            mode_ = Mode::kDefaults;
            return true;
        }
        if (model_.FindSection(name)) return Fail(kMsgDuplicateSection);
        auto section = std::make_unique<InfSection>();
        section->name = std::string(name);
        if (!name.empty() && name.front() == '-' && !ParseChapterName(name, *section)) {
            ErrorMessage(kMsgBadSection, {name});
            return false;
        }
        // Out of memory ends the read without a message.
        if (!(section_ = model_.AddSection(std::move(section)))) return false;
        mode_ = Mode::kFiles;
        return true;
    }

    // Takes four quoted fields: disk id, description, tag file and path; pieces after the fourth
    // are ignored. The strings are copied because the line's buffer is reused.
    bool MediaLine(std::string_view text) {
        std::vector<std::string_view> pieces = Split(text, ',');
        if (pieces.size() < 4) return Fail(kMsgMediaTooFewFields);
        std::string_view values[4];
        for (int i = 0; i < 4; ++i) {
            auto v = Quoted(pieces[i]);
            if (!v) return Fail(kMsgMediaNotQuoted);
            values[i] = *v;
        }
        auto media = std::make_unique<SourceMediaEntry>();
        media->disk_id = DiskId(values[0]);
        if (!media->disk_id) return Fail(kMsgMediaBadDiskId);
        media->description = std::string(values[1]);
        media->tag_file = std::string(values[2]);
        media->path = std::string(values[3]);
        return model_.AddMedia(std::move(media));
    }

    // Writes one quoted key and value straight into the model's defaults, so a repeated key keeps
    // the last value. Entries take these values only in PostPass, so this section may also follow
    // the file sections.
    bool DefaultsLine(std::string_view text) {
        std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) return Fail(kMsgDefaultsBadValue);
        auto key = Quoted(TrimBlanks(text.substr(0, eq)));
        auto value = Quoted(TrimBlanks(text.substr(eq + 1)));
        if (!key || !value) return Fail(kMsgDefaultsBadValue);
        InfDefaults& d = model_.defaults;
        if (AnsiEqualNoCase(*key, "STF_BACKUP")) {
            d.backup = !value->empty() && value->front() == '*';
        } else if (AnsiEqualNoCase(*key, "STF_COPY")) {
            d.copy = YesValue(*value);
        } else if (AnsiEqualNoCase(*key, "STF_DECOMPRESS")) {
            d.decompress = YesValue(*value);
        } else if (AnsiEqualNoCase(*key, "STF_OVERWRITE")) {
            auto v = OverwriteValue(*value);
            if (!v) return Fail(kMsgDefaultsBadOverwrite);
            d.overwrite = *v;
        } else if (AnsiEqualNoCase(*key, "STF_READONLY")) {
            d.read_only = YesValue(*value);
        } else if (AnsiEqualNoCase(*key, "STF_ROOT")) {
            d.root = YesValue(*value);
        } else if (AnsiEqualNoCase(*key, "STF_SETTIME")) {
            d.set_time = YesValue(*value);
        } else if (AnsiEqualNoCase(*key, "STF_TIME")) {
            d.time = Number(*value);
        } else if (AnsiEqualNoCase(*key, "STF_VITAL")) {
            d.vital = YesValue(*value);
        } else {
            return Fail(kMsgDefaultsUnknownOption);
        }
        return true;
    }

    // Piece 1: the disk id, after a quoted key and an equals sign when it starts with a quote.
    bool KeyAndDisk(std::string_view piece, FileDescriptionEntry& e) {
        std::string_view disk = piece;
        if (!piece.empty() && piece.front() == '"') {
            std::string_view after;
            auto key = Quoted(piece, &after);
            after = TrimBlanks(after);
            if (!key || after.empty() || after.front() != '=') return Fail(kMsgKeyWithoutEquals);
            e.key = std::string(*key);
            disk = TrimBlanks(after.substr(1));
        }
        e.disk_id = DiskId(disk);
        return e.disk_id ? true : Fail(kMsgBadDiskId);
    }

    // The keyword alone sets the flag and '!' before it clears it; other text is refused. An empty
    // value leaves the flag untouched, so PostPass can still fill in the default where it holds
    // kDefaultFlag.
    static bool Flag(std::string_view value, const char* keyword, std::int16_t& flag) {
        if (value.empty()) return true;
        if (AnsiEqualNoCase(value, keyword)) {
            flag = 1;
            return true;
        }
        if (value.front() == '!' && AnsiEqualNoCase(value.substr(1), keyword)) {
            flag = 0;
            return true;
        }
        return false;
    }

    // FileLine uses the pointer without a null test, so each position that FileOptions marks as
    // kFlag needs a case here. TextOf has the same duty for kText positions.
    static std::int16_t* FlagOf(FileDescriptionEntry& e, int position) {
        switch (position) {
            case kOptCopy:
                return &e.copy;
            case kOptDecompress:
                return &e.decompress;
            case kOptReadOnly:
                return &e.read_only;
            case kOptRemove:
                return &e.remove;
            case kOptRoot:
                return &e.root;
            case kOptSetTimeStamp:
                return &e.set_timestamp;
            case kOptShared:
                return &e.shared;
            case kOptSystem:
                return &e.system;
            case kOptVital:
                return &e.vital;
            default:
                return nullptr;
        }
    }

    static std::string* TextOf(FileDescriptionEntry& e, int position) {
        switch (position) {
            case kOptAppend:
                return &e.append;
            case kOptBackup:
                return &e.backup;
            case kOptDate:
                return &e.date;
            case kOptDestination:
                return &e.destination;
            case kOptRename:
                return &e.rename;
            default:
                return nullptr;
        }
    }

    // Parts left out keep the entry's initial value and parts beyond the array are dropped. Each
    // number is cut to 16 bits, so "65537" gives 1.
    static void Version(std::string_view text, FileDescriptionEntry& e) {
        std::vector<std::string_view> parts = Split(text, '.');
        for (std::size_t i = 0; i < parts.size() && i < e.version.size(); ++i)
            e.version[i] = static_cast<std::uint16_t>(Number(parts[i]));
    }

    // Piece 0 holds the key and disk id, piece 1 the file name, and option pos stands in piece 2 +
    // pos. Options are told apart by position alone, so empty ones still need their commas.
    bool FileLine(std::string_view text) {
        std::vector<std::string_view> pieces = Split(text, ',');
        if (pieces.size() < 2 + kOptionCount) return Fail(kMsgTooFewFields);
        auto e = std::make_unique<FileDescriptionEntry>();
        if (!KeyAndDisk(pieces[0], *e)) return false;
        e->file_name = std::string(pieces[1]);
        for (int pos = 0; pos < kOptionCount; ++pos) {
            std::string_view value = pieces[2 + static_cast<std::size_t>(pos)];
            const OptionSpec& option = FileOptions()[static_cast<std::size_t>(pos)];
            bool ok = true;
            switch (option.kind) {
                case OptionKind::kText:
                    *TextOf(*e, pos) = std::string(value);
                    break;
                case OptionKind::kFlag:
                    ok = Flag(value, option.keyword, *FlagOf(*e, pos));
                    break;
                case OptionKind::kOverwrite:
                    if (!value.empty()) {
                        auto v = OverwriteValue(value);
                        ok = v.has_value();
                        e->overwrite = v.value_or(kDefaultFlag);
                    }
                    break;
                case OptionKind::kNumber:
                    if (pos == kOptSize)
                        e->size = Number(value);
                    else if (pos == kOptTimeToCopy)
                        e->time_to_copy = Number(value);
                    else
                        e->reserved = static_cast<std::int16_t>(Number(value));
                    break;
                case OptionKind::kVersion:
                    Version(value, *e);
                    break;
            }
            // The message number follows from the option's position. Only the flag and overwrite
            // kinds can clear ok, so those positions are the ones that need a text in the string
            // table.
            if (!ok) return Fail(static_cast<std::uint16_t>(kMsgBadOptionBase + pos));
        }
        model_.AddEntry(std::move(e), *section_);
        return true;
    }

    // Entries are checked after the reading is over, when the line counter no longer points at
    // them, so the message names the file or the disk instead.
    bool EntryFail(std::uint16_t message, FormatArg second) {
        ErrorMessage(message, {std::string_view(path_), second});
        return false;
    }

    // Needs settled values, because a default can cause a conflict too. With STF_BACKUP set to
    // "*", an entry with Append and no Backup of its own has received "*" and fails here, since
    // only " " counts as no backup.
    bool CheckEntry(const FileDescriptionEntry& e) {
        if (!model_.FindMedia(e.disk_id))
            return EntryFail(kMsgNoMediaForDisk, static_cast<std::int32_t>(e.disk_id));
        std::string_view name = e.file_name;
        if (e.copy == 1 && e.remove == 1) return EntryFail(kMsgCopyAndRemove, name);
        if (!e.append.empty() && (!e.rename.empty() || e.root == 1 || e.backup != " "))
            return EntryFail(kMsgAppendConflict, name);
        if (!e.rename.empty() && e.root == 1) return EntryFail(kMsgRenameConflict, name);
        return true;
    }

    const char* path_;
    InfModel& model_;
    Mode mode_ = Mode::kNone;
    InfSection* section_ = nullptr;
    std::uint16_t line_ = 0;
};

// Needs the fully read file, as media, defaults and file sections may come in any order. Every
// entry is settled before the checks start; the chapter sequence is tested next, and partner rings
// are linked only in a model that passed.
bool Reader::PostPass() {
    const InfDefaults& d = model_.defaults;
    for (FileDescriptionEntry* e = model_.all_entries; e; e = e->next_all) {
        // An entry without a time takes the common one or, failing that, its size: with d.time at
        // 0 and a size of 5000 the time becomes 5000.
        if (e->time_to_copy == 0) e->time_to_copy = d.time ? d.time : e->size;
        auto settle = [](std::int16_t& flag, std::int16_t def) {
            if (flag == kDefaultFlag) flag = def;
        };
        settle(e->copy, d.copy);
        settle(e->decompress, d.decompress);
        settle(e->read_only, d.read_only);
        settle(e->root, d.root);
        settle(e->set_timestamp, d.set_time);
        settle(e->vital, d.vital);
        settle(e->overwrite, d.overwrite);
        // Must follow the settling, since the 0 may come from the default. An entry that is not
        // copied adds no time and has nothing to decompress.
        if (e->copy == 0) {
            e->time_to_copy = 0;
            e->decompress = 0;
        }
        if (e->backup.empty()) e->backup.assign(1, d.backup ? '*' : ' ');
    }
    for (FileDescriptionEntry* e = model_.all_entries; e; e = e->next_all)
        if (!CheckEntry(*e)) return false;
    if (!CheckChapterSequence(model_)) return false;
    LinkPartnerRings(model_);
    return true;
}

class DosReadHandle {
public:
    explicit DosReadHandle(const char* path) {
        dos::OpenMode mode;
        // Other programs may read the file meanwhile but not write to it, so the text cannot
        // change between two chunks.
        mode.share = dos::Share::kDenyWrite;
        ok_ = path && *path && dos::Open(path, mode, handle_) == dos::kOk;
    }
    ~DosReadHandle() {
        if (ok_) dos::Close(handle_);
    }
    DosReadHandle(const DosReadHandle&) = delete;
    DosReadHandle& operator=(const DosReadHandle&) = delete;
    bool ok() const { return ok_; }
    long Read(char* buf, std::size_t room) {
        std::size_t done = 0;
        return dos::Read(handle_, buf, room, done) == dos::kOk ? static_cast<long>(done) : -1;
    }

private:
    std::uint16_t handle_ = 0;
    bool ok_ = false;
};

}  // namespace

bool ReadInf(const char* path, InfModel& model, std::span<char> buffer) {
    std::string_view shown = path ? path : "";
    DosReadHandle file(path);
    if (!file.ok()) {
        ErrorMessage(kMsgInfOpen, {shown});
        return false;
    }
    Reader reader(path ? path : "", model);
    LineSplitter splitter;
    LineSplitter::Result result = splitter.Run(
        buffer, [&](char* buf, std::size_t room) { return file.Read(buf, room); },
        [&](std::string_view line, std::uint16_t skipped) { return reader.Line(line, skipped); });
    switch (result) {
        case LineSplitter::Result::kDone:
            return reader.PostPass();
        case LineSplitter::Result::kReadError:
        case LineSplitter::Result::kLineTooLong:
            // A line that does not fit the buffer cannot be read whole: the file is refused,
            // not cut.
            ErrorMessage(kMsgInfRead, {shown});
            return false;
        case LineSplitter::Result::kStopped:
            break;
    }
    return false;
}

}  // namespace merok::mcomstf
