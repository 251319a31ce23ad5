/*
 * Renders compiled module code as text by walking it one instruction at a time. The length of each
 * instruction gives the start of the next, so the walk must begin on an instruction boundary. The
 * opcode and its operand kind choose how the operand bytes are shown, and names come from the
 * module's symbol block and name pool.
 */
#include "script/compiler/disassembler.h"

#include <cstdio>

#include "script/core/module_image.h"
#include "script/core/opcodes.h"
#include "script/core/symbol_table.h"

namespace merok::script {
namespace {

// Falls back to the bare number when the offset is 0, the symbol's first 8 bytes would pass the
// used block, or its name lies outside the pool.
std::string SymbolText(const ScriptModule& m, std::uint16_t s) {
    if (s == 0 || s + 8u > m.symbols.used) return std::to_string(s);
    const std::uint16_t name = SymbolName(m, s);
    if (name == 0 || name == kNoName || name >= m.names.used) return std::to_string(s);
    return std::string(NameAt(m.names, name));
}

}  // namespace

std::string DisassembleCode(const ScriptModule& m, std::uint16_t from, std::uint16_t to) {
    const auto code = m.code.bytes().first(m.code.used);
    const std::size_t end = to == 0 || to > code.size() ? code.size() : to;
    std::string out;
    char buf[64];
    for (std::size_t at = from; at < end;) {
        const auto len = instruction_length(code, at);
        std::snprintf(buf, sizeof buf, "%04zx ", at);
        out += buf;
        if (!len) {
            out += "??\n";
            break;
        }
        const std::uint8_t op = code[at];
        out += opcode_info(op).name;
        auto word = [&](std::size_t o) {
            // Operands are stored low byte first: bytes 34 12 read as 0x1234.
            return static_cast<std::uint16_t>(code[o] | (code[o + 1] << 8));
        };
        if (op == BC_FILE || op == BC_BUILTIN) {
            for (std::size_t i = 1; i < *len; ++i) out += " " + std::to_string(code[at + i]);
        } else if (op == BC_ON_GOTO || op == BC_ON_GOSUB) {
            out += " " + std::to_string(code[at + 1]);
            // Each jump word counts from the byte after itself: at offset 10, the first word (i =
            // 2) holding 6 gives 10 + 2 + 2 + 6 = 20.
            for (std::size_t i = 2; i + 1 < *len; i += 2)
                out += " ->" + std::to_string(at + i + 2 + static_cast<std::int16_t>(word(at + i)));
        } else if (operand_kind(op) == OperandKind::kJump) {
            // The cast keeps backward jumps negative: 0xFFFD is -3, which leads back to this
            // instruction.
            out += " ->" + std::to_string(at + 3 + static_cast<std::int16_t>(word(at + 1)));
        } else if (operand_kind(op) == OperandKind::kName) {
            const std::uint16_t name = word(at + 1);
            out += " \"" +
                   (name < m.names.used ? std::string(NameAt(m.names, name)) : std::string()) +
                   "\"";
        } else if (operand_kind(op) == OperandKind::kSymbol) {
            out += " " + SymbolText(m, word(at + 1));
            if (op == BC_FORALL_INIT || op == BC_FORALL_NEXT)
                out += " ->" + std::to_string(at + 5 + static_cast<std::int16_t>(word(at + 3)));
            else if (*len == 5)
                out += " " + std::to_string(word(at + 3));
        } else if (op == BC_PUSH_INT8) {
            out += " " + std::to_string(static_cast<std::int8_t>(code[at + 1]));
        } else {
            for (std::size_t i = 1; i < *len; ++i) out += " " + std::to_string(code[at + i]);
        }
        out += "\n";
        at += *len;
    }
    return out;
}

}  // namespace merok::script
