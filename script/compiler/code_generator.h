// The code generator: turns each finished statement's parse tree into bytecode appended to
// the code block of the module being compiled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/compiler/compile_context.h"

namespace merok::script {

namespace codegen {

inline constexpr std::uint8_t kStError = 14;

// An operator's static type, the conversion of its operands and the choice of the generic
// opcode; reported: typing it (or an operand along its chain) reported an error.
struct Typing {
    std::uint8_t type = kStError, conv = 0;
    bool generic = false, reported = false;
};

// What an emitter has worked out about the nodes of one statement, by node: an open-addressing
// table whose entries belong to a generation, so that emptying it for the next statement
// neither frees nor touches its storage.
template <class V>
class NodeMemo {
public:
    void Clear() {
        count_ = 0;
        if (slots_.size() > kKeptSlots) {  // a long statement's table is given back
            slots_ = {};
            generation_ = 1;
        } else if (++generation_ == 0) {
            for (Slot& s : slots_) s.generation = 0;
            generation_ = 1;
        }
    }
    const V* Find(const void* key) const {
        if (slots_.empty()) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.generation != generation_) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    bool Contains(const void* key) const { return Find(key) != nullptr; }
    // Adds the entry unless the key has one already (one probe for both).
    void Emplace(const void* key, const V& value) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.generation != generation_) {
                s = Slot{key, generation_, value};
                ++count_;
                return;
            }
            if (s.key == key) return;
        }
    }

private:
    static constexpr std::size_t kKeptSlots = 4096;
    struct Slot {
        const void* key = nullptr;
        std::uint32_t generation = 0;
        V value{};
    };
    static std::size_t Hash(const void* key) {
        std::uint64_t h = (reinterpret_cast<std::uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
    void Place(const void* key, const V& value) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Hash(key) & mask;
        while (slots_[i].generation == generation_) i = (i + 1) & mask;
        slots_[i] = Slot{key, generation_, value};
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& s : old)
            if (s.generation == generation_) Place(s.key, s.value);
    }
    std::vector<Slot> slots_;
    std::uint32_t generation_ = 1;
    std::size_t count_ = 0;
};

// An emitter's working storage: the typings and the compile-time constancy of the statement's
// operators, the static types of its other expression nodes (kept only for a typing that
// reported nothing, so that one which reports is worked out, and reports, at each use as
// before), and the stack of operator chains being walked.
struct EmitterMemos {
    NodeMemo<Typing> typings;
    NodeMemo<std::uint8_t> operandTypes;
    NodeMemo<bool> constants;
    std::vector<ParseNode*> chains;
};

}  // namespace codegen

// One open loop or procedure: kind 0 FORALL, 1 FOR, 2 DO, or the procedure's symbol kind
// (7, 8, 9), the head of its chain of EXIT jumps, and a FOR loop's counter.
struct BlockRecord {
    std::uint16_t kind = 0;
    std::uint16_t exitChain = 0;
    std::uint16_t counter = 0;  // a FOR loop's counter variable
};

class CodeGenerator final : public StatementGenerator {
public:
    std::uint16_t Generate(ParseNode* statement, CompileContext& ctx) override;

    // Stack-depth counters, in value slots.
    std::uint16_t depth = 0;
    std::uint16_t maxDepth = 0;
    std::uint16_t procedure = 0;  // procedure symbol whose body is being compiled, 0 none
    std::uint16_t bodyStart = 0;  // code offset where that body starts
    std::vector<BlockRecord> blocks;

    // The working storage of the emitters open now (one per nesting, a declaration constant
    // evaluated inside a statement opening its own), kept for the next statements.
    codegen::EmitterMemos& OpenEmitterMemos();
    void CloseEmitterMemos() { --openMemos_; }

private:
    std::vector<std::unique_ptr<codegen::EmitterMemos>> memos_;
    std::size_t openMemos_ = 0;
};

// Installs a code generator for one compilation (the context keeps a pointer to it).
void AttachCodeGenerator(CodeGenerator& generator, CompileContext& ctx);

}  // namespace merok::script
