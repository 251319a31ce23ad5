// The rewrite engine: the old statement file is copied without the statements it replaces
// into a temporary file beside it, the new statements are appended, the old file becomes the
// backup and the temporary file takes its name.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "bcfedit.h"
#include "install/bcfedit/bcf_format.h"
#include "platform/kernel/dos_file.h"

namespace dos = merok::kernel::dos;
namespace bcf = merok::bcfedit;

namespace {

constexpr const char* kTemporaryName = "BCFJTMP.PQR";

class File {
public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::uint16_t* out() { return &h_; }
    std::uint16_t get() const { return h_; }
    void Close() {
        if (h_) dos::Close(h_);
        h_ = 0;
    }

private:
    std::uint16_t h_ = 0;
};

// A file of ours, made only where no file of that name exists yet.
std::uint16_t CreateNew(const std::string& path, File& file) {
    dos::OpenMode mode;
    mode.access = dos::Access::kWrite;
    mode.share = dos::Share::kDenyAll;
    mode.create = true;
    mode.create_new = true;
    return dos::Open(path, mode, *file.out());
}

bool WriteAll(File& file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    return dos::Write(file.get(), bytes.data(), bytes.size(), done) == dos::kOk &&
           done == bytes.size();
}

bool ReadAll(File& file, std::vector<std::uint8_t>& bytes) {
    std::array<std::uint8_t, 4096> block;
    for (;;) {
        std::size_t got = 0;
        if (dos::Read(file.get(), block.data(), block.size(), got) != dos::kOk) return false;
        if (got == 0) return true;
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(got));
    }
}

// The directory part of a path, with its separator (empty: the current directory).
std::string DirectoryOf(const std::string& path) {
    std::size_t cut = path.find_last_of("\\/");
    if (cut != std::string::npos) return path.substr(0, cut + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return {};
}

// The file part's extension replaced by "bak" (".bak" added when it has none); a '.' in a
// directory name is left alone.
std::string BackupPathOf(const std::string& path) {
    std::size_t name = DirectoryOf(path).size();
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name) return path + ".bak";
    return path.substr(0, dot + 1) + "bak";
}

std::int16_t Rewrite(const std::string& path, std::span<const bcf::BcfStatement> records) {
    for (const bcf::BcfStatement& r : records)
        if (!bcf::WritableRecord(r)) return BCF_BAD_RECORD;

    File old_file;
    dos::OpenMode read_mode;
    read_mode.share = dos::Share::kDenyWrite;
    bool had_old = dos::Open(path, read_mode, *old_file.out()) == dos::kOk;
    std::string temporary = DirectoryOf(path) + kTemporaryName;
    const std::string& output_path = had_old ? temporary : path;

    File output;
    // A temporary file left over by an earlier failed run is ours to replace; the new one is
    // still made only where nothing of that name stands.
    if (had_old) dos::DeleteFile(temporary);
    if (CreateNew(output_path, output) != dos::kOk) return BCF_CANNOT_CREATE;

    if (had_old) {
        std::vector<std::uint8_t> old_bytes;
        std::optional<std::vector<std::uint8_t>> kept;
        if (ReadAll(old_file, old_bytes)) kept = bcf::CopyStatements(old_bytes, records);
        if (!kept || !WriteAll(output, *kept)) {
            output.Close();
            old_file.Close();
            dos::DeleteFile(temporary);
            return BCF_MALFORMED;
        }
    }
    for (const bcf::BcfStatement& r : records) {
        std::string text = bcf::StatementText(r, had_old);
        WriteAll(output,
                 std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    output.Close();
    if (!had_old) return BCF_OK;

    old_file.Close();
    std::string backup = BackupPathOf(path);
    dos::DeleteFile(backup);
    if (dos::RenameFile(path, backup) != dos::kOk) return BCF_BACKUP_RENAME;
    if (dos::RenameFile(temporary, path) == dos::kOk) return BCF_OK;

    // The rename failed: copy the temporary file into the target's place instead.
    File target, source;
    if (CreateNew(path, target) != dos::kOk) return BCF_COPY_OPEN_TARGET;
    if (dos::Open(temporary, read_mode, *source.out()) != dos::kOk) return BCF_COPY_OPEN_TEMP;
    std::vector<std::uint8_t> bytes;
    if (!ReadAll(source, bytes) || !WriteAll(target, bytes)) return BCF_COPY_WRITE;
    source.Close();
    target.Close();
    dos::DeleteFile(temporary);
    return BCF_OK;
}

}  // namespace

extern "C" int16_t BCFEDIT(const char* path, const char* dn, const char* dl, const char* dc,
                           const char* ac, const char* dd) {
    try {
        bcf::BcfStatement record = bcf::MakeStatement(dn, dl, dc, ac, dd);
        if (record.dn.empty() || record.dl.empty()) return BCF_BAD_RECORD;
        if (!path || !*path) return BCF_CANNOT_CREATE;
        return Rewrite(path, std::span(&record, 1));
    } catch (...) {
        return BCF_CANNOT_CREATE;
    }
}
