// The code generator: turns each finished statement's parse tree into bytecode appended to
// the code block of the module being compiled.
#pragma once

#include <cstdint>
#include <vector>

#include "script/compiler/compile_context.h"

namespace merok::script {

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
};

// Installs a code generator for one compilation (the context keeps a pointer to it).
void AttachCodeGenerator(CodeGenerator& generator, CompileContext& ctx);

}  // namespace merok::script
