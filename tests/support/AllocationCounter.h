#pragma once

#include <cstddef>

namespace vellmark::test
{

// Counts heap allocations made by the calling thread while it is alive.
// Other threads (JUCE's timers, the message thread) are not counted.
//
//     ScopedAllocationCounter allocations;
//     processor.processBlock (buffer, midi);
//     EXPECT_EQ (allocations.count(), 0u);
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    std::size_t count() const;

private:
    std::size_t start;
    bool wasCounting;
};

} // namespace vellmark::test
