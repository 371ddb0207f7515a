/*
 * A 128-entry flag array, one flag per note, is updated by noteOn and noteOff. Both append a
 * readable fault string when the event breaks note pairing. soundingCount sums the flags that are
 * still set.
 */
#pragma once

// Follows note events in the order a receiver gets them and records every
// fault a stuck or orphaned note would cause.

#include <array>
#include <string>
#include <vector>

namespace pulse::test
{

struct NoteLedger
{
    std::array<bool, 128> sounding {};
    std::vector<std::string> faults;
    int noteOns = 0;

    void noteOn (int note, long long when)
    {
        // An out-of-range note is reported and dropped before it can index the array, so it sets
        // no flag and is not counted.
        if (note < 0 || note > 127)
            return fault ("note out of range", note, when);

        // A repeated note-on is reported but still counts, and the note stays marked as sounding.
        if (sounding[(size_t) note])
            fault ("note-on while the note sounds", note, when);

        sounding[(size_t) note] = true;
        ++noteOns;
    }

    void noteOff (int note, long long when)
    {
        if (note < 0 || note > 127)
            return fault ("note out of range", note, when);

        if (! sounding[(size_t) note])
            fault ("note-off without a sounding note", note, when);

        sounding[(size_t) note] = false;
    }

    int soundingCount() const
    {
        int n = 0;

        for (auto s : sounding)
            n += s ? 1 : 0;

        return n;
    }

    void fault (const char* what, int note, long long when)
    {
        faults.push_back (std::string (what) + " (note " + std::to_string (note) + " at " + std::to_string (when) + ")");
    }
};

} // namespace pulse::test
