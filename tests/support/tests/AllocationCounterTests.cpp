// The counter behind every "allocates nothing" check: if it missed
// allocations, those checks would pass whatever the audio code did.

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <thread>

using vellmark::test::ScopedAllocationCounter;

namespace
{
// Where allocations go so that the compiler cannot drop them.
void* volatile kept = nullptr;

struct alignas (64) Wide
{
    char bytes[64];
};
} // namespace

TEST (AllocationCounter, CountsEveryKindOfAllocationOnItsThread)
{
    struct Case
    {
        const char* what;
        std::function<void()> allocateAndFree;
    };

    const Case cases[] {
        { "new", [] { kept = new int (1); delete static_cast<int*> (kept); } },
        { "new[]", [] { kept = new int[8]; delete[] static_cast<int*> (kept); } },
        { "nothrow new", [] { kept = new (std::nothrow) int (1); delete static_cast<int*> (kept); } },
        { "over-aligned new", [] { kept = new Wide(); delete static_cast<Wide*> (kept); } },
        { "over-aligned new[]", [] { kept = new Wide[2]; delete[] static_cast<Wide*> (kept); } },
    };

    for (const auto& c : cases)
    {
        std::size_t counted = 0;
        {
            ScopedAllocationCounter allocations;
            c.allocateAndFree();
            counted = allocations.count();
        }
        EXPECT_EQ (counted, 1u) << c.what;
    }

    // A counter inside another: both see the allocation, and the outer one
    // goes on counting after the inner one ends.
    std::size_t inner = 0, outer = 0;
    {
        ScopedAllocationCounter outerCounter;
        {
            ScopedAllocationCounter innerCounter;
            cases[0].allocateAndFree();
            inner = innerCounter.count();
        }
        cases[0].allocateAndFree();
        outer = outerCounter.count();
    }
    EXPECT_EQ (inner, 1u);
    EXPECT_EQ (outer, 2u);
}

TEST (AllocationCounter, LeavesOtherThreadsUncounted)
{
    std::atomic<int> stage { 0 };

    // Started before counting: starting a thread allocates on this one.
    std::thread other ([&] {
        while (stage.load() != 1)
            std::this_thread::yield();
        kept = new int (2);
        delete static_cast<int*> (kept);
        stage.store (2);
    });

    std::size_t counted = 0;
    {
        ScopedAllocationCounter allocations;
        stage.store (1);
        while (stage.load() != 2)
            std::this_thread::yield();
        counted = allocations.count();
    }
    other.join();

    EXPECT_EQ (counted, 0u);
}
