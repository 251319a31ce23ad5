// The container instructions: element access of arrays and LISTs, REDIM, ERASE, FORALL and
// its alias, LISTTAG. Dynamic array blocks and LIST headers live in the session's
// ContainerStore; a variable holds the 32-bit handle of its block or header.
#include "script/runtime/containers/array_ops.h"

#include <cstring>
#include <new>
#include <string>

#include "merok/bytes.h"
#include "script/core/linker.h"
#include "script/core/opcodes.h"
#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/objects/object_ops.h"
#include "script/runtime/operators/operators.h"

namespace merok::script {
namespace {

// The fields of AliasState take 2+2+4+8+4+4+8+8 = 40 of these bytes. Store fills the other 8 with
// zeros.
constexpr std::size_t kAliasStorage = 48;

// What the elements of a container are, from its declared type word.
struct ElementInfo {
    // The data type code in the low byte and the type bits survive here, so the word can be passed
    // on to PushStored as the type of a single element.
    std::uint16_t tw = 0;      // the declared type word without the container bits
    std::uint16_t second = 0;  // type symbol or fixed length
    std::uint16_t size = 0;
    ElementClass cls = ElementPlain;
    ElementType record;
};

// Picks the element's size and class from the type bits, testing TYPE records first, then object
// classes, then fixed-length Strings, and last the plain data type in the low byte. The symbol in
// `second` is relative to m, so the record type is stored together with m's id.
ElementInfo ElementOf(const ScriptModule& m, std::uint16_t tw, std::uint16_t second) {
    ElementInfo e;
    e.tw = static_cast<std::uint16_t>(tw & ~(kTwArray | kTwList | kTwByValue));
    e.second = second;
    const SymbolBlock sb = SymbolsOf(m);
    if (e.tw & kTwType) {
        if (second == 0 || sb.kind(second) != kSymType) RaiseRunError(kErrInternal);
        e.size = sb.u16(second + sym::kInstanceSize);
        e.cls = ElementRecord;
        e.record = {m.id(), second};
    } else if (e.tw & (kTwClass | kTwHostClass)) {
        e.size = 4;
        e.cls = ElementObject;
    } else if (e.tw & kTwFixed) {
        e.size = second;
    } else {
        // Indexed by the data type code, in the same order as kScalar in PushContainerRef: index 5
        // gives 8 bytes here and VtCurrency there. The range check below protects both tables, so
        // a new data type must be added to both.
        static constexpr std::uint8_t kSize[] = {16, 2, 4, 4, 8, 8, 4};
        const std::uint8_t dt = e.tw & 0xFF;
        if (dt > kDtString) RaiseRunError(kErrInternal);
        e.size = kSize[dt];
        e.cls = dt == kDtVariant ? ElementVariant : dt == kDtString ? ElementString : ElementPlain;
    }
    // A fixed-length String of length 0 or a TYPE without bytes ends here. With a size of 0 all
    // element numbers would lead to the same address.
    if (e.size == 0) RaiseRunError(kErrInternal);
    return e;
}

// An array or LIST declaration: the symbol in its defining module.
struct Declaration {
    ScriptModule* module = nullptr;
    std::uint16_t symbol = 0;
    std::uint16_t tw = 0;
    std::uint16_t second = 0;

    Declaration() = default;
    Declaration(ScriptModule& m, std::uint16_t s) : module(&m), symbol(s) {
        const SymbolBlock sb = SymbolsOf(m);
        const std::uint8_t kind = sb.kind(s);
        if (kind != kSymVariable) RaiseRunError(kErrInternal);
        tw = sb.u16(s + sym::kTypeWord);
        if (!(tw & (kTwArray | kTwList))) RaiseRunError(kErrSubscript);
        // A plain LIST has no second word to read, so `second` stays 0 for it.
        if (tw & (kTwArray | kTwFixed | kTwNamedMask)) second = sb.u16(s + sym::kSecondWord);
    }
    bool list() const { return (tw & kTwList) != 0; }
    // For an array the kFlDeclared flag decides between a handle to a block and elements stored in
    // place. A LIST is tested first and is not dynamic, although its storage holds a handle too.
    bool dynamic() const {
        return !list() && (SymbolsOf(*module).flags(symbol) & kFlDeclared) != 0;
    }
    ElementInfo element() const { return ElementOf(*module, tw, second); }
    // The dimension count of the declaration's descriptor (0 while a dynamic array or an array
    // parameter has not been referenced with subscripts).
    int dimensions() const {
        const SymbolBlock sb = SymbolsOf(*module);
        const std::uint16_t at = sb.u16(symbol + sym::kArrayDescriptorRef);
        return at == 0 ? 0 : sb.u8(at + sym::kDimensions);
    }
    // The bounds of a fixed array's declaration (a dynamic one's descriptor holds only its count).
    ArrayDescriptor descriptor() const {
        // The descriptor starts with the kind and dimension bytes and six extra bytes from offset
        // 2. From kBounds on, each dimension has 4 bytes: a signed lower bound, then an element
        // count. For i = 1 the lower bound is at kBounds + 4 and the count at kBounds + 6.
        const SymbolBlock sb = SymbolsOf(*module);
        const std::uint16_t at = sb.u16(symbol + sym::kArrayDescriptorRef);
        ArrayDescriptor d;
        if (at == 0) return d;
        d.kind = sb.u8(at);
        d.dimensions = sb.u8(at + sym::kDimensions);
        // Must come before the loop below, which writes one bounds entry for each dimension.
        if (d.dimensions > kMaxArrayDimensions) RaiseRunError(kErrInternal);
        for (int i = 0; i < 6; ++i) d.extra[i] = sb.u8(at + 2u + i);
        for (int i = 0; i < d.dimensions; ++i) {
            // The lower bound is stored as 16 raw bits and may be negative: FFFF hex becomes -1.
            d.bounds[i].lower = static_cast<std::int16_t>(sb.u16(at + sym::kBounds + 4u * i));
            d.bounds[i].count = sb.u16(at + sym::kBounds + 4u * i + 2);
        }
        return d;
    }
    // Bytes of a fixed array's storage.
    std::size_t fixedBytes() const {
        // The count is widened before the multiplication. 70000 elements of 65535 bytes need
        // 4587450000 bytes, which no longer fits in 32 bits.
        return static_cast<std::size_t>(ArrayElementCount(descriptor())) * element().size;
    }
};

// A container: where its declaration is and the variable's storage.
struct Container {
    Declaration decl;
    std::uint8_t* storage = nullptr;
};

std::uint32_t LoadHandle(const std::uint8_t* storage) {
    ByteReader r(storage, 4);
    return r.u32();
}

// Writes the same 4-byte form that LoadHandle reads. A handle of 0 means that the variable has no
// block or header yet.
void StoreHandle(std::uint8_t* storage, std::uint32_t handle) {
    ByteWriter w;
    w.u32(handle);
    std::memcpy(storage, w.data().data(), 4);
}

ScriptModule& ModuleOfSlot(const ValueSlot& v) {
    ScriptModule* m = ModuleById(v.extra);
    if (m == nullptr) RaiseRunError(kErrInternal);
    return *m;
}

// The container that a whole-container reference slot (or an array or LIST argument) names.
Container ContainerOfSlot(const ValueSlot& v) {
    if (!(v.flags & (kSlotArray | kSlotList)) || v.v.ptr == nullptr) RaiseRunError(kErrSubscript);
    Container c;
    // The slot names the module and symbol of the variable it was made from. A container passed as
    // an argument therefore keeps its own declaration, whatever the running procedure declares for
    // the parameter.
    c.decl = Declaration(ModuleOfSlot(v), v.aux);
    c.storage = static_cast<std::uint8_t*>(v.v.ptr);
    return c;
}

// Storage of a variable of the module data block or the local area, `size` bytes checked.
std::uint8_t* ScopeStorage(ScriptThread& t, ScriptModule& m, std::uint16_t symbol,
                           std::size_t size) {
    const SymbolBlock sb = SymbolsOf(m);
    const std::uint16_t off = sb.u16(symbol + sym::kStorage);
    // The low two flag bits are the storage class. Each class has its own base address, and the
    // data block and the frame are checked against their size before an address is formed.
    switch (sb.flags(symbol) & 3) {
        case kStoreModule:
            if (off + size > m.data.used) RaiseUntrappable(kErrInternal);
            return DataOf(m).data() + off;
        case kStoreLocal:
            // A frame belongs to the running module only, so a local symbol of another module has
            // no storage here.
            if (&m != t.cs.module || off + size > t.cs.local_size) RaiseUntrappable(kErrInternal);
            return StackBytes(t) + t.cs.locals + off;
        case kStoreMember:
            return MemberStorage(t, t.cs.object, m, symbol, size);
        default:
            RaiseRunError(kErrNotImplemented);
    }
}

// The size that ScopeStorage and MemberStorage check. A dynamic array or LIST needs only its
// handle in the scope, however many elements it has.
std::size_t StorageBytes(const Declaration& d) {
    return d.list() || d.dynamic() ? 4 : d.fixedBytes();
}

// Null for a handle of 0 and for one whose block has been removed, so callers have to test the
// result.
ArrayBlock* BlockOf(ScriptSession& s, const Container& c) {
    return s.containers.arrays.get(LoadHandle(c.storage));
}

// The bounds and elements of an array container; error 9 for a dynamic one without bounds.
std::uint8_t* ArrayData(ScriptSession& s, const Container& c, ArrayDescriptor& d) {
    if (c.decl.dynamic()) {
        ArrayBlock* b = BlockOf(s, c);
        if (b == nullptr) RaiseRunError(kErrSubscript);
        d = b->copy;
        return b->data;
    }
    d = c.decl.descriptor();
    return c.storage;
}

// Converts the slot in place, so the subscript on the stack is an Integer afterwards. A slot that
// is flagged as a reference goes through the conversion even when its type is already Integer,
// because its payload is not the number itself.
std::int16_t IntegerOf(ScriptSession& s, ValueSlot& v) {
    if (v.type != VtInteger || (v.flags & (kSlotIndirect | kSlotArray | kSlotList))) {
        OperatorTable[kConvertEntry + VtInteger](s, &v);
    }
    return v.v.i16;
}

// Pops slot by slot instead of just lowering the top, so that a String or other value held by a
// slot is released.
void PopTo(ScriptThread& t, std::uint16_t top) {
    while (t.cs.top > top) PopRelease(t);
}

// The running module's text compare mode, for LIST tags, while the instruction runs.
class CompareModeScope {
public:
    // FindListNode reads the compare mode from the session, while the setting belongs to the
    // running module. The destructor puts the old value back on each way out of the scope,
    // including the early returns for ERASE and ISELEMENT.
    CompareModeScope(ScriptThread& t) : s_(*t.session), saved_(s_.textCompareMode) {
        s_.textCompareMode = t.cs.module->text_compare_mode == 1 ? 1 : 0;
    }
    ~CompareModeScope() { s_.textCompareMode = saved_; }

private:
    ValueSession& s_;
    std::uint16_t saved_;
};

// Copies the element's class, size and record type into the header, since the list functions see
// only the header when they create and release elements. The handle is stored in the variable only
// after the table has accepted the header.
ListHeader& MakeListHeader(ScriptSession& s, const Container& c) {
    const ElementInfo e = c.decl.element();
    auto header = std::make_unique<ListHeader>();
    header->elementClass = e.cls;
    header->elementSize = e.size;
    header->recordType = e.record;
    ListHeader* h = header.get();
    const std::uint32_t handle = s.containers.lists.add(std::move(header));
    if (handle == 0) RaiseRunError(kErrOutOfMemory);
    StoreHandle(c.storage, handle);
    return *h;
}

// The opcode after the running instruction; consumed when it is `wanted`.
bool ConsumeNext(ScriptThread& t, std::uint8_t wanted) {
    auto code = CodeSpace(t.cs, t.cs.ip);
    const std::size_t at = t.cs.ip & 0xFFFF;
    if (at >= code.size() || code[at] != wanted) return false;
    t.cs.ip += 1;
    return true;
}

// Handles three kinds of storage: a LIST, a dynamic array and a fixed array. With freeHeader false
// a LIST loses its elements but keeps its header and nodes for reuse, as the ERASE instruction
// wants; true is for a variable whose scope ends.
void EraseContainer(ScriptSession& s, const Container& c, bool freeHeader) {
    if (c.decl.list()) {
        const std::uint32_t handle = LoadHandle(c.storage);
        if (ListHeader* h = s.containers.lists.get(handle)) {
            FreeList(s, *h);
            if (freeHeader) {
                // The charge has to be given back before the removal, because remove destroys the
                // header that h points to.
                s.memory.Give(h->charged);
                s.containers.lists.remove(handle);
                StoreHandle(c.storage, 0);
            }
        }
        return;
    }
    const ElementInfo e = c.decl.element();
    if (c.decl.dynamic()) {
        const std::uint32_t handle = LoadHandle(c.storage);
        // EraseArray works on the owning pointer, hence slot and not get. The table entry goes
        // afterwards, so old copies of the handle find nothing.
        if (auto* block = s.containers.arrays.slot(handle)) {
            EraseArray(s, *block);
            s.containers.arrays.remove(handle);
        }
        StoreHandle(c.storage, 0);
        return;
    }
    // The elements of a fixed array lie in the variable itself, so the storage stays and only its
    // contents go. Clearing must follow the release, which still reads the handles in the
    // elements; the zeros leave no released handle behind.
    const std::uint32_t count = ArrayElementCount(c.decl.descriptor());
    ReleaseElements(s, e.cls, c.storage, count, e.size, e.record);
    std::memset(c.storage, 0, static_cast<std::size_t>(count) * e.size);
}

// ---- FORALL state, kept in the alias's 48 bytes of storage ----

enum AliasBinding : std::uint16_t { kUnbound = 0, kOnArray = 1, kOnList = 2 };

// Where a FORALL loop stands. On an array it is an element number plus a block handle or a base
// address; on a list it is a header handle plus two nodes. It owns nothing, so a handle must be
// looked up again at each use before a node or element behind it is touched.
struct AliasState {
    std::uint16_t state = kUnbound;
    std::uint16_t size = 0;       // arrays: element size
    std::uint32_t handle = 0;     // dynamic array block or LIST header; 0 for a fixed array
    std::uint64_t base = 0;       // fixed array: address of the first element
    std::uint32_t index = 0;      // arrays: element number of the current element
    std::uint32_t remaining = 0;  // arrays: elements left including the current one
    std::uint64_t current = 0;    // lists: the current node
    std::uint64_t next = 0;       // lists: the node after it, recorded one step ahead

    // Reads the fields in exactly the order Store writes them. A new field has to go into both at
    // the same place and fit in the 8 spare bytes.
    static AliasState Load(const std::uint8_t* p) {
        ByteReader r(p, kAliasStorage);
        AliasState a;
        a.state = r.u16();
        a.size = r.u16();
        a.handle = r.u32();
        a.base = r.u64();
        a.index = r.u32();
        a.remaining = r.u32();
        a.current = r.u64();
        a.next = r.u64();
        return a;
    }
    void Store(std::uint8_t* p) const {
        // Addresses are written as 64-bit numbers, so the layout does not depend on the pointer
        // size of the platform.
        ByteWriter w;
        w.u16(state).u16(size).u32(handle).u64(base).u32(index).u32(remaining).u64(current).u64(
            next);
        w.zeros(kAliasStorage - w.size());
        std::memcpy(p, w.data().data(), kAliasStorage);
    }
    ListNode* currentNode() const {
        return reinterpret_cast<ListNode*>(static_cast<std::uintptr_t>(current));
    }
    ListNode* nextNode() const {
        return reinterpret_cast<ListNode*>(static_cast<std::uintptr_t>(next));
    }
    void setNodes(ListNode* c, ListNode* n) {
        current = reinterpret_cast<std::uintptr_t>(c);
        next = reinterpret_cast<std::uintptr_t>(n);
    }
};

// An alias symbol is looked up in the running module only. The kind is tested first, because the
// storage of another kind of symbol does not hold an AliasState.
std::uint8_t* AliasStorage(ScriptThread& t, std::uint16_t alias) {
    ScriptModule& m = *t.cs.module;
    if (SymbolsOf(m).kind(alias) != kSymAlias) RaiseUntrappable(kErrInternal);
    return ScopeStorage(t, m, alias, kAliasStorage);
}

// The address of the element an alias bound to an array stands for.
std::uint8_t* AliasArrayElement(ScriptSession& s, const AliasState& a) {
    // A handle of 0 marks a fixed array, whose elements do not move, so the address taken at the
    // start of the loop still holds. With base B, size 8 and index 3 the element is at B + 24.
    if (a.handle == 0)
        return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(a.base)) +
               static_cast<std::size_t>(a.index) * a.size;
    ArrayBlock* b = s.containers.arrays.get(a.handle);
    // The array was erased or made smaller by the loop's body.
    if (b == nullptr || a.index >= ArrayElementCount(b->copy) || b->elementSize != a.size)
        RaiseRunError(kErrSubscript);
    return b->data + static_cast<std::size_t>(a.index) * a.size;
}

// The live current node of an alias bound to a list, or error 120.
ListNode* AliasListNode(ScriptSession& s, const AliasState& a, ListHeader** header) {
    // The header is looked up before the node is read. The nodes belong to the header and go with
    // it, so the live flag may be tested only when the header still exists; the order of the three
    // tests below keeps to this.
    ListHeader* h = s.containers.lists.get(a.handle);
    ListNode* n = a.currentNode();
    if (h == nullptr || n == nullptr || !n->live) RaiseRunError(kErrListItemMissing);
    *header = h;
    return n;
}

}  // namespace

std::size_t ContainerStorageBytes(ScriptModule& m, std::uint16_t symbol) {
    return StorageBytes(Declaration(m, symbol));
}

void PushContainerRef(ScriptThread& t, std::uint8_t* storage, ScriptModule& m,
                      std::uint16_t symbol) {
    const Declaration d(m, symbol);
    const ElementInfo e = d.element();
    // A fixed array of the data block or the frame is reached here with all its elements, not
    // only the first bytes that loading the variable checked (members: MemberStorage).
    const std::uint8_t storageClass = SymbolsOf(m).flags(symbol) & 3;
    if (!d.list() && !d.dynamic() &&
        (storageClass == kStoreModule || storageClass == kStoreLocal) &&
        ScopeStorage(t, m, symbol, StorageBytes(d)) != storage)
        RaiseUntrappable(kErrInternal);
    // The slot borrows the storage and owns nothing. With aux and extra it carries the symbol and
    // module from which ContainerOfSlot finds the declaration again.
    ValueSlot v = MakeEmptySlot();
    v.v.ptr = storage;
    v.aux = symbol;
    v.extra = m.id();
    std::uint8_t type = VtEmpty;
    if (e.tw & kTwType)
        type = VtRecord;
    else if (e.tw & kTwClass)
        type = VtScriptObject;
    else if (e.tw & kTwHostClass)
        type = VtHostObject;
    else if (e.tw & kTwFixed)
        type = VtString;
    else {
        static constexpr std::uint8_t kScalar[] = {VtEmpty,  VtInteger,  VtLong,  VtSingle,
                                                   VtDouble, VtCurrency, VtString};
        type = kScalar[e.tw & 0xFF];  // ElementOf checked the data type
    }
    v.type = type;
    v.flags = d.list() ? kSlotList : kSlotArray;
    if (e.tw & kTwFixed) v.flags |= kSlotFixed;
    // RedimInstruction relies on this flag to tell a dynamic array from a fixed one.
    if (d.dynamic()) v.flags |= kSlotIndirect;
    Push(t, v);
}

// First finds the declaration and the number of stack slots used, then the container's storage,
// then the element. The result takes the place of the subscripts or tag and, for a field, of the
// holder below them.
void ElementInstruction(ScriptThread& t, std::uint8_t op, std::uint16_t operand) {
    ScriptSession& s = *t.session;
    ScriptModule& running = *t.cs.module;
    const bool reference = op >= BC_REF_ELEM_MODVAR;
    // Loads and references use the same eight forms in the same order. An opcode 13 above
    // BC_LOAD_ELEM_MODVAR gives 13 % 8 = 5, a local variable.
    const int form =
        (op - BC_LOAD_ELEM_MODVAR) % 8;  // module, ext, Me, Me ext, param, local, field, field ext
    ScriptModule* m = &running;
    std::uint16_t symbol = operand;
    // For an external name m is handed over as well, so the declaration must be read from *m after
    // this call and not from the running module.
    if (form == 1 || form == 3 || form == 7) symbol = ResolveExternalName(operand, m, running);
    const Declaration declared(*m, symbol);
    const bool list = declared.list();
    const bool field = form >= 6;

    // The subscripts (or the tag) on the top; for a parameter their count is the one its
    // references were compiled with, and must be the passed array's.
    int count = list ? 1 : declared.dimensions();
    Container c;
    if (form == 4) {
        // For a parameter the storage word is the number of its argument slot, not a byte offset.
        // The slot holds a reference to the caller's container, whose kind must match the
        // parameter's.
        const std::uint16_t number = SymbolsOf(*m).u16(symbol + sym::kStorage);
        if (number >= t.cs.arg_slots) RaiseUntrappable(kErrInternal);
        c = ContainerOfSlot(t.slot(static_cast<std::uint16_t>(t.cs.args + number * kSlotBytes)));
        if (c.decl.list() != list) RaiseRunError(kErrSubscript);
    } else {
        c.decl = declared;
    }
    // The parameter's declaration gives no count, so the passed array decides how many subscripts
    // to take. A LIST does not get here, since its count is 1.
    if (count == 0 && form == 4) {
        ArrayDescriptor passed;
        ArrayData(s, c, passed);
        count = passed.dimensions;
    }
    if (count == 0) RaiseRunError(kErrSubscript);
    // A field form has its holder below the subscripts: two subscripts and a holder need 3 slots.
    // This is checked before any of these slots is read.
    const std::uint16_t need = static_cast<std::uint16_t>((count + (field ? 1 : 0)) * kSlotBytes);
    if (t.cs.top < t.cs.floor + need) RaiseUntrappable(kErrInternal);
    // top is the offset of the uppermost slot itself. With three subscripts the first lies 2 slots
    // below top, and bottom, the top after popping, 3 slots below, or 4 with a holder.
    const std::uint16_t firstAt = static_cast<std::uint16_t>(t.cs.top - (count - 1) * kSlotBytes);
    const std::uint16_t bottom = static_cast<std::uint16_t>(firstAt - (field ? 2 : 1) * kSlotBytes);

    switch (form) {
        case 4:
            break;
        case 6:
        case 7: {
            // The holder is the slot directly below the first subscript or the tag. A record gives
            // an address to which the member's offset is added; an object gives a handle, from
            // which MemberStorage finds the storage.
            const ValueSlot& holder = t.slot(static_cast<std::uint16_t>(firstAt - kSlotBytes));
            if (holder.type == VtRecord) {
                if (holder.v.ptr == nullptr) RaiseRunError(kErrObjectNotSet);
                // The member's storage must lie inside the record's TYPE.
                const ScriptModule& rm = ModuleOfSlot(holder);
                const std::size_t off = SymbolsOf(*m).u16(symbol + sym::kStorage);
                if (off + StorageBytes(declared) >
                    SymbolsOf(rm).u16(holder.aux + sym::kInstanceSize))
                    RaiseUntrappable(kErrInternal);
                c.storage = static_cast<std::uint8_t*>(holder.v.ptr) + off;
            } else if (holder.type == VtScriptObject) {
                // The container lies in the object's instance data (91 for Nothing or a deleted
                // object).
                c.storage =
                    MemberStorage(t, ObjectHandleOf(holder), *m, symbol, StorageBytes(declared));
            } else {
                RaiseRunError(kErrInternal);
            }
            break;
        }
        default:
            c.storage = ScopeStorage(t, *m, symbol, StorageBytes(declared));
            break;
    }

    if (!list) {
        ArrayDescriptor d;
        std::uint8_t* data = ArrayData(s, c, d);
        // The count was taken from the compiled declaration, while d describes the array as it is
        // now. They must agree before the subscripts are used with d's bounds.
        if (d.dimensions != count) RaiseRunError(kErrSubscript);
        std::int32_t subscripts[kMaxArrayDimensions];
        for (int i = 0; i < count; ++i)
            subscripts[i] =
                IntegerOf(s, t.slot(static_cast<std::uint16_t>(firstAt + i * kSlotBytes)));
        // c.decl is the passed array's declaration when the array is a parameter, so element size
        // and type match the real storage.
        const ElementInfo e = c.decl.element();
        std::uint8_t* element =
            data + static_cast<std::size_t>(ElementNumber(d, subscripts, count)) * e.size;
        PopTo(t, bottom);
        if (reference)
            PushStoredRef(t, element, *c.decl.module, e.tw, e.second);
        else
            PushStored(t, element, *c.decl.module, e.tw, e.second);
        return;
    }

    ValueSlot& tagSlot = t.top();
    if (tagSlot.type != VtString || (tagSlot.flags & (kSlotIndirect | kSlotArray | kSlotList)))
        OperatorTable[kConvertEntry + VtString](s, &tagSlot);
    const std::string tag(StringText(s, tagSlot.v.str));
    const CompareModeScope mode(t);
    ListHeader* header = s.containers.lists.get(LoadHandle(c.storage));
    // Tested before the load and reference paths, so that erasing an element does not first create
    // it or push its value. kListMustExist raises an error for a missing header too, which is why
    // the header can be dereferenced below.
    if (ConsumeNext(t, BC_ERASE)) {
        ListNode* node = FindListNode(s, header, tag, kListMustExist);
        RemoveListNode(s, *header, node, true);
        PopTo(t, bottom);
        return;
    }
    if (ConsumeNext(t, BC_ISELEMENT)) {
        // Mode 0 neither creates nor raises: a LIST without a header and an unknown tag both give
        // null, which is pushed as 0. A found tag gives -1.
        const bool exists = FindListNode(s, header, tag, 0) != nullptr;
        PopTo(t, bottom);
        ValueSlot v = MakeEmptySlot();
        v.setInteger(exists ? -1 : 0);
        Push(t, v);
        return;
    }
    // Only a reference creates the header and the element, as an assignment to a new tag needs. A
    // load leaves an unused LIST as it is and raises kErrListItemMissing.
    if (reference && header == nullptr) header = &MakeListHeader(s, c);
    ListNode* node = FindListNode(s, header, tag, reference ? kListCreate : kListMustExist);
    PopTo(t, bottom);
    const ElementInfo e = c.decl.element();
    if (reference)
        PushStoredRef(t, node->element.data(), *c.decl.module, e.tw, e.second);
    else
        PushStored(t, node->element.data(), *c.decl.module, e.tw, e.second);
}

// Expects the array reference on top and below it a lower and an upper bound for each dimension.
// Resizes the existing block, or builds a new one and stores its handle.
void RedimInstruction(ScriptThread& t, std::uint16_t operand, bool preserve) {
    ScriptSession& s = *t.session;
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    const ValueSlot ref = t.top();
    if (!ref.isIndirect() || !(ref.flags & kSlotArray)) RaiseRunError(kErrRedimFixed);
    t.cs.top -= kSlotBytes;  // a reference owns nothing
    ScriptModule* m = t.cs.module;
    std::uint16_t symbol = operand;
    // The flag marks a symbol that only refers to another module's variable, so the name has to be
    // resolved before its declaration is read.
    if (SymbolsOf(*m).flags(symbol) & kSymFlagReference)
        symbol = ResolveExternalName(operand, m, *t.cs.module);
    const int declared = Declaration(*m, symbol).dimensions();
    const Container c = ContainerOfSlot(ref);
    if (!c.decl.dynamic()) RaiseRunError(kErrRedimFixed);
    const int passed = c.decl.dimensions();
    const std::uint32_t handle = LoadHandle(c.storage);
    std::unique_ptr<ArrayBlock>* block = s.containers.arrays.slot(handle);
    // The count declared for the operand's symbol comes first, and the passed array's count is
    // used only when that is 0. While there is no block, two known counts that differ are an
    // error.
    const int d = declared ? declared : passed;
    if (d == 0 || d > kMaxArrayDimensions) RaiseRunError(kErrSubscript);
    if (block == nullptr && passed != 0 && passed != d) RaiseRunError(kErrSubscript);
    if (t.cs.top < t.cs.floor + 2 * d * kSlotBytes) RaiseUntrappable(kErrInternal);
    RedimBounds bounds[kMaxArrayDimensions];
    // The last dimension was pushed last, so the loop runs backwards. For two dimensions the pops
    // give upper 2, lower 2, upper 1, lower 1, which are the 4 slots checked above.
    for (int i = d - 1; i >= 0; --i) {
        bounds[i].upper = IntegerOf(s, t.top());
        PopRelease(t);
        bounds[i].lower = IntegerOf(s, t.top());
        PopRelease(t);
    }
    const ElementInfo e = c.decl.element();
    std::unique_ptr<ArrayBlock> fresh;
    try {
        // The block is changed behind its owning pointer, so the handle in the variable stays the
        // same. Without a block there is nothing to preserve, hence the false in the second call.
        if (block != nullptr) {
            RedimArray(s, *block, d, e.cls, e.size, bounds, preserve, e.record);
            return;
        }
        RedimArray(s, fresh, d, e.cls, e.size, bounds, false, e.record);
    } catch (const std::bad_alloc&) {
        RaiseRunError(kErrOutOfMemory);
    }
    // The variable gets its handle only once the block is complete and in the table. If an earlier
    // step fails, its storage is untouched.
    const std::uint32_t added = s.containers.arrays.add(std::move(fresh));
    if (added == 0) RaiseRunError(kErrOutOfMemory);
    StoreHandle(c.storage, added);
}

void EraseInstruction(ScriptThread& t) {
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    const ValueSlot ref = t.top();
    // The reference was copied and owns nothing, so lowering the top is enough.
    t.cs.top -= kSlotBytes;
    if (!(ref.flags & (kSlotArray | kSlotList)) || ref.v.ptr == nullptr)
        RaiseUntrappable(kErrTypeMismatch);
    EraseContainer(*t.session, ContainerOfSlot(ref), false);
}

// Binds the alias to the first element, or answers true so that the loop is skipped. A target that
// is no container, a LIST without elements and an array without bounds all count as nothing to
// visit.
bool ForAllInit(ScriptThread& t, std::uint16_t alias) {
    ScriptSession& s = *t.session;
    std::uint8_t* storage = AliasStorage(t, alias);
    AliasState a;
    // Stores the unbound state first. The early returns below then leave no binding from an
    // earlier loop, and using the alias raises kErrForNotInitialized.
    a.Store(storage);
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    const ValueSlot target = t.top();
    PopRelease(t);
    if (!(target.flags & (kSlotArray | kSlotList)) || target.v.ptr == nullptr) return true;
    const Container c = ContainerOfSlot(target);
    if (c.decl.list()) {
        a.handle = LoadHandle(c.storage);
        ListHeader* h = s.containers.lists.get(a.handle);
        if (h == nullptr || h->first == nullptr) return true;
        // The successor is noted now, so the body can remove the current node without the loop
        // losing its place.
        a.setNodes(h->first, NextListNode(*h, h->first));
        a.state = kOnList;
    } else {
        ArrayDescriptor d;
        const ElementInfo e = c.decl.element();
        if (c.decl.dynamic()) {
            // A dynamic array is remembered by handle and not by address, so that
            // AliasArrayElement can check the block again at each access.
            a.handle = LoadHandle(c.storage);
            ArrayBlock* b = s.containers.arrays.get(a.handle);
            if (b == nullptr) return true;
            d = b->copy;
        } else {
            d = c.decl.descriptor();
            a.base = reinterpret_cast<std::uintptr_t>(c.storage);
        }
        a.size = e.size;
        // The number of turns is fixed here. For 3 elements remaining goes 3, 2, 1 while index
        // goes 0, 1, 2, and the next step unbinds the alias.
        a.remaining = ArrayElementCount(d);
        if (a.remaining == 0) return true;
        a.state = kOnArray;
    }
    a.Store(storage);
    return false;
}

// Moves the alias one element on and stores the new state in any case. At the end it becomes
// unbound, so a further call answers false again.
bool ForAllNext(ScriptThread& t, std::uint16_t alias) {
    ScriptSession& s = *t.session;
    std::uint8_t* storage = AliasStorage(t, alias);
    AliasState a = AliasState::Load(storage);
    if (a.state == kOnArray) {
        if (a.remaining <= 1) {
            a.state = kUnbound;
        } else {
            --a.remaining;
            ++a.index;
        }
    } else if (a.state == kOnList) {
        ListHeader* h = s.containers.lists.get(a.handle);
        ListNode* next = a.nextNode();
        // The body may have removed the node recorded as next: continue from the current
        // one while it is still in the list.
        if (h != nullptr && next != nullptr && !next->live) {
            ListNode* current = a.currentNode();
            // In a list A, B, C the alias on A has B noted. If the body removes B, the search goes
            // on from A and finds C; if it removed both A and B, no way on is known and the loop
            // ends.
            next = current != nullptr && current->live ? NextListNode(*h, current) : nullptr;
        }
        if (h == nullptr || next == nullptr) {
            a.state = kUnbound;
        } else {
            a.setNodes(next, NextListNode(*h, next));
        }
    }
    a.Store(storage);
    return a.state != kUnbound;
}

void AliasInstruction(ScriptThread& t, std::uint16_t alias, bool reference) {
    ScriptSession& s = *t.session;
    ScriptModule& m = *t.cs.module;
    const AliasState a = AliasState::Load(AliasStorage(t, alias));
    const SymbolBlock sb = SymbolsOf(m);
    // The pushed value takes its type from the alias's own symbol, not from the container's
    // declaration.
    const std::uint16_t tw = sb.u16(alias + sym::kTypeWord);
    const std::uint16_t second =
        (tw & (kTwFixed | kTwNamedMask)) ? sb.u16(alias + sym::kSecondWord) : 0;
    std::uint8_t* element = nullptr;
    if (a.state == kOnArray) {
        element = AliasArrayElement(s, a);
    } else if (a.state == kOnList) {
        ListHeader* h = nullptr;
        ListNode* node = AliasListNode(s, a, &h);
        // Only a LIST element can be erased through its alias, so the opcode is consumed only in
        // this branch. Nothing is pushed, and ForAllNext goes on with the noted successor.
        if (ConsumeNext(t, BC_ERASE)) {
            RemoveListNode(s, *h, node, true);
            return;
        }
        element = node->element.data();
    } else {
        RaiseRunError(kErrForNotInitialized);
    }
    if (reference)
        PushStoredRef(t, element, m, tw, second);
    else
        PushStored(t, element, m, tw, second);
}

void ListTagInstruction(ScriptThread& t, std::uint16_t alias) {
    ScriptSession& s = *t.session;
    const AliasState a = AliasState::Load(AliasStorage(t, alias));
    if (a.state == kOnArray) RaiseRunError(kErrListTagOfArray);
    if (a.state != kOnList) RaiseRunError(kErrForNotInitialized);
    ListHeader* h = nullptr;
    ListNode* node = AliasListNode(s, a, &h);
    // The node keeps its own reference to the tag and the pushed slot needs a second one. Without
    // it, popping the slot would release the string under the node.
    AddRefString(s, node->tag);
    ValueSlot v = MakeEmptySlot();
    v.setString(node->tag);
    Push(t, v);
}

void ReleaseContainerVariable(ScriptThread& t, ScriptModule& m, std::uint16_t symbol,
                              std::uint8_t* storage, std::size_t room) {
    Container c;
    c.decl = Declaration(m, symbol);
    c.storage = storage;
    // With less room than the container needs, nothing is read or released. Otherwise the header
    // of a LIST goes too, since the variable ends with its scope.
    if (room < StorageBytes(c.decl)) return;
    EraseContainer(*t.session, c, true);
}

bool ViewArray(ScriptSession& s, ScriptModule& m, std::uint16_t symbol, std::uint8_t* storage,
               ArrayView& out) {
    out = ArrayView{};
    Container c;
    c.decl = Declaration(m, symbol);
    c.storage = storage;
    // Tested here because ArrayData would raise an error for a dynamic array without bounds, while
    // this function has to answer false.
    if (c.decl.list() || (c.decl.dynamic() && BlockOf(s, c) == nullptr)) return false;
    out.data = ArrayData(s, c, out.bounds);
    out.elementSize = c.decl.element().size;
    return true;
}

std::int32_t ArrayBoundOf(ScriptSession& s, const ValueSlot& array, int dimension, bool upper) {
    if (!(array.flags & kSlotArray)) RaiseRunError(kErrSubscript);
    const Container c = ContainerOfSlot(array);
    ArrayDescriptor d;
    // Called for the bounds alone; the data pointer is not used. A dynamic array without bounds
    // raises kErrSubscript here.
    ArrayData(s, c, d);
    return ArrayBound(d, dimension, upper);
}

}  // namespace merok::script
