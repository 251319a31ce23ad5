// The code generator's entry points: a finished statement's code, and the evaluator of
// declaration constants that compiles and runs their code.
#include "script/compiler/code_generator.h"

#include "script/compiler/emitter.h"

namespace merok::script {

std::uint16_t CodeGenerator::Generate(ParseNode* statement, CompileContext& ctx) {
    if (ctx.module == nullptr || statement == nullptr) return 0;
    const std::uint16_t start = ctx.module->code.used;
    codegen::Emitter e(*this, ctx);
    e.Statement(statement);
    if (depth > maxDepth) maxDepth = depth;
    depth = 0;
    return start;
}

codegen::EmitterMemos& CodeGenerator::OpenEmitterMemos() {
    if (openMemos_ == memos_.size()) memos_.push_back(std::make_unique<codegen::EmitterMemos>());
    codegen::EmitterMemos& m = *memos_[openMemos_++];
    m.typings.Clear();
    m.operandTypes.Clear();
    m.constants.Clear();
    m.chains.clear();
    return m;
}

void AttachCodeGenerator(CodeGenerator& generator, CompileContext& ctx) {
    ctx.generator = &generator;
    // Constant expressions that are more than a literal are compiled and run.
    if (!ctx.decls.evaluate)
        ctx.decls.evaluate = [&generator](ParseNode* e, ValueSlot& out, std::uint8_t wanted,
                                          CompileContext& c) {
            if (c.module == nullptr) return -1;
            codegen::Emitter emitter(generator, c);
            return emitter.EvaluateDeclarationConstant(e, out, wanted);
        };
}

}  // namespace merok::script
