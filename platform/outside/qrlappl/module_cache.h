// The compiled-module cache of an application: the compiled form of its global and screen
// modules kept beside the file ("<file>.zsc", docs/application-format.md), each module under a
// digest of what it was compiled from, so that a run loads what is unchanged instead of
// compiling it. The cache is hostile input: anything damaged, foreign or stale in it is
// ignored and rebuilt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merok::qrlappl {

using Digest = std::array<std::uint8_t, 32>;  // SHA-256

Digest Sha256Of(std::span<const std::uint8_t> bytes);
// SHA-256 over parts, each preceded by its length, so that no two lists of parts hash alike
// by moving bytes between them.
Digest DigestOf(std::initializer_list<std::string_view> parts);

// The cache's name for an application file.
std::string ModuleCachePath(const std::string& application_path);
// Whether the cache of an application may be read and written: not for a locked copy (it runs
// as it was shipped, from its own sources only) and not for a file the user may not write (a
// read-only place, such as an installed or shared copy, gets nothing written beside it).
bool ModuleCacheAllowed(const std::string& application_path, bool locked);

// What a session's modules are compiled against: the interpreter's version, the format of its
// compiled modules and the build of the code that compiles them and registers the host's
// procedures and classes in the session (the shared objects holding the `code` addresses, by
// their files' identity: a rebuilt library compiles again).
Digest CompilerDigest(std::uint32_t session, std::initializer_list<const void*> code);
// A module's record stream through ZSISAVE (each record u16 type, u16 length, data); empty when
// it cannot be saved.
std::vector<std::uint8_t> SaveModuleStream(std::uint32_t session, std::uint32_t module);
// Loads a record stream through ZSILOAD, which checks it whole and runs the module's
// module-level statements; 0 and the module, or the interpreter's status.
std::uint16_t LoadModuleStream(std::uint32_t session, const std::vector<std::uint8_t>& stream,
                               std::uint32_t* module);

// A module as the cache keeps it: its name, the key of what it was compiled from and its
// record stream.
struct CachedModule {
    std::string name;
    Digest key{};
    std::vector<std::uint8_t> stream;
};
// The modules of a cache file's bytes; nothing when the bytes are damaged (digest, counts,
// lengths, bytes left over) or made for another application file or compiler.
std::optional<std::vector<CachedModule>> DecodeModuleCache(std::span<const std::uint8_t> bytes,
                                                          const std::string& application_name,
                                                          const Digest& compiler);
// The cache file's bytes; empty when a name or a count is beyond its limits.
std::vector<std::uint8_t> EncodeModuleCache(const std::string& application_name, const Digest& compiler,
                                            const std::vector<CachedModule>& modules);

class ModuleCache {
public:
    // Reads the cache of the application file when `allowed`; a missing, damaged or foreign
    // cache, one made by another compiler (`compiler` differs) or one the user does not own
    // alone is ignored. Nothing is read or written when not allowed.
    ModuleCache(const std::string& application_path, bool allowed, const Digest& compiler);

    // The stored record stream of the module made from `key`, or null.
    const std::vector<std::uint8_t>* Find(const std::string& name, const Digest& key) const;
    // Keeps a module's record stream for the next Save; `fresh` false for a module that was
    // found here and is kept as it was.
    void Keep(const std::string& name, const Digest& key, std::vector<std::uint8_t> stream,
              bool fresh);
    // Writes the kept modules when they differ from what was read: a temporary file beside
    // the application renamed over the cache. False when not allowed or not written.
    bool Save();

private:
    std::string path_;
    std::string application_name_;  // the file's name: a cache copied beside another file is not used
    bool allowed_ = false;
    bool changed_ = false;
    Digest compiler_{};
    std::vector<CachedModule> read_;
    std::vector<CachedModule> kept_;
};

}  // namespace merok::qrlappl
