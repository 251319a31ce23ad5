// Compiles source snippets into a module of their own, for the declaration and linker tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/declarations.h"
#include "script/compiler/scanner_token_source.h"
#include "script/compiler/tests/parse_harness.h"
#include "script/core/module_image.h"
#include "script/core/values/run_error.h"

namespace decl_test {

using namespace merok::script;
using parser_test::Report;

struct Compiled {
    std::unique_ptr<ModuleLists> lists = std::make_unique<ModuleLists>();
    std::unique_ptr<ScriptModule> module = std::make_unique<ScriptModule>();
    std::vector<Report> reports;
    std::string trees;           // the statements handed to the code generator
    std::vector<int> immediate;  // and their immediate flags
    std::vector<int> ids() const {
        std::vector<int> v;
        for (const Report& r : reports) v.push_back(r.id);
        return v;
    }
};

// prepare runs on the fresh module before the text is compiled (symbols a host would have
// registered, a session).
inline std::unique_ptr<Compiled> Compile(const std::string& text, ConstantEvaluator evaluate = {},
                                         const char* name = "M",
                                         const std::function<void(ScriptModule&)>& prepare = {}) {
    auto c = std::make_unique<Compiled>();
    InitModuleImage(nullptr, c->lists.get(), kDefaultBlockSize, kDefaultBlockSize,
                    kDefaultBlockSize, 0, *c->module);
    SetModuleName(*c->module, name);
    if (prepare) prepare(*c->module);
    parser_test::g_reports = &c->reports;
    parser_test::g_stopAfter = 0;
    CompileContext ctx;
    TextSource source{text, 0};
    ScannerTokenSource tokens(
        ReadTextSource, nullptr, &source, {},
        [&ctx](std::string_view n, NameScope s) { return LookupCallable(n, s, ctx); });
    parser_test::Recorder recorder;
    ctx.generator = &recorder;
    ctx.decls.evaluate = std::move(evaluate);
    InitCompileContext(ctx, parser_test::RecordError, tokens, c->module.get(), nullptr);
    try {
        CompileModule(ctx);
    } catch (const ScriptException&) {
    }
    parser_test::g_reports = nullptr;
    c->trees = recorder.dump;
    c->immediate = recorder.immediate;
    return c;
}

// The run-time error f raises, 0 when none.
inline int RunErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScriptException& e) {
        return RunErrorNumberOf(e);
    }
    return 0;
}

inline std::uint16_t Find(const ScriptModule& m, TableRef table, const std::string& name) {
    const std::uint16_t off = FindName(name, m.names);
    return off == kNoName ? 0 : FindSymbol(m, HashName(name), off, table);
}

}  // namespace decl_test
