// Hand-assembled modules for the interpreter tests: symbol records and bytecode with labels.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "script/core/opcodes.h"
#include "script/core/symbol_table.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script::testing {

// A label may be used before or after it is bound. While at is SIZE_MAX, jumps only record their
// operand offset in fixups, and Bind fills them in later.
struct Label {
    std::size_t at = SIZE_MAX;
    std::vector<std::size_t> fixups;  // operand offsets whose jump targets this label
};

// Writes straight into the module it is given, which must outlive the builder. A test adds symbol
// records first, since their 16-bit offsets serve as operands, then calls Body and emits that
// procedure's code before starting the next one.
class ModuleBuilder {
public:
    explicit ModuleBuilder(ScriptModule& m) : m_(m) {}
    ScriptModule& module() { return m_; }

    // --- symbols ---
    void Put16(std::size_t off, std::uint16_t v) {
        m_.symbols.set_u16(static_cast<std::uint32_t>(off), v);
    }
    std::uint16_t Get16(std::size_t off) const {
        return m_.symbols.u16(static_cast<std::uint32_t>(off));
    }
    std::uint16_t Intern(std::string_view text) {
        std::uint16_t off = 0;
        // The length is passed as 16 bits and the name's offset comes back through off.
        InternName(text.data(), static_cast<std::uint16_t>(text.size()), HashName(text), off,
                   m_.names);
        return off;
    }
    // The offset returned is the handle that tests use as an operand and as the base for the sym::
    // fields. The record is added to its table first and its name offset is written afterwards.
    std::uint16_t Record(std::uint8_t kind, std::uint8_t flags, std::string_view name,
                         std::size_t size, TableRef table) {
        std::uint16_t s = ReserveSymbolSpace(static_cast<std::uint16_t>(size), m_);
        AddSymbolRecord(m_, s, HashName(name), kind, flags, table);
        Put16(s + sym::kName, Intern(name));
        return s;
    }
    // A module variable of a declared type word in the data block.
    std::uint16_t ModuleVar(std::string_view name, std::uint16_t type_word,
                            std::uint16_t second = 0) {
        // The size depends on the type word: with bit 0x1000 set it is taken from second, type
        // word 0 takes 16 bytes, and others take 8. A LONG in the tests, type word 2, therefore
        // gets 8.
        std::uint16_t size = type_word & 0x1000 ? second : type_word == 0 ? 16 : 8;
        std::uint16_t off = ReserveDataSpace(size, true, m_);
        return Var(name, kStoreModule, type_word, off, second, TableRef::Module(0));
    }
    // The meaning of where follows the storage kind: a data block offset for a module variable, a
    // local offset for a local, a position number for a parameter.
    std::uint16_t Var(std::string_view name, std::uint8_t storage, std::uint16_t type_word,
                      std::uint16_t where, std::uint16_t second, TableRef table) {
        std::uint8_t flags = static_cast<std::uint8_t>(
            storage | (storage == kStoreParameter ? kSymFlagParameter : 0));
        std::uint16_t s = Record(kSymVariable, flags, name, sym::kVariableSize, table);
        Put16(s + sym::kTypeWord, type_word);
        Put16(s + sym::kStorage, where);
        Put16(s + sym::kSecondWord, second);
        return s;
    }
    // A FUNCTION or SUB with parameters of the given type words; locals are added with Local().
    std::uint16_t Proc(std::uint8_t kind, std::string_view name,
                       std::initializer_list<std::uint16_t> params = {},
                       std::uint16_t result_type = 0, std::uint16_t stack_need = 8) {
        // The entry point is not set here, so Body must be called before the procedure can run.
        std::uint16_t p =
            Record(kind, kSymFlagPublic, name, sym::kProcedureSize, TableRef::Module(0));
        Put16(p + sym::kTypeWord, result_type);
        Put16(p + sym::kParamCount, static_cast<std::uint16_t>(params.size()));
        Put16(p + sym::kStackNeed, stack_need);
        std::uint16_t number = 0;
        // A FUNCTION keeps its result in a nameless parameter numbered 0, so its declared
        // parameters start at 1, while those of a SUB start at 0. kParamCount leaves the result
        // out.
        if (kind == kSymFunction) Var("", kStoreParameter, result_type, number++, 0, Locals(p));
        int i = 0;
        for (std::uint16_t tw : params) {
            // Parameters are named P0, P1 and so on. The single digit is made by adding to '0',
            // which holds for up to ten parameters.
            char n[8] = {'P', static_cast<char>('0' + i++), 0};
            Var(n, kStoreParameter, tw, number++, 0, Locals(p));
        }
        return p;
    }
    static TableRef Locals(std::uint16_t proc) {
        return TableRef::InBlock(static_cast<std::uint16_t>(proc + sym::kLocalTable));
    }
    std::uint16_t Local(std::uint16_t proc, std::string_view name, std::uint16_t type_word,
                        std::uint16_t size) {
        // The new variable starts where the local area ended, and the area then grows by size.
        // After a 4-byte local, the next one lies 4 bytes further on, with no padding.
        std::uint16_t off = Get16(proc + sym::kLocalSize);
        Put16(proc + sym::kLocalSize, static_cast<std::uint16_t>(off + size));
        return Var(name, kStoreLocal, type_word, off, 0, Locals(proc));
    }
    // Room for an ON ERROR record in the local area; answers the local offset.
    std::uint16_t HandlerSlot(std::uint16_t proc) {
        // Only space is claimed and no symbol record is made, so the code can reach the slot by
        // this offset alone.
        std::uint16_t off = Get16(proc + sym::kLocalSize);
        Put16(proc + sym::kLocalSize, static_cast<std::uint16_t>(off + 16));
        return off;
    }
    // The procedure's body starts here.
    void Body(std::uint16_t proc) { Put16(proc + sym::kEntry, m_.code.used); }

    // --- code ---
    std::size_t Here() const { return m_.code.used; }
    ModuleBuilder& Op(std::uint8_t op) {
        EmitOpcode(op, m_);
        return *this;
    }
    ModuleBuilder& U8(std::uint8_t v) {
        EmitOpcode(v, m_);
        return *this;
    }
    ModuleBuilder& U16(std::uint16_t v) {
        // The low byte goes first: 0x1234 is emitted as 0x34, 0x12.
        U8(static_cast<std::uint8_t>(v));
        return U8(static_cast<std::uint8_t>(v >> 8));
    }
    ModuleBuilder& Op16(std::uint8_t op, std::uint16_t v) { return Op(op).U16(v); }
    ModuleBuilder& Line(std::uint16_t n) { return Op16(BC_LINE, n); }
    ModuleBuilder& Int(std::int16_t n) {
        return Op16(BC_PUSH_INT16, static_cast<std::uint16_t>(n));
    }
    ModuleBuilder& Str(std::string_view text) { return Op16(BC_PUSH_STR, Intern(text)); }
    ModuleBuilder& Print(std::uint8_t count = 1) { return Op(BC_PRINT).U8(count); }
    ModuleBuilder& Say(std::string_view text) { return Str(text).Print(); }
    // This only opens the frame. The caller pushes the arguments next and then emits BC_CALL
    // itself.
    ModuleBuilder& Call(std::uint16_t proc) { return Op16(BC_FRAME, proc); }
    ModuleBuilder& Jump(std::uint8_t op, Label& l) {
        Op(op);
        // Here() is now the offset of the operand, so it must be noted before the placeholder is
        // emitted. If the label is already bound, as for a loop going back, the placeholder is
        // patched at once.
        l.fixups.push_back(Here());
        U16(0);
        if (l.at != SIZE_MAX) Patch(l.fixups.back(), l.at);
        return *this;
    }
    // ON ERROR [n] GOTO label, with its handler stub.
    ModuleBuilder& OnErrorGoto(std::int16_t n, std::uint16_t slot, Label& l) {
        Op(BC_ONERROR_GOTO).U16(static_cast<std::uint16_t>(n)).U16(slot);
        Op(BC_HANDLER_ENTRY);
        return Jump(BC_JUMP, l);
    }
    ModuleBuilder& OnErrorResumeNext(std::int16_t n, std::uint16_t slot) {
        return Op(BC_ONERROR_RESUME_NEXT).U16(static_cast<std::uint16_t>(n)).U16(slot);
    }
    ModuleBuilder& Raise(std::int16_t n) { return Int(n).Op(BC_ERROR); }
    void Bind(Label& l) {
        // A label that is never bound leaves its operands at 0, which makes the jump land on the
        // instruction right after it.
        l.at = Here();
        for (std::size_t f : l.fixups) Patch(f, l.at);
    }
    void Patch(std::size_t operand, std::size_t target) {
        // Distances count from the byte after the two-byte operand: operand 10 and target 20 give
        // 8, while target 4 gives -8. Subtracting as signed 64-bit values keeps backward jumps
        // from wrapping.
        auto rel = static_cast<std::int16_t>(static_cast<std::int64_t>(target) -
                                             static_cast<std::int64_t>(operand + 2));
        PatchCodeWord(static_cast<std::uint16_t>(operand), static_cast<std::uint16_t>(rel), m_);
    }

private:
    ScriptModule& m_;
};

}  // namespace merok::script::testing
