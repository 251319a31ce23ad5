// A small shared object the external call tests DECLARE and call: one entry per way of
// passing an argument or taking a result.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "zsi_native.h"

#define NATIVE extern "C" __attribute__((visibility("default")))

NATIVE double Mix(std::int16_t i, std::int32_t l, float f, double d, std::int64_t c,
                  const char* s) {
    return i + l + f + d + static_cast<double>(c) / 10000.0 + static_cast<double>(std::strlen(s));
}

NATIVE void Bump(std::int16_t* i, std::int32_t* l, double* d, ZSIVALUESLOT* v) {
    *i += 1;
    *l += 1000;
    *d *= 2;
    v->bytes[0] = 9;  // a Variant holding an Integer: 9
    v->bytes[1] = 0;
    v->bytes[10] = 2;  // the INTEGER type
}

NATIVE void Shout(ZSISTRINGDESC* d) {
    for (std::uint16_t k = 0; k < d->length; ++k)
        d->text[k] = static_cast<char>(std::toupper(d->text[k]));
}

NATIVE void Replace(ZSISTRINGDESC* d) {
    static char other[] = "replaced";
    d->text = other;
}

NATIVE void Stamp(char* s) {
    if (*s) s[0] = '#';
}

NATIVE const char* Greet() {
    return "hi there";
}

NATIVE std::int32_t Deref(std::int32_t* p) {
    return p ? *p : -1;
}

NATIVE void SetKey(ZSIOBJECTREF* r) {
    r->key = 4242;
}

NATIVE std::int64_t Twice(std::int64_t c) {
    return c * 2;
}

NATIVE ZSIVALUESLOT Echo(ZSIVALUESLOT v) {
    return v;
}

NATIVE std::int32_t CountExtra(std::int16_t first, std::uint16_t n, const std::uint32_t* types,
                               void* const* values) {
    std::int32_t sum = first * 1000 + n * 100;
    for (std::uint16_t k = 0; k < n; ++k)
        if (types[k] == 2) sum += *static_cast<const std::int32_t*>(values[k]);
    return sum;
}

// Arrays: the sum of Integer elements, each doubled in place.
NATIVE std::int32_t SumInts(ZSIARRAYREF* a) {
    std::uint32_t n = a->data ? 1 : 0;
    for (int d = 0; d < a->descriptor->dimensions; ++d) n *= a->descriptor->bounds[d].count;
    auto* e = static_cast<std::int16_t*>(a->data);
    std::int32_t sum = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        sum += e[k];
        e[k] = static_cast<std::int16_t>(e[k] * 2);
    }
    return sum;
}

// What the procedure sees of an array: 0 dimensions, 1 element size, 2 whether it has data,
// 10 + d the lower bound and 20 + d the element count of dimension d.
NATIVE std::int32_t Shape(const ZSIARRAYREF* a, std::int16_t which) {
    if (which == 0) return a->descriptor->dimensions;
    if (which == 1) return a->element_size;
    if (which == 2) return a->data != nullptr;
    if (which >= 20) return a->descriptor->bounds[which - 20].count;
    return a->descriptor->bounds[which - 10].lower;
}

// String elements: upper-cased in place; the first one points at another text.
NATIVE void UpperTexts(ZSIARRAYREF* a) {
    static char other[] = "first";
    auto** texts = static_cast<char**>(a->data);
    for (std::uint16_t k = 0; k < a->descriptor->bounds[0].count; ++k)
        for (char* c = texts[k]; *c; ++c) *c = static_cast<char>(std::toupper(*c));
    texts[0] = other;
}

NATIVE void ClearKey(ZSIOBJECTREF* r) {
    r->key = 0;
}

NATIVE std::int32_t KeyOf(std::uint32_t key) {
    return static_cast<std::int32_t>(key);
}

// A Variant by value: its INTEGER payload, -1 for any other type.
NATIVE std::int16_t VariantInteger(ZSIVALUESLOT v) {
    if (v.bytes[10] != 2) return -1;
    return static_cast<std::int16_t>(v.bytes[0] | (v.bytes[1] << 8));
}

NATIVE void Triple(std::int32_t* p) {
    *p *= 3;
}
