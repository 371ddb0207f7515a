#pragma once

// A stable sort that never allocates, for the audio thread's event lists:
// an insertion sort, quick on the short and nearly sorted lists it gets
// (std::stable_sort may allocate a buffer).

#include <iterator>

namespace pedal
{

template <typename Iterator, typename Less>
void insertionSort (Iterator first, Iterator last, Less less) noexcept
{
    if (first == last)
        return;

    for (auto i = std::next (first); i != last; ++i)
    {
        auto item = *i;
        auto j = i;

        for (; j != first && less (item, *std::prev (j)); --j)
            *j = *std::prev (j);

        *j = item;
    }
}

} // namespace pedal
