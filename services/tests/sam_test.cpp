/*
 * Tests the asset stack, which records blocks, heaps and saved variables and undoes them when a
 * scope ends or an exception passes. Most tests put their work inside TryBlock::Run, which answers
 * false after a raise and keeps the code, and then check from outside what was undone. The kind
 * given with each record decides whether it is undone at the end of the scope, only by an
 * exception, or not at all. Later tests fill the stack, raise outside a try block and drive the C
 * exports with an explicit HandlerFrame.
 */
#include "services/tests/task_fixture.h"

#include <gtest/gtest.h>
#include <cstring>
#include <stdexcept>
#include <vector>

using servicetest::TaskTest;

namespace {

// A heap whose live-block count shows which tracked blocks were undone.
std::uint32_t BlocksIn(MmHeap heap) {
    return ZASMMHEAPINFO(nullptr, heap, MM_INFO_BYTES_IN_USE, nullptr, 0);
}

struct ScopeCase {
    const char* name;
    std::uint16_t kind;
    bool raise;
    // Whether the block is expected to be gone once Run has returned.
    bool freed;
};

void PrintTo(const ScopeCase& c, std::ostream* os) {
    *os << c.name;
}

class SamScopes : public TaskTest, public ::testing::WithParamInterface<ScopeCase> {};

// Kind 1 is undone at every end of its scope, kinds 2 and 3 only when an exception passes.
TEST_P(SamScopes, BlockUndoneAsItsKindSays) {
    const ScopeCase& c = GetParam();
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "scope", 0);
    std::uint32_t before = BlocksIn(heap);
    merok::zas::TryBlock tb;
    bool ok = tb.Run([&] {
        // The scope lies inside Run, so its normal end comes before the measurement; that is the
        // moment at which kind 1 is undone without an exception.
        merok::zas::CleanupScope scope;
        merok::zas::BlkAlloc(heap, 100, c.kind);
        if (c.raise) merok::zas::Raise(42);
    });
    EXPECT_EQ(ok, !c.raise);
    EXPECT_EQ(BlocksIn(heap) == before, c.freed);
    // In the cases that keep their block it is still in the heap at this point, so the heap is
    // destroyed only after the measurement.
    ZASMMHEAPDESTROY(nullptr, heap);
}

// The last row raises and still expects the block to remain: a settled record is passed over even
// by an exception. The names given here become part of the test names, so they must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, SamScopes,
                         ::testing::Values(ScopeCase{"kind1_end", ASSET_SCOPE, false, true},
                                           ScopeCase{"kind1_raise", ASSET_SCOPE, true, true},
                                           ScopeCase{"kind2_end", ASSET_ON_ERROR, false, false},
                                           ScopeCase{"kind2_raise", ASSET_ON_ERROR, true, true},
                                           ScopeCase{"kind3_end", ASSET_ON_ERROR3, false, false},
                                           ScopeCase{"kind3_raise", ASSET_ON_ERROR3, true, true},
                                           ScopeCase{"kind6_raise", ASSET_SETTLED, true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

using Sam = TaskTest;

TEST_F(Sam, CodeArrivesAtInnermostTryBlockAndOuterSeesReRaise) {
    merok::zas::TryBlock outer;
    ExceptionCode inner_code = 0;
    bool outer_ok = outer.Run([&] {
        merok::zas::TryBlock inner;
        EXPECT_FALSE(inner.Run([] {
            merok::zas::Raise(
                merok::zas::MakeExceptionCode(merok::zas::ExceptionFamily::CompileError, 5));
        }));
        inner_code = inner.code();
        // The inner block has already finished, so this raise goes to the outer one. The family
        // fills the upper half of the code and the number the lower: 0x20005 from the inner raise
        // becomes 0x20006 here.
        merok::zas::Raise(inner.code() + 1);
    });
    EXPECT_EQ(inner_code, 0x20005u);
    EXPECT_FALSE(outer_ok);
    EXPECT_EQ(outer.code(), 0x20006u);
}

TEST_F(Sam, SavedWordRestoredOnlyByException) {
    for (bool raise : {false, true}) {
        std::uint16_t word = 1;
        std::uint32_t lng = 0x11111111;
        std::uint8_t byte = 3;
        merok::zas::TryBlock tb;
        tb.Run([&] {
            merok::zas::CleanupScope scope;
            // Each record takes the value the variable has at the moment of the call, so saving
            // must come before the change.
            merok::zas::SaveWord(&word, ASSET_ON_ERROR);
            merok::zas::SaveLong(&lng, ASSET_ON_ERROR);
            merok::zas::SaveByte(&byte, ASSET_ON_ERROR);
            word = 2, lng = 0x22222222, byte = 4;
            if (raise) merok::zas::Raise(1);
        });
        EXPECT_EQ(word, raise ? 1 : 2);
        EXPECT_EQ(lng, raise ? 0x11111111u : 0x22222222u);
        EXPECT_EQ(byte, raise ? 3 : 4);
    }
}

TEST_F(Sam, NullOnFailKindAnswersNullWithoutRaising) {
    merok::zas::TryBlock tb;
    // A start value other than null makes sure that the null seen afterwards came from the call.
    MmBlock b = reinterpret_cast<MmBlock>(1);
    EXPECT_TRUE(tb.Run([&] { b = merok::zas::BlkAlloc(nullptr, 0xFFF0, ASSET_NULL_ON_FAIL); }));
    EXPECT_EQ(b, nullptr);
    // The same impossible size under another kind raises, so it is the kind and not the size that
    // decides how failure is reported.
    EXPECT_FALSE(tb.Run([&] { merok::zas::BlkAlloc(nullptr, 0xFFF0, ASSET_SCOPE); }));
}

TEST_F(Sam, ImpossibleTrackedAllocationRaisesOutOfMemory) {
    merok::zas::TryBlock tb;
    EXPECT_FALSE(tb.Run([&] { merok::zas::BlkAlloc(nullptr, 0xFFF0, ASSET_SCOPE); }));
    EXPECT_EQ(tb.code(), merok::zas::kOutOfMemory);
}

TEST_F(Sam, FreedTrackedBlockIsNotFreedAgainByException) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "twice", 0);
    std::uint32_t before = BlocksIn(heap);
    merok::zas::TryBlock tb;
    tb.Run([&] {
        MmBlock keep = merok::zas::BlkAlloc(heap, 10, ASSET_ON_ERROR);
        MmBlock gone = merok::zas::BlkAlloc(heap, 20, ASSET_ON_ERROR);
        // Freeing through BlkFree also has to settle the record; the raise then finds only the
        // 10-byte block left to undo.
        merok::zas::BlkFree(gone);
        (void)keep;
        merok::zas::Raise(9);
    });
    EXPECT_EQ(BlocksIn(heap), before);  // a second free would have counted twice
    ZASMMHEAPDESTROY(nullptr, heap);
}

TEST_F(Sam, ResizedTrackedBlockIsUndoneAtItsNewAddress) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "resize", 0);
    std::uint32_t before = BlocksIn(heap);
    merok::zas::TryBlock tb;
    tb.Run([&] {
        MmBlock b = merok::zas::BlkAlloc(heap, 8, ASSET_ON_ERROR);
        merok::zas::BlkAlloc(heap, 8, 0);  // something behind it, so growing moves it
        // The record was made with the old address and has to follow the block to the new one.
        // Otherwise the raise would free an address no longer in use and leave the 3000 bytes
        // behind.
        MmBlock moved = merok::zas::BlkResize(b, 3000, 0);
        EXPECT_NE(moved, b);
        merok::zas::Raise(9);
    });
    EXPECT_EQ(BlocksIn(heap), before + 8);  // only the untracked block is left
    ZASMMHEAPDESTROY(nullptr, heap);
}

TEST_F(Sam, TrackedHeapDestroyedByException) {
    std::uint32_t before = BlocksIn(nullptr);
    MmHeap heap = nullptr;
    merok::zas::TryBlock tb;
    tb.Run([&] {
        merok::zas::CleanupScope scope;
        heap = merok::zas::HeapCreate("doomed", ASSET_ON_ERROR);
        // This block is not tracked itself; it goes because its heap is destroyed.
        merok::zas::BlkAlloc(heap, 50, 0);
        merok::zas::Raise(3);
    });
    EXPECT_EQ(BlocksIn(nullptr), before);
    // The heap went: destroying it again must not be attempted by anyone.
    (void)heap;
}

TEST_F(Sam, StackGrowthKeepsEarlierEntriesInOrder) {
    std::vector<std::uint16_t> words(100);
    merok::zas::TryBlock tb;
    tb.Run([&] {
        for (std::size_t i = 0; i < words.size(); ++i) {
            words[i] = static_cast<std::uint16_t>(i);
            merok::zas::SaveWord(&words[i], ASSET_ON_ERROR);
        }
        // Saved twice: the older record (taken first) must win when undone last.
        merok::zas::SaveWord(&words[0], ASSET_ON_ERROR);
        // No index below 100 equals 0xEEEE, so any word that is not restored stands out in the
        // check below.
        for (auto& w : words) w = 0xEEEE;
        merok::zas::Raise(1);
    });
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i], i) << i;
}

TEST_F(Sam, FullStackUndoesTheNewAssetAndRaisesOutOfMemory) {
    std::vector<std::uint16_t> words(4000, 7);
    std::size_t saved = 0;
    merok::zas::TryBlock tb;
    bool ok = tb.Run([&] {
        // The save that finds the stack full raises before its word is changed or counted. Words
        // already set to 8 return to 7 through their records, and the failing one still holds 7.
        for (auto& w : words) {
            merok::zas::SaveWord(&w, ASSET_ON_ERROR);
            w = 8;
            ++saved;
        }
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(tb.code(), merok::zas::kOutOfMemory);
    EXPECT_LT(saved, words.size());
    for (auto w : words) ASSERT_EQ(w, 7);
}

TEST_F(Sam, ScopeMarkerThatCannotBeRecordedStopsTheTask) {
    // The statement runs in a child process, so its exit with code 3 ends only that child and can
    // be checked together with the message.
    EXPECT_EXIT(
        {
            std::uint16_t w = 0;
            HandlerFrame frame{};
            ZASSAMHANDLERBEGIN(nullptr, &frame);
            std::size_t n = 0;
            while (!frame.raised) {
                ZASSAMSAVEWORD(nullptr, &w, ASSET_ON_ERROR);
                ++n;
            }
            // The stack now has its largest room; fill it again to the brim.
            for (std::size_t i = 0; i + 1 < n; ++i) ZASSAMSAVEWORD(nullptr, &w, ASSET_ON_ERROR);
            ZASSAMSAVEBEGIN(nullptr, 1);
        },
        ::testing::ExitedWithCode(3), "asset stack");
}

TEST_F(Sam, RaiseWithoutTryBlockStopsTheTask) {
    EXPECT_EXIT(merok::zas::Raise(5), ::testing::ExitedWithCode(3), "outside any try block");
}

TEST_F(Sam, ForeignExceptionUndoesPendingAssetsOfItsScopes) {
    std::uint16_t word = 1;
    try {
        merok::zas::TryBlock tb;
        // The block does not turn a foreign exception into a false answer: it passes on to the
        // catch below, but the scopes on its way are still undone.
        tb.Run([&] {
            merok::zas::CleanupScope scope;
            merok::zas::SaveWord(&word, ASSET_ON_ERROR);
            word = 2;
            throw std::runtime_error("not a SAM exception");
        });
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(word, 1);
    // The stack is balanced again: a new try block works at the bottom.
    merok::zas::TryBlock tb;
    EXPECT_FALSE(tb.Run([] { merok::zas::Raise(2); }));
}

TEST_F(Sam, CExportsProtocolWithExplicitFrames) {
    std::uint16_t word = 5;
    HandlerFrame frame{};
    ZASSAMHANDLERBEGIN(nullptr, &frame);
    ZASSAMSAVEBEGIN(nullptr, 0x1234);
    ZASSAMSAVEWORD(nullptr, &word, ASSET_ON_ERROR);
    word = 6;
    // The scope ends normally and returns its own marker, 0x1234. The error-only record made
    // inside it is dropped and the word stays 6.
    EXPECT_EQ(ZASSAMSAVEEND(nullptr, 0x1234), 0x1234u);
    EXPECT_EQ(word, 6);
    ZASSAMSAVEWORD(nullptr, &word, ASSET_ON_ERROR);
    word = 9;
    // The exception cannot cross the C export: it lands in the frame and the call returns.
    ZASSAMEXCEPTION(nullptr, 77);
    EXPECT_EQ(frame.raised, 1);
    EXPECT_EQ(frame.code, 77u);
    // The raise restores 6, the value of the second record. A result of 5 would mean the record
    // from the finished scope was still there.
    EXPECT_EQ(word, 6);
    // Ending the handler returns the address of the frame that was opened, so the caller can check
    // that both calls belong together.
    EXPECT_EQ(ZASSAMHANDLEREND(nullptr), reinterpret_cast<std::uintptr_t>(&frame));
}

TEST_F(Sam, AssetRemovedSettlesTheEntry) {
    std::uint16_t word = 1;
    merok::zas::TryBlock tb;
    tb.Run([&] {
        // A record holds a value and a target: here the old word 1 and the word's address. The
        // removal below looks for value 1 with a null target, so this record stays and the raise
        // still restores the word.
        ZASSAMASSETSAVE(nullptr, 1, reinterpret_cast<std::uintptr_t>(&word),
                        ASSET_ON_ERROR | ASSET_WORD);
        ZASSAMASSETREMOVED(nullptr, 1);  // value 1 but target null: not the entry
        word = 2;
        // This record has value 9 and a null target, so it does match its removal. Left unsettled,
        // the raise would call through a null function.
        ZASSAMASSETSAVE(nullptr, 9, 0, ASSET_ON_ERROR | ASSET_CALL);
        ZASSAMASSETREMOVED(nullptr, 9);  // settled: its null function is never called
        merok::zas::Raise(1);
    });
    EXPECT_EQ(word, 1);
}

TEST_F(Sam, GetInfoAndHandleTraps) {
    ServiceDescriptor d{};
    // The table slot answers 0 when the identifier is its own and 1 for a foreign one, the reverse
    // of ZASSERVICEGETINFO.
    EXPECT_EQ(sam_->methods->GetInfo(sam_, merok::zas::kSam, &d), 0);
    EXPECT_STREQ(d.name, "System Asset Manager");
    EXPECT_EQ(sam_->methods->GetInfo(sam_, merok::zas::kMem, &d), 1);
    EXPECT_EQ(ZASSAMHANDLETRAPS(nullptr, 0), 0);
}

}  // namespace
