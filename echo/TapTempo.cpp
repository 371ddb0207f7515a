/*
 * Turns a list of tap times into a delay, the mean gap between the kept taps.
 */
#include "echo/TapTempo.h"

namespace vellmark::echo
{

std::optional<float> tapTempo (juce::Array<double>& taps, double nowMs)
{
    if (! taps.isEmpty() && nowMs - taps.getLast() > tapResetMs)
        taps.clearQuick();

    taps.add (nowMs);

    while (taps.size() > tapsKept)
        taps.remove (0);

    const int k = taps.size();

    if (k < 2)
        return std::nullopt;

    // Example: taps at 1000, 1500 and 2100 give (2100 − 1000) / 2 = 550 ms.
    const double meanInterval = (taps.getLast() - taps.getFirst()) / (k - 1);
    return (float) juce::jlimit (5.0, 2500.0, meanInterval);
}

} // namespace vellmark::echo
