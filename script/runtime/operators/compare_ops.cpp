/*
 * Compares two value slots and leaves the answer, -1 for true or 0 for false, in the left one.
 * Each operator entry passes the relations it accepts as bits to CompareEntry, which tests them
 * against the mask of relations that CompareValues found. UnifyForCompare is a separate step that
 * rewrites the slots to a common type; it belongs before the comparison, since CompareValues
 * itself only bends the right operand to the left one's type. A NULL in the left slot passes
 * through as the result.
 */
#include <algorithm>
#include <utility>

#include "script/core/values/conversions.h"
#include "script/core/values/run_error.h"
#include "script/core/values/text_helpers.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/operators/operators.h"

namespace merok::script {

namespace {

bool IsObject(std::uint8_t t) {
    return t == VtScriptObject || t == VtHostObject;
}
// EMPTY and a null object reference are nothing, and so is an object that answers it is.
bool IsNothing(const ValueSession& ses, const ValueSlot& s) {
    if (s.type == VtEmpty) return true;
    if (!IsObject(s.type)) return false;
    return s.v.object == 0 || (ses.objects.isNothing && ses.objects.isNothing(s.v.object));
}

// Unequal is set beside Less or Greater, so one mask serves all six operators: order -1 gives Less
// and Unequal, which satisfies <, <= and <>.
int OrderMask(int order) {
    return order < 0 ? kCmpLess | kCmpUnequal : order > 0 ? kCmpGreater | kCmpUnequal : kCmpEqual;
}

template <class T>
int Order(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

void CompareEntry(ValueSession& s, ValueSlot* pair, int bits) {
    if (pair[0].type == VtNull) return;
    int mask = CompareValues(s, pair);
    if (pair[0].type == VtNull) return;
    pair[0].setInteger((mask & bits) ? -1 : 0);
}

}  // namespace

int CompareValues(ValueSession& s, ValueSlot* pair) {
    ValueSlot& L = pair[0];
    ValueSlot& R = pair[1];
    if (L.type == VtNull || R.type == VtNull) return 0;
    if (L.type == VtEmpty || IsObject(L.type)) {
        // EMPTY and objects have no order. The answer is Equal or Unequal alone, so < and > are
        // both false for two different objects.
        if (IsNothing(s, L) && IsNothing(s, R)) return kCmpEqual;
        if (IsObject(L.type) && IsObject(R.type) && L.v.object == R.v.object) return kCmpEqual;
        return kCmpUnequal;
    }
    if (L.type == VtString) {
        if (R.type != VtString) ToText(s, &R);
        int order = CompareText(s, SlotText(s, L), SlotText(s, R), s.textCompareMode == 1);
        // The order is already computed, so the left string can go; the caller is about to
        // overwrite this slot with an INTEGER.
        ReleaseSlotString(s, L);
        L.setEmpty();
        return OrderMask(order);
    }
    if (!IsNumericType(L.type) || !IsNumericType(R.type)) RaiseRunError(kErrTypeMismatch);
    // Converting a copy leaves the right slot as it was.
    ValueSlot r = R;
    if (r.type != L.type) ConvertValue(r, L.type);  // the right operand read by its real type
    switch (L.type) {
        case VtInteger:
            return OrderMask(Order(L.v.i16, r.v.i16));
        case VtLong:
            return OrderMask(Order(L.v.i32, r.v.i32));
        case VtSingle:
            return OrderMask(Order(L.v.f32, r.v.f32));
        case VtCurrency:
            return OrderMask(Order(L.v.cy, r.v.cy));
        default:
            return OrderMask(Order(L.v.f64, r.v.f64));
    }
}

void CompareLess(ValueSession& s, ValueSlot* p) {
    CompareEntry(s, p, kCmpLess);
}
void CompareLessEqual(ValueSession& s, ValueSlot* p) {
    CompareEntry(s, p, kCmpLess | kCmpEqual);
}
void CompareEqual(ValueSession& s, ValueSlot* p) {
    CompareEntry(s, p, kCmpEqual);
}
void CompareGreaterEqual(ValueSession& s, ValueSlot* p) {
    CompareEntry(s, p, kCmpEqual | kCmpGreater);
}
void CompareGreater(ValueSession& s, ValueSlot* p) {
    CompareEntry(s, p, kCmpGreater);
}
void CompareUnequal(ValueSession& s, ValueSlot* p) {
    CompareEntry(s, p, kCmpUnequal);
}

// Where just one side is a Variant, that side adapts to the other: Variant text against a LONG is
// read as a LONG, and a Variant number against a STRING becomes text. NULL results are put in the
// left slot, where CompareEntry looks for them.
void UnifyForCompare(ValueSession& s, ValueSlot* pair) {
    ValueSlot& L = pair[0];
    ValueSlot& R = pair[1];
    if (L.isVariant() && R.isVariant()) {
        const bool leftText = L.type == VtString, rightText = R.type == VtString;
        if ((leftText && !rightText && R.type <= VtDate) || (IsNumericType(L.type) && rightText)) {
            // A Variant string ranks above any Variant number, EMPTY or NULL.
            ReleaseSlotString(s, L);
            ReleaseSlotString(s, R);
            L.setInteger(leftText ? 1 : 0);
            R.setInteger(leftText ? 0 : 1);
            return;
        }
        if (L.type == VtEmpty && R.type == VtEmpty) return;
        if (L.type == VtEmpty && R.type == VtNull) {
            L.setNull();
            return;
        }
        if (L.type == VtNull) return;
    }
    ValueSlot* v = L.isVariant() ? &L : &R;
    ValueSlot* a = v == &L ? &R : &L;
    // Brings an EMPTY or NULL operand into v, so the cases below need to look for EMPTY on one
    // side only.
    if (a->type == VtEmpty || a->type == VtNull) std::swap(v, a);
    if (v->type == VtNull || a->type == VtNull) {
        ReleaseSlotString(s, L);
        L.setNull();
        return;
    }
    if (v->type == VtString && a->type != VtString) {
        if (a->type != VtEmpty) TextToNumber(s, *v, a->type);
        return;
    }
    if (v->type == VtEmpty) {
        if (a->type == VtString)
            v->setString(NewString(s, {}));
        else if (IsNumericType(a->type)) {
            // EMPTY becomes the zero of the other side's type, so it equals 0 there.
            v->clearPayload();
            v->setTypeWord(a->type);
        }
        return;
    }
    if (IsNumericType(v->type) && a->type == VtString) {
        ToText(s, v);
        return;
    }
    if (!IsNumericType(L.type) || !IsNumericType(R.type) || L.type == R.type) return;
    const std::uint8_t high = std::max(L.type, R.type), low = std::min(L.type, R.type);
    std::uint8_t common;
    if (low == VtInteger || low == VtLong) {
        common = high;
    } else if (high == VtCurrency || low == VtCurrency) {
        // CURRENCY against a float: the float becomes CURRENCY when it can.
        ValueSlot& flt = L.type == VtCurrency ? R : L;
        ConvertValueTrapped(flt, VtCurrency);
        common = flt.type;
    } else {
        // SINGLE 0.1 against DOUBLE 0.1 is equal this way; in DOUBLE the rounding of the SINGLE
        // would make them differ.
        common = low;  // SINGLE, DOUBLE, DATE compare in the lower of the two
    }
    if (L.type != common) ConvertValue(L, common);
    if (R.type != common) ConvertValue(R, common);
}

}  // namespace merok::script
