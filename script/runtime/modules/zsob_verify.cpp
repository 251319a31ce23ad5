// Load-time checks of a module image. Everything the run time and the linker follow is
// checked here once, so a damaged or hostile file is refused whole (36) before a module
// exists, instead of failing somewhere inside a run.
#include "script/runtime/modules/zsob_verify.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "script/core/opcodes.h"
#include "script/core/symbol_records.h"
#include "script/core/symbol_table.h"
#include "script/core/use_graph.h"
#include "script/runtime/containers/array_block.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {
namespace {

[[noreturn]] void Bad() {
    RaiseRunError(ZSI_S_FILEFORMAT);
}

std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t off) {
    if (off + 2 > b.size()) Bad();
    return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}

class Verifier {
public:
    explicit Verifier(const ZsobImage& image) : im_(image), h_(image.header) {}

    void Run() {
        Names();
        Symbols();
        Code();
        Lists();
    }

private:
    // Name pool: contiguous entries {u16 next, u16 length, bytes, NUL, pad} from offset 0;
    // bucket links name entries and end in 0xFFFF.
    void Names() {
        const auto& b = im_.names;
        entry_.assign(b.size() + 1, false);
        std::size_t at = 0;
        while (at < b.size()) {
            if (at + 4 > b.size()) Bad();
            std::size_t len = Word(b, at + 2);
            std::size_t size = (4 + len + 2) & ~std::size_t{1};
            if (at + size > b.size() || b[at + 4 + len] != 0) Bad();
            entry_[at] = true;
            at += size;
        }
        for (std::size_t e = 0; e < b.size(); e += 2) {
            if (!entry_[e]) continue;
            std::uint16_t next = Word(b, e);
            if (next != kNoName && !IsEntry(next)) Bad();
        }
        for (std::uint16_t head : h_.heads)
            Chain(head, [&](std::uint16_t e) { return Word(b, e); });
        if (!IsName(h_.name_offset)) Bad();
    }
    bool IsEntry(std::size_t e) const { return e < im_.names.size() && entry_[e]; }
    bool IsName(std::uint16_t off) const { return off >= 4 && IsEntry(off - 4u); }
    // A name-pool chain that ends in 0xFFFF within as many steps as there are entries.
    template <class Next>
    void Chain(std::uint16_t e, Next next) {
        for (std::size_t steps = im_.names.size() / 6 + 1; e != kNoName; e = next(e))
            if (!steps-- || !IsEntry(e)) Bad();
    }

    // Symbol block: each table's chains stay inside the block, end within a bounded walk,
    // and reach only records whose kind is known and whose whole record fits.
    void Symbols() {
        for (int t = 0; t < kModuleSymbolTables; ++t) Table(h_.tables[t].data(), t == 1 || t == 3);
    }
    std::uint16_t Sym(std::size_t off) const { return Word(im_.symbols, off); }
    std::uint8_t SymByte(std::size_t off) const {
        if (off >= im_.symbols.size()) Bad();
        return im_.symbols[off];
    }
    void Table(const std::uint8_t* t, bool references) {
        auto field = [&](int off) {
            return static_cast<std::uint16_t>(t[off] | (t[off + 1] << 8));
        };
        Walk(field(2), 2, references);
        for (int c = 0; c < kSymbolChains; ++c) Walk(field(6 + 4 * c), 4, references);
        for (int c = -1; c < kSymbolChains; ++c) {
            std::uint16_t tail = field(c < 0 ? 4 : 8 + 4 * c);
            if (tail) Record(tail, references);
        }
    }
    void TableAt(std::size_t off, bool references) {
        if (off + kSymbolTableSize > im_.symbols.size()) Bad();
        Table(im_.symbols.data() + off, references);
    }
    // Follows the link at `link` of each record from `first`.
    void Walk(std::uint16_t first, std::size_t link, bool references) {
        std::size_t steps = im_.symbols.size() / 8 + 1;
        for (std::uint16_t rec = first; rec; rec = Sym(rec + link)) {
            if (!steps--) Bad();
            Record(rec, references);
        }
    }
    void Record(std::uint16_t rec, bool references) {
        if (rec + 8u > im_.symbols.size()) Bad();
        std::uint8_t kind = SymByte(rec), flags = SymByte(rec + 1u);
        std::uint16_t name = Sym(rec + 6u);
        if (kind < kSymVariable || kind > kSymHostMethod) Bad();
        if (name != 0 && name != kNoName && !IsName(name)) Bad();
        if (references || (flags & kSymFlagReference)) {
            if (rec < sym::kReferencePrefix) Bad();
            return;
        }
        if (rec >= visited_.size()) visited_.resize(im_.symbols.size(), false);
        if (visited_[rec]) return;  // its own tables are checked once
        visited_[rec] = true;
        switch (kind) {
            case kSymVariable: {
                std::uint16_t tw = Sym(rec + sym::kTypeWord);
                Fits(rec, (tw & kTwArray)                    ? sym::kArrayVariableSize
                          : (tw & (kTwFixed | kTwNamedMask)) ? sym::kTypedVariableSize
                                                             : sym::kPlainVariableSize);
                Storage(rec, flags);
                break;
            }
            case kSymConstant:
                Fits(rec, sym::kConstantSize);
                break;
            case kSymFunction:
            case kSymSub:
                Procedure(rec);
                break;
            case kSymProperty:
                Fits(rec, sym::kPropertySize);
                Procedure(rec);
                Procedure(static_cast<std::uint16_t>(rec + sym::kProcedureSize));
                break;
            case kSymType:
            case kSymClass: {
                Fits(rec, kind == kSymType ? sym::kTypeSize : sym::kClassSize);
                Area outer = std::exchange(area_, {kStoreMember, Sym(rec + sym::kInstanceSize)});
                TableAt(rec + sym::kMemberTable, false);
                area_ = outer;
                break;
            }
            case kSymLabel:
                Fits(rec, sym::kLabelSize);
                break;
            case kSymExternal:
            case kSymHostMethod:
                Fits(rec, sym::kExternalBaseSize);
                break;
            case kSymHostClass:
                Fits(rec, sym::kHostClassSize);
                break;
            default:
                break;
        }
    }
    void Fits(std::uint16_t rec, std::size_t size) const {
        if (rec + size > im_.symbols.size()) Bad();
    }
    void Procedure(std::uint16_t rec) {
        Fits(rec, sym::kProcedureSize);
        std::uint16_t entry = Sym(rec + sym::kEntry);
        if (entry != 0 && entry >= im_.code.size()) Bad();
        // A frame larger than the value stack can never be entered: the run time addresses
        // a frame, and returns from it, by 16-bit offsets into that stack.
        if ((Sym(rec + sym::kParamCount) + 1u) * kSlotBytes > kValueStackSize ||
            Sym(rec + sym::kLocalSize) > kValueStackSize)
            Bad();
        Area outer = std::exchange(area_, {kStoreLocal, Sym(rec + sym::kLocalSize)});
        TableAt(rec + sym::kLocalTable, false);
        area_ = outer;
        TableAt(rec + sym::kLabelTable, false);
    }

    // Storage of a variable: a module variable lies inside the data block the loaded module
    // gets (the header's data size), a local inside its procedure's frame, a member inside
    // its TYPE's or CLASS's instance. A local or member found outside its procedure or TYPE
    // is checked when it is reached; parameters are slot numbers, checked at each call.
    void Storage(std::uint16_t rec, std::uint8_t flags) {
        const std::uint8_t cls = flags & 3;
        std::size_t limit;
        if (cls == kStoreModule)
            limit = h_.data_used;
        else if (cls == area_.cls)
            limit = area_.size;
        else
            return;
        if (Sym(rec + sym::kStorage) + StorageBytes(rec, flags) > limit) Bad();
    }
    // The bytes the run time reaches from a variable's storage: a fixed array's elements, a
    // record its TYPE's size, a dynamic array or LIST the handle.
    std::size_t StorageBytes(std::uint16_t rec, std::uint8_t flags) const {
        const std::uint16_t tw = Sym(rec + sym::kTypeWord);
        const std::uint16_t second =
            (tw & (kTwArray | kTwFixed | kTwNamedMask)) ? Sym(rec + sym::kSecondWord) : 0;
        if (tw & kTwList) return 4;
        if (!(tw & kTwArray)) return ElementBytes(tw, second);
        if (flags & kFlDeclared) return 4;
        const std::uint16_t at = Sym(rec + sym::kArrayDescriptorRef);
        ArrayDescriptor d;
        if (at != 0) {
            d.dimensions = SymByte(at + sym::kDimensions);
            if (d.dimensions > kMaxArrayDimensions) Bad();
            for (int i = 0; i < d.dimensions; ++i)
                d.bounds[i].count = Sym(at + sym::kBounds + 4u * i + 2);
        }
        return std::size_t{ArrayElementCount(d)} * ElementBytes(tw, second);
    }
    std::size_t ElementBytes(std::uint16_t tw, std::uint16_t second) const {
        if (tw & kTwFixed) return second;
        if (tw & kTwType) return second ? Sym(second + sym::kInstanceSize) : 0;
        if (tw & (kTwHostClass | kTwClass)) return 4;
        static constexpr std::uint8_t kSize[] = {16, 2, 4, 4, 8, 8, 4};
        const std::uint8_t dt = tw & 0xFF;
        return dt < 7 ? kSize[dt] : 16;
    }

    // A jump of the code: the instruction's offset and its target (ON GOTO has several).
    struct Jump {
        std::size_t from, to;
    };

    // Code: whole instructions from 0 to the used size; jumps land on instruction starts;
    // symbol, name and constant operands lie inside their blocks. Every loop passes a
    // statement start, where the host is polled and can stop the run: a jump back lands on one,
    // and an ON ERROR GOTO is followed by its handler stub, whose jump lands on one. The
    // module's own code, run at load where nothing polls, has no jump back at all.
    void Code() {
        const auto& code = im_.code;
        start_.assign(code.size() + 1, false);
        jumps_.clear();
        std::vector<std::size_t> handlers;
        for (std::size_t at = 0; at < code.size();) {
            auto len = instruction_length(code, at);
            if (!len) Bad();  // an opcode above 179, or an instruction cut off by the end
            start_[at] = true;
            std::uint8_t op = code[at];
            std::size_t end = at + *len;
            switch (operand_kind(op)) {
                case OperandKind::kJump:
                    jumps_.push_back({at, Target(end, Word(code, at + 1))});
                    break;
                case OperandKind::kJumpTable:
                    for (std::size_t e = at + 4; e <= end; e += 2)
                        jumps_.push_back({at, Target(e, Word(code, e - 2))});
                    break;
                case OperandKind::kSymbol: {
                    std::uint16_t s = Word(code, at + 1);
                    if (s != 0 && s + 8u > im_.symbols.size()) Bad();
                    // FORALL carries its loop's jump behind the alias symbol.
                    if (op == BC_FORALL_INIT || op == BC_FORALL_NEXT)
                        jumps_.push_back({at, Target(end, Word(code, at + 3))});
                    break;
                }
                case OperandKind::kName:
                    if (!IsName(Word(code, at + 1))) Bad();
                    break;
                case OperandKind::kConstant:
                    Constant(Word(code, at + 1));
                    break;
                case OperandKind::kPlain:
                    break;
            }
            if (op == BC_ONERROR_GOTO) handlers.push_back(end);
            at = end;
        }
        for (const Jump& j : jumps_) {
            if (j.to >= code.size() || !start_[j.to]) Bad();
            if (j.to <= j.from && !StatementStart(j.to)) Bad();
        }
        for (std::size_t stub : handlers) {
            if (stub + 4 > code.size() || code[stub] != BC_HANDLER_ENTRY ||
                code[stub + 1] != BC_JUMP ||
                !StatementStart(Target(stub + 4, Word(code, stub + 2))))
                Bad();
        }
        if (h_.code_used && !code.empty() && !start_[0]) Bad();
        if (!code.empty()) ModuleCode();
    }
    bool StatementStart(std::size_t at) const {
        return at < im_.code.size() && start_[at] &&
               (im_.code[at] == BC_LINE || im_.code[at] == BC_LINE_BP || im_.code[at] == BC_STMT);
    }
    // The code reached from offset 0 up to its end: no jump taken there goes back.
    void ModuleCode() {
        const auto& code = im_.code;
        std::vector<bool> seen(code.size(), false);
        std::vector<std::size_t> work{0};
        while (!work.empty()) {
            std::size_t at = work.back();
            work.pop_back();
            if (at >= code.size() || seen[at]) continue;
            seen[at] = true;
            const std::uint8_t op = code[at];
            const std::size_t end = at + *instruction_length(code, at);
            bool falls_through = true;
            switch (op) {
                case BC_END:
                case BC_HALT:
                case BC_EXIT_PROC:
                case BC_END_PROC:
                case BC_RETURN:
                case BC_RESUME:
                case BC_RESUME_NEXT:
                    falls_through = false;
                    break;
                case BC_JUMP:
                case BC_RESUME_LABEL:
                    falls_through = false;
                    break;
                case BC_ONERROR_GOTO:
                    work.push_back(end);  // the handler stub, entered on an error
                    work.push_back(end + 4);
                    falls_through = false;
                    break;
                default:
                    break;
            }
            // The jumps are listed in the order of their instructions.
            auto [first, last] =
                std::equal_range(jumps_.begin(), jumps_.end(), Jump{at, 0},
                                 [](const Jump& a, const Jump& b) { return a.from < b.from; });
            for (auto j = first; j != last; ++j) {
                if (j->to <= j->from) Bad();
                work.push_back(j->to);
            }
            if (falls_through) work.push_back(end);
        }
    }
    // A pushed constant is the value slot 2 bytes after the operand (a constant record, or a
    // named constant's value): a number, a date, EMPTY or NULL, of its own. A text, an object
    // or a reference read from the file would be taken for a string or a pointer of this session.
    void Constant(std::uint16_t operand) const {
        const std::size_t slot = operand + 2u;
        if (slot + sizeof(ValueSlot) > im_.symbols.size()) Bad();
        const std::uint8_t type = im_.symbols[slot + offsetof(ValueSlot, type)];
        const std::uint8_t flags = im_.symbols[slot + offsetof(ValueSlot, flags)];
        if (type > VtDate || (flags & ~kSlotVariant) != 0) Bad();
    }
    static std::size_t Target(std::size_t base, std::uint16_t rel) {
        std::int64_t t = static_cast<std::int64_t>(base) + static_cast<std::int16_t>(rel);
        return t < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(t);
    }

    // USE and library lists: entries inside the block, chains that end.
    void Lists() {
        auto list = [&](std::uint16_t first, std::size_t size, std::size_t next, std::size_t name,
                        bool may_lack) {
            std::size_t steps = im_.symbols.size() / size + 1;
            for (std::uint16_t e = first; e; e = Sym(e + next)) {
                if (!steps-- || e + size > im_.symbols.size()) Bad();
                std::uint16_t n = Sym(e + name);
                if (!(may_lack && n == kNoName) && !IsName(n)) Bad();
            }
        };
        list(h_.use_list, kUseEntrySize, kUseEntryNext, kUseEntryName, false);
        list(h_.library_list, kLibraryEntrySize, 0, 2, true);
        for (std::uint16_t proc : {h_.initialize, h_.terminate})
            if (proc) Record(proc, false);
    }

    // The area whose variables the table being walked declares: a procedure's frame or a
    // TYPE's or CLASS's instance (cls 0: neither).
    struct Area {
        std::uint8_t cls = 0;
        std::size_t size = 0;
    };

    const ZsobImage& im_;
    const ZsobHeader& h_;
    Area area_;
    std::vector<bool> start_;  // instruction starts of the code
    std::vector<Jump> jumps_;
    std::vector<bool> entry_;
    std::vector<bool> visited_;
};

}  // namespace

void VerifyZsobImage(const ZsobImage& image) {
    Verifier(image).Run();
}

}  // namespace merok::script
