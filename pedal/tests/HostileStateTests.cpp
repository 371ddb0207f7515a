// States a hostile or careless user could give any of the six programs, one
// table for each way such a file used to crash, hang or lose a program's
// settings. Every row is loaded by every program, which must return, leave
// its state as it was when the row is refused, and hold a state it saves in a
// form that loads again to the same bytes.

#include "pedal/StateTextReader.h"
#include "pedal/tests/SixPrograms.h"

#include <gtest/gtest.h>

#include <string>

using namespace vellmark::test;

namespace
{
// Each row names one of two expectations: a refused row must leave the processor's saved state
// byte for byte as it was, and an accepted row must change it.
enum class Outcome { refused, accepted };

// One hostile state text, what loading it must do and, for some accepted rows, a second text that
// must load to the same state.
struct Row
{
    const char* name;
    std::string text;    // "ROOT" stands for the program's root, "PID" for its first parameter's ID
    Outcome outcome;
    std::string readsAs; // for an accepted row, text the program reads the same way, if given
    // Added to the text's size to form the length handed to blobOfBytes, so a blob can claim more
    // bytes than the text holds; zero keeps them equal.
    int lengthBeyondText = 0;
};

// Copies text, putting `with` in place of each occurrence of token from left to right; the search
// resumes after the replaced token, so text inside `with` is never searched again. For example,
// replaced ("PID=PID", "PID", "g") gives "g=g".
std::string replaced (const std::string& text, const std::string& token, const std::string& with)
{
    std::string out;
    size_t from = 0;

    for (auto at = text.find (token); at != std::string::npos; at = text.find (token, from))
    {
        out.append (text, from, at - from).append (with);
        from = at + token.size();
    }

    // Appends the tail after the last match, or the whole text when token never occurs.
    return out.append (text, from);
}

// Expects at least one parameter, the first being a RangedAudioParameter, and returns its paramID.
juce::String firstParameterId (juce::AudioProcessor& processor)
{
    return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[0])->paramID;
}

// A processor holding a state of its own, other than a fresh one's, which it
// has saved once.
std::unique_ptr<juce::AudioProcessor> processorWithItsOwnState (const Program& program)
{
    // A fixed seed gives every run and every program the same values. A refused load that fell
    // back to defaults would then change the saved bytes and fail.
    juce::Random random (7);
    auto processor = program.make();
    randomiseParameters (*processor, random);
    stateOf (*processor);
    return processor;
}

// Whatever the processor holds, it saves a state that another loads and
// saves again to the same bytes.
void expectSavedStateLoadsAgain (const Program& program, const juce::MemoryBlock& saved)
{
    // A fresh processor, so equal bytes show that `saved` alone carries the whole state.
    auto next = program.make();
    load (*next, saved);
    EXPECT_EQ (stateOf (*next), saved);
}

void expectLoadedSafely (const Program& program, const Row& row)
{
    auto processor = processorWithItsOwnState (program);
    // Substitutes ROOT first and PID second, taking the ID from this program's first parameter.
    const auto fill = [&] (const std::string& text)
    {
        return replaced (replaced (text, "ROOT", program.root), "PID", firstParameterId (*processor).toStdString());
    };

    const auto text = fill (row.text);
    // Taken immediately before the load, so any change in the bytes comes from the row.
    const auto before = stateOf (*processor);
    load (*processor, blobOfBytes (text, (int) text.size() + row.lengthBeyondText));
    const auto after = stateOf (*processor);

    // Refusal means the load must have left nothing changed, not even a partial update.
    if (row.outcome == Outcome::refused)
    {
        EXPECT_EQ (after, before);
    }
    else
    {
        // This inequality can only fail because the processor starts from its own seeded state
        // rather than from defaults.
        EXPECT_NE (after, before);

        // The equivalent text is loaded into a processor seeded the same way. For example,
        // "<ROOT><?x?>a</ROOT>" must end in the same bytes as "<ROOT/>".
        if (! row.readsAs.empty())
        {
            auto other = processorWithItsOwnState (program);
            load (*other, blobOfBytes (fill (row.readsAs)));
            EXPECT_EQ (stateOf (*other), after);
        }
    }

    // Whatever the outcome, the resulting state must survive a save and load unchanged.
    expectSavedStateLoadsAgain (program, after);
}

void expectAllLoadedSafely (const std::vector<Row>& rows)
{
    for (const auto& program : sixPrograms())
    {
        for (const auto& row : rows)
        {
            // Names both program and row, so a failure points at the exact pair.
            SCOPED_TRACE (std::string (program.name) + ": " + row.name);
            expectLoadedSafely (program, row);
        }
    }
}

// Short aliases, so the table rows read as plain words.
const auto refused = Outcome::refused;
const auto accepted = Outcome::accepted;
} // namespace

// Each row but the last two opens 100,000 unclosed elements after a construct holding a stray
// quote or odd byte, which must all be refused. The last two rows fix the depth bound: eight
// nested elements counting the root are accepted, while nine are refused.
TEST (HostileStates, DeepNestingBehindTextThatParsersSplitDifferently)
{
    // Built once and shared by every row that needs it.
    const auto nesting = repeated ("<a>", 100000);

    expectAllLoadedSafely ({
        { "lone continuation byte after the opening quote", "<ROOT x=\"\x80 --><!-- \">" + nesting, refused },
        { "lead byte before the closing quote", "<ROOT><b x=\"\xe1\"/><!-- \"/>" + nesting, refused },
        { "invalid byte behind a comment", "<ROOT><!-- \xff \" -->" + nesting, refused },
        { "behind a comment", "<ROOT><!-- \" -->" + nesting, refused },
        { "behind a processing instruction", "<ROOT><?note \" ?>" + nesting, refused },
        { "behind a CDATA section", "<ROOT><![CDATA[ \" ]]>" + nesting, refused },
        { "behind a stray quote in a tag", "<ROOT><b \"/>" + nesting, refused },
        { "closed", "<ROOT>" + nesting + repeated ("</a>", 100000) + "</ROOT>", refused },
        { "one level too deep", "<ROOT><a><b><c><d><e><f><g><h/></g></f></e></d></c></b></a></ROOT>", refused },
        { "as deep as allowed", "<ROOT><a><b><c><d><e><f><g/></f></e></d></c></b></a></ROOT>", accepted },
    });
}

// Text after a processing instruction is accepted and ignored as the readsAs rows show, while a
// target that is missing, never closed or named xml is refused.
TEST (HostileStates, ProcessingInstructionFollowedByText)
{
    expectAllLoadedSafely ({
        { "in the root", "<ROOT><?x?>a</ROOT>", accepted, "<ROOT/>" },
        { "in a parameter", "<ROOT><PARAM id=\"PID\" value=\"0.25\"><?x?>a</PARAM></ROOT>", accepted,
          "<ROOT><PARAM id=\"PID\" value=\"0.25\"/></ROOT>" },
        { "among CDATA and comments", "<ROOT><?x y?>text<![CDATA[z]]><!--c-->more<?z?>\n</ROOT>", accepted, "<ROOT/>" },
        { "without a target", "<ROOT><? ?>a</ROOT>", refused },
        { "left open", "<ROOT><?x a</ROOT>", refused },
        { "named xml", "<ROOT><?xml version=\"1.0\"?>a</ROOT>", refused },
    });
}

// Rows where invalid or cut multi-byte sequences run to, or past, the end of the data; the row
// with lengthBeyondText 100 claims 100 bytes that are not there.
TEST (HostileStates, InvalidBytesUpToTheEnd)
{
    expectAllLoadedSafely ({
        { "3,000,000 bytes 0xE1 in a comment", "<ROOT/><!--" + std::string (3000000, '\xe1') + "-->", refused },
        { "900,000 bytes 0xE1 in a comment", "<ROOT/><!--" + std::string (900000, '\xe1') + "-->", refused },
        { "lead byte last", "<ROOT/>\xf4", refused },
        { "lead bytes up to the end of the text", "<ROOT>\xe1\xe1\xe1", refused },
        { "lead byte last in a value", "<ROOT x=\"\xf0", refused },
        { "lead byte last, the length field beyond the data", "<ROOT x=\"\xf4", refused, {}, 100 },
        { "cut sequence before the closing quote", "<ROOT x=\"a\xe2\x82\"/>", refused },
    });
}

TEST (HostileStates, TextThatWouldNotLoadOnceSaved)
{
    // A parameter element with only its id, the reading any unusable value must match.
    const auto asMissing = "<ROOT><PARAM id=\"PID\"/></ROOT>";
    // Wraps one value text in a state holding only the first parameter.
    const auto withValue = [] (const std::string& value) { return "<ROOT><PARAM id=\"PID\" value=\"" + value + "\"/></ROOT>"; };

    // Refused rows hold characters or duplicates that could not be written back; accepted rows
    // with unusable numbers must read as asMissing. In the last row a literal tab reads as a
    // space, as XML attribute normalisation requires, while the &#9; reference keeps its tab.
    expectAllLoadedSafely ({
        { "code point above U+10FFFF", "<ROOT x=\"\xf4\x90\x80\x80\"/>", refused },
        { "reference above U+10FFFF", "<ROOT x=\"&#1114112;\"/>", refused },
        { "encoded surrogate", "<ROOT x=\"\xed\xa0\x80\"/>", refused },
        { "reference to a surrogate", "<ROOT x=\"&#xDFFF;\"/>", refused },
        { "overlong encoding", "<ROOT x=\"\xc1\xbf\"/>", refused },
        { "U+FFFF", "<ROOT x=\"\xef\xbf\xbf\"/>", refused },
        { "control character", "<ROOT x=\"\x1f\"/>", refused },
        { "reference to a control character", "<ROOT x=\"&#31;\"/>", refused },
        { "duplicate attribute on the root", "<ROOT x=\"1\" x=\"2\"/>", refused },
        { "duplicate value of a parameter", "<ROOT><PARAM id=\"PID\" value=\"0.1\" value=\"0.2\"/></ROOT>", refused },
        { "stray bytes after a value", withValue ("0.25abc"), accepted, asMissing },
        { "space before a value", withValue (" 0.25"), accepted, asMissing },
        { "value with a long exponent", withValue ("1e99999999999"), accepted, asMissing },
        { "value beyond a float", withValue ("1e39"), accepted, asMissing },
        { "value of 400 digits", withValue (std::string (400, '9')), accepted, asMissing },
        { "value not a number", withValue ("nan"), accepted, asMissing },
        { "infinite value", withValue ("-inf"), accepted, asMissing },
        { "characters the writer spells as references",
          "<ROOT note=\"&quot;&lt;&gt;&amp;'^`\x7f\t\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5&#13;&#10;&#9;&#1114111;\"/>", accepted,
          "<ROOT note='\"&lt;>&amp;&apos;^`\x7f \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5&#xD;&#xA;&#x9;\xf4\x8f\xbf\xbf'/>" },
    });
}

// Refusals here rest on counts, not on length alone. 200,000 two-byte letters (400,000 bytes) are
// refused while 500,000 one-byte letters are accepted.
TEST (HostileStates, SoManyThingsThatLoadingOrSavingTakesLong)
{
    std::string attributes;

    // Names a0, a1, … are all distinct, so no row is refused merely as a duplicate attribute.
    for (int i = 0; i < 100000; ++i)
        attributes += " a" + std::to_string (i) + "=\"1\"";

    expectAllLoadedSafely ({
        { "100,000 attributes on the root", "<ROOT" + attributes + "/>", refused },
        { "100,000 attributes on a child", "<ROOT><b" + attributes + "/></ROOT>", refused },
        { "100,000 elements", "<ROOT>" + repeated ("<b/>", 100000) + "</ROOT>", refused },
        { "100,000 children for one parameter", "<ROOT>" + repeated ("<PARAM id=\"PID\" value=\"0.25\"/>", 100000) + "</ROOT>", refused },
        { "a value of 200,000 accented letters", "<ROOT x=\"" + repeated ("\xc3\xa9", 200000) + "\"/>", refused },
        { "a value of 200,000 quotes", "<ROOT x='" + std::string (200000, '"') + "'/>", refused },
        { "a value of 500,000 letters", "<ROOT x=\"" + std::string (500000, 'a') + "\"/>", accepted },
        { "a name of 300,000 letters", "<ROOT><" + std::string (300000, 'n') + "/></ROOT>", accepted },
    });
}

// The largest state of a few shapes that each program accepts is saved in a
// form it loads again: what the program adds when it saves (its root
// attributes, a child and a value for each parameter) never takes an
// accepted state over a limit.
TEST (HostileStates, LargestAcceptedStatesLoadAgainOnceSaved)
{
    // A family of state texts growing with n, and an n it must refuse.
    struct Shape
    {
        const char* name;
        std::function<std::string (int)> text; // grows with its argument
        // Upper bound for the search; the shape must refuse this n.
        int most;
    };

    // For the two attribute shapes, maxAttributesPerElement + 1 is the first count that must be
    // refused.
    const Shape shapes[] {
        { "children", [] (int n) { return "<ROOT>" + repeated ("<b/>", n) + "</ROOT>"; }, pedal::StateTextLimits::maxElements },
        { "attributes on the root", [] (int n) {
              std::string s = "<ROOT";
              for (int i = 0; i < n; ++i)
                  s += " a" + std::to_string (i) + "=\"1\"";
              return s + "/>"; }, pedal::StateTextLimits::maxAttributesPerElement + 1 },
        { "attributes on a parameter without a value", [] (int n) {
              std::string s = "<ROOT><PARAM id=\"PID\"";
              // Starts at 1 because id is already one attribute, so n counts it too; n = 3 gives
              // id, a1 and a2.
              for (int i = 1; i < n; ++i)
                  s += " a" + std::to_string (i) + "=\"1\"";
              return s + "/></ROOT>"; }, pedal::StateTextLimits::maxAttributesPerElement + 1 },
        { "quotes, written as entities", [] (int n) { return "<ROOT x='" + std::string ((size_t) n, '"') + "'/>"; }, 200000 },
        { "four-byte characters, written as references", [] (int n) { return "<ROOT x=\"" + repeated ("\xf0\x9f\x8e\xb5", n) + "\"/>"; }, 120000 },
        { "quotes beside a parameter without a value", [] (int n) {
              return "<ROOT x='" + std::string ((size_t) n, '"') + "'><PARAM id=\"PID\"/></ROOT>"; }, 200000 },
    };

    for (const auto& program : sixPrograms())
    {
        // Converted to std::string while the temporary processor still exists; it is destroyed at
        // the end of this statement.
        const auto id = firstParameterId (*program.make()).toStdString();

        for (const auto& shape : shapes)
        {
            SCOPED_TRACE (std::string (program.name) + ": " + shape.name);
            const auto blob = [&] (int n) { return blobOfBytes (replaced (replaced (shape.text (n), "ROOT", program.root), "PID", id)); };
            // Acceptance is judged as in expectLoadedSafely: the seeded state's bytes change.
            const auto accepts = [&] (int n)
            {
                auto processor = processorWithItsOwnState (program);
                const auto before = stateOf (*processor);
                load (*processor, blob (n));
                return stateOf (*processor) != before;
            };

            // The largest accepted n, between one that is and one that is not.
            int low = 1, high = shape.most;
            // A failing ASSERT returns from the whole test, skipping the remaining shapes and
            // programs.
            ASSERT_TRUE (accepts (low));
            ASSERT_FALSE (accepts (high));

            // Keeps low accepted and high refused until they are adjacent, leaving low as the
            // largest accepted n. From 1 and 200000, the first probe is 100000, and about 18 loads
            // settle it.
            while (high - low > 1)
            {
                auto middle = low + (high - low) / 2;
                (accepts (middle) ? low : high) = middle;
            }

            auto processor = processorWithItsOwnState (program);
            load (*processor, blob (low));
            // The largest accepted state plus whatever the program adds on saving must still load
            // to the same bytes.
            expectSavedStateLoadsAgain (program, stateOf (*processor));
        }
    }
}
