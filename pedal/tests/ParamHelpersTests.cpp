/*
 * Checks the value-text formatters dB, pct and bip on rounding and sign edge cases. It also checks
 * that FloatParameterAdder builds float parameters with the given ID, name, range, default and
 * formatter.
 */
#include "pedal/ParamHelpers.h"
#include "tests/support/ParameterHost.h"

#include <gtest/gtest.h>

TEST (ParamHelpers, ValueTexts)
{
    // Each formatter takes a value and a maximum length and returns its text.
    struct Case { const char* name; std::function<juce::String (float, int)> f; float value; int maxLength; const char* text; };

    // dB keeps one decimal and a sign, with 0.01 giving "+0.0 dB" but exactly 0 giving "0.0 dB".
    // pct rounds 0.994 to 99 and 0.996 to 100, and still gives "100 %" at maximum length 2. bip
    // signs +0.001 but not −0.001.
    const std::vector<Case> cases {
        { "dB", pedal::dB, 6.0f, 100, "+6.0 dB" },
        { "dB", pedal::dB, 0.0f, 100, "0.0 dB" },
        { "dB", pedal::dB, -12.5f, 100, "-12.5 dB" },
        { "dB", pedal::dB, 0.01f, 100, "+0.0 dB" },
        { "dB", pedal::dB, -0.04f, 100, "-0.0 dB" },
        { "dB", pedal::dB, 2.26f, 100, "+2.3 dB" },
        { "pct", pedal::pct, 0.5f, 100, "50 %" },
        { "pct", pedal::pct, 1.0f, 100, "100 %" },
        { "pct", pedal::pct, 0.0f, 100, "0 %" },
        { "pct", pedal::pct, 0.994f, 100, "99 %" },
        { "pct", pedal::pct, 0.996f, 100, "100 %" },
        { "pct", pedal::pct, 0.125f, 100, "12 %" },
        { "pct", pedal::pct, 1.0f, 2, "100 %" },
        { "bip", pedal::bip, 0.25f, 100, "+25 %" },
        { "bip", pedal::bip, -0.3f, 100, "-30 %" },
        { "bip", pedal::bip, 0.0f, 100, "0 %" },
        { "bip", pedal::bip, 0.001f, 100, "+0 %" },
        { "bip", pedal::bip, -0.001f, 100, "0 %" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + " " + std::to_string (c.value));
        EXPECT_EQ (c.f (c.value, c.maxLength), juce::String (c.text));
    }
}

TEST (ParamHelpers, AddFloatParameter)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    pedal::FloatParameterAdder addFloatParameter { layout };
    // The third number in the range is its interval, checked below as 0.01.
    addFloatParameter ("zeta", "Zeta", { 0.0f, 1.0f, 0.01f }, 0.25f, pedal::pct);
    addFloatParameter ("alpha", "Alpha", { -24.0f, 24.0f }, -6.0f, pedal::dB);

    // The layout is moved into the host, which owns the parameters from here on.
    vellmark::test::ParameterHost holder (std::move (layout));

    auto& params = holder.getParameters();
    ASSERT_EQ (params.size(), 2);

    // In the order of the calls, version 1, with the formatter as value text.
    auto* zeta = dynamic_cast<juce::AudioParameterFloat*> (params[0]);
    auto* alpha = dynamic_cast<juce::AudioParameterFloat*> (params[1]);
    ASSERT_NE (zeta, nullptr);
    ASSERT_NE (alpha, nullptr);
    EXPECT_EQ (zeta->getParameterID(), "zeta");
    EXPECT_EQ (zeta->getVersionHint(), 1);
    EXPECT_EQ (zeta->getName (100), "Zeta");
    EXPECT_FLOAT_EQ (zeta->get(), 0.25f);
    EXPECT_FLOAT_EQ (zeta->range.interval, 0.01f);
    EXPECT_EQ (zeta->getCurrentValueAsText(), "25 %");
    EXPECT_EQ (alpha->getCurrentValueAsText(), "-6.0 dB");
    // The unit lives in the value text, so the label stays empty.
    EXPECT_EQ (alpha->getLabel(), "");
    EXPECT_TRUE (alpha->isAutomatable());
}
