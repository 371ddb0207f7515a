#pragma once

// The circular delay line of the effect engines, read at fractional distances
// with a four-point Catmull-Rom cubic.

#include <cmath>
#include <vector>

namespace pedal
{

struct Line
{
    std::vector<float> buffer;
    int writeIndex = 0; // the next position to write

    // Sizes the line and fills it with zeros. Not for the audio thread.
    void reset (int length)
    {
        buffer.assign ((size_t) (length > 0 ? length : 1), 0.0f);
        writeIndex = 0;
    }

    int size() const noexcept { return (int) buffer.size(); }

    void write (float x) noexcept
    {
        buffer[(size_t) writeIndex] = x;

        if (++writeIndex >= size())
            writeIndex = 0;
    }

    // The sample `distance` positions behind the write index; the distance is
    // first limited to 1 … size − 4, so 1 returns the sample written last.
    float read (double distance) const noexcept
    {
        const auto n = size();
        const auto limit = (double) (n - 4);
        const auto d = distance < 1.0 ? 1.0 : (distance > limit ? limit : distance);
        return readAt ((double) writeIndex - d);
    }

    // read() at a whole distance (limited the same way), without the
    // interpolation: for a path delayed by a fixed number of samples.
    float readWhole (int distance) const noexcept
    {
        const auto n = size();
        const auto d = distance < 1 ? 1 : (distance > n - 4 ? n - 4 : distance);
        const auto i = writeIndex - d;
        return buffer[(size_t) (i < 0 ? i + n : i)];
    }

    // Four-point read at a fractional position; indices wrap into the line.
    float readAt (double position) const noexcept
    {
        const auto n = size();
        const auto span = (double) n;

        // Every position read() gives lies within one length either side of
        // the line; anything further (or not a number) is brought in first.
        if (! (position >= -span && position < 2.0 * span))
        {
            position = std::fmod (position, span);

            if (position != position)
                position = 0.0;
        }

        // Floor and wrap without a library call or a division.
        auto whole = (int) position;
        if ((double) whole > position)
            --whole;

        const auto t = (float) (position - (double) whole);
        const auto i = whole < 0 ? whole + n : (whole >= n ? whole - n : whole);
        const auto before = i == 0 ? n - 1 : i - 1;
        const auto after = i + 1 == n ? 0 : i + 1;
        const auto next = after + 1 == n ? 0 : after + 1;
        const auto* b = buffer.data();
        return catmullRom (b[before], b[i], b[after], b[next], t);
    }

    static float catmullRom (float y0, float y1, float y2, float y3, float t) noexcept
    {
        const auto c1 = 0.5f * (y2 - y0);
        const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
        const auto c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        return y1 + t * (c1 + t * (c2 + t * c3));
    }
};

} // namespace pedal
