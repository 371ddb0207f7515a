// The state text reader on its own: what XML it takes, the tree it builds and
// its limits.

#include "pedal/StateTextReader.h"
#include "tests/support/StateBlobs.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Limits = pedal::StateTextLimits;
using vellmark::test::repeated;

// Passes the string's data together with its size, so the reader is given a byte count. The
// default root "A" matches the root used by most cases below.
juce::ValueTree read (const std::string& text, const char* root = "A")
{
    return pedal::readStateText (text.data(), text.size(), root);
}

// Elements nested `depth` deep, the root being the first.
std::string nested (int depth)
{
    // The root counts as one level, so nested (3) gives "<A><b><b></b></b></A>".
    return "<A>" + repeated ("<b>", depth - 1) + repeated ("</b>", depth - 1) + "</A>";
}

// An element with `count` attributes.
std::string withAttributes (const char* name, int count, const char* end = "/>")
{
    // std::string ("<") comes first so that + joins strings instead of adding to a pointer.
    std::string s = std::string ("<") + name;

    // The names run a0, a1, and so on, so no attribute repeats; a duplicate would be refused
    // whatever the count. withAttributes ("b", 2) gives <b a0="1" a1="1"/>.
    for (int i = 0; i < count; ++i)
        s += " a" + std::to_string (i) + "=\"1\"";

    return s + end;
}
} // namespace

TEST (StateTextReader, WellFormedStatesOnly)
{
    // accepted says whether read returns a valid ValueTree; a refused text gives an invalid one.
    struct Case { const char* name; std::string text; bool accepted; };
    // The eight and nine levels cases put the depth limit at eight elements counting the root. The
    // "markup characters in values" case has nine elements side by side, which shows that the
    // limit counts nesting and not elements. The cases behind a comment or CDATA show that a quote
    // inside them does not hide the following elements from the depth count.
    const Case cases[] {
        { "a state", "<A program=\"0\"><PARAM id=\"a\" value=\"1\"/></A>", true },
        { "eight levels", "<A><B><C><D><E><F><G><H/></G></F></E></D></C></B></A>", true },
        { "nine levels", "<A><B><C><D><E><F><G><H><I/></H></G></F></E></D></C></B></A>", false },
        { "markup characters in values", "<A x=\"/>\"><B x='>'/><C/><D/><E/><F/><G/><H/><I/></A>", true },
        { "space after the root", "<A/>  ", true },
        { "cut in the root's tag", "<A x=\"1\"", false },
        { "closing tag of another element", "<A></B>", false },
        { "a quote in text", "<A>text \" with a quote</A>", true },
        { "entities and references", "<A x=\"&amp;&quot;&lt;&gt;&apos;&#9;&#x1F600;\"/>", true },
        { "unknown entity", "<A x=\"&x;\"/>", false },
        { "reference to zero", "<A>&#0;</A>", false },
        { "stray quote in a tag", "<A><b \"/></A>", false },
        { "attributes not apart", "<A x=\"1\"y=\"2\"/>", false },
        // Comments, processing instructions and CDATA end where XML ends them.
        { "declaration, comment and instruction", "<?xml version=\"1.0\"?> <!-- saved \" by hand --> <?note ' ?><A/>", true },
        { "markup in a comment", "<A><!-- <B> --></A>", true },
        { "markup in CDATA", "<A><![CDATA[ <B> \" ]]></A>", true },
        { "nine levels behind a comment", "<A><!-- \" --><B><C><D><E><F><G><H><I/></H></G></F></E></D></C></B></A>", false },
        { "nine levels behind CDATA", "<A><![CDATA[ \" ]]><B><C><D><E><F><G><H><I/></H></G></F></E></D></C></B></A>", false },
        { "comment left open after the root", "<A><!-- --></A><!-- ", false },
        { "CDATA left open", "<A><![CDATA[ ]]</A>", false },
        { "comment inside a tag", "<A <!-- --> x=\"1\"/>", false },
        { "document type", "<!DOCTYPE A><A/>", false },
        { "entity declaration", "<A><!ENTITY a \"x\"></A>", false },
        { "document type with entities", "<!DOCTYPE A [<!ENTITY a \"&b;&b;\"><!ENTITY b \"x\">]><A x=\"&a;\"/>", false },
        { "external entity", "<!DOCTYPE A [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><A>&e;</A>", false },
        // What XML forbids and a byte scan let through.
        { "instruction and text inside an element", "<A><?x?>a</A>", true },
        { "double hyphen in a comment", "<A><!-- a -- b --></A>", false },
        { "end of CDATA in text", "<A>]]></A>", false },
        { "declaration not at the start", " <?xml version=\"1.0\"?><A/>", false },
        { "declaration inside the root", "<A><?xml version=\"1.0\"?></A>", false },
        { "text after the root", "<A/>x", false },
        { "two roots", "<A/><A/>", false },
        { "name starting with a digit", "<A><1b/></A>", false },
        { "attribute name starting with a hyphen", "<A -x=\"1\"/>", false },
        { "duplicate attribute", "<A x=\"1\" x=\"2\"/>", false },
        { "unquoted attribute", "<A x=1/>", false },
        { "spaces around '='", "<A x = \"1\"/>", true },
        { "non-ASCII names", "<A \xc3\xa9t\xc3\xa9=\"1\"><\xe6\x97\xa5/></A>", true },
        // Characters: UTF-8 as XML allows it, whatever the declaration says.
        { "lone continuation byte", "<A x=\"\x80\"/>", false },
        { "lead byte before the quote", "<A x=\"\xe1\"/>", false },
        { "truncated sequence", "<A x=\"a\xe2\x82\"/>", false },
        { "overlong slash", "<A x=\"\xc0\xaf\"/>", false },
        { "byte 0xFF", "<A>\xff</A>", false },
        { "encoded surrogate", "<A x=\"\xed\xa0\x80\"/>", false },
        { "code point above U+10FFFF", "<A x=\"\xf4\x90\x80\x80\"/>", false },
        { "reference above U+10FFFF", "<A x=\"&#1114112;\"/>", false },
        { "reference to a surrogate", "<A x=\"&#xD800;\"/>", false },
        { "U+FFFE", "<A x=\"\xef\xbf\xbe\"/>", false },
        { "reference to U+FFFF", "<A x=\"&#65535;\"/>", false },
        { "control character", "<A x=\"\x01\"/>", false },
        { "reference to a control character", "<A x=\"&#1;\"/>", false },
        { "U+10FFFF", "<A x=\"\xf4\x8f\xbf\xbf&#1114111;\"/>", true },
        { "declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A x=\"\xe9\"/>", false },
        { "declared UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><A x=\"\xc3\xa9\"/>", true },
        { "unknown encoding declared", "<?xml version=\"1.0\" encoding=\"x-vellmark\"?><A/>", true },
        { "empty", "", false },
        { "only a declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only validity is checked here; what the tree holds is checked in the next test.
        EXPECT_EQ (read (c.text).isValid(), c.accepted);
    }
}

TEST (StateTextReader, TreeOfElementsAndStringAttributes)
{
    // The input mixes a declaration, both quote styles, a comment, an instruction, text and CDATA.
    // The assertions below show that only elements and attributes reach the tree.
    const auto tree = read ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
                            "<pedal program=\"3\" note='a\tb\r\nc &#9;&#13;&#10;&lt;&amp;&apos;\xc3\xa9'>"
                            "<!-- skipped --><?skipped too?>text<![CDATA[and this]]>"
                            "<PARAM id=\"gain\" value=\"0.5\"/>"
                            "<PARAM id=\"tone\" value=\"1e-06\"><KEEP deep=\"yes\"/></PARAM>"
                            "</pedal>",
                            "PEDAL");

    ASSERT_TRUE (tree.isValid());
    // The root is asked for as "PEDAL" while the text spells it "pedal", and the tree takes the
    // requested name.
    EXPECT_EQ (tree.getType().toString(), "PEDAL"); // the caller's spelling
    // The root has two properties, program and note; its child elements are not counted among
    // them.
    ASSERT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "program");
    // An attribute stays a string even when it looks numeric, so "3" is not stored as an int.
    EXPECT_TRUE (tree["program"].isString());
    EXPECT_EQ (tree["program"].toString(), "3");

    // White space in a value is normalised as XML says; references are kept.
    EXPECT_EQ (tree["note"].toString(), juce::String::fromUTF8 ("a b c \t\r\n<&'\xc3\xa9"));

    // Text, CDATA, the comment and the instruction add no children, so only the two PARAM elements
    // are counted.
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "PARAM");
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "gain");
    EXPECT_EQ (tree.getChild (0)["value"].toString(), "0.5");
    // "1e-06" comes back exactly as written and is not reformatted as a number.
    EXPECT_EQ (tree.getChild (1)["value"].toString(), "1e-06");
    // Grandchildren are kept: KEEP is reached through the second PARAM.
    EXPECT_EQ (tree.getChild (1).getChild (0).getType().toString(), "KEEP");
    EXPECT_EQ (tree.getChild (1).getChild (0)["deep"].toString(), "yes");
}

TEST (StateTextReader, RootComparedWithoutCase)
{
    // The root name is matched without regard to case, but it must match whole: a shorter, longer
    // or different name is refused.
    EXPECT_TRUE (read ("<drums/>", "DRUMS").isValid());
    EXPECT_TRUE (read ("<DrUmS/>", "DRUMS").isValid());
    EXPECT_FALSE (read ("<DRUM/>", "DRUMS").isValid());
    EXPECT_FALSE (read ("<DRUMSS/>", "DRUMS").isValid());
    EXPECT_FALSE (read ("<PEDAL/>", "DRUMS").isValid());
}

TEST (StateTextReader, Limits)
{
    // The comment markers take 7 bytes, so padding (n) is exactly n bytes. With "<A/>" in front,
    // the first case is maxTextBytes long and the second is one byte more.
    const auto padding = [] (size_t bytes) { return "<!--" + std::string (bytes - 7, ' ') + "-->"; };
    // children (count) gives the root plus count children, so count = maxElements - 1 makes
    // maxElements elements in all.
    const auto children = [] (int count) { return "<A>" + repeated ("<b/>", count) + "</A>"; };

    struct Case { const char* name; std::string text; bool accepted; };
    // The attribute limit applies to the root and to a child alike, and 100000 attributes are
    // refused just as one over the limit is.
    const Case cases[] {
        { "deepest", nested (Limits::maxDepth), true },
        { "one level deeper", nested (Limits::maxDepth + 1), false },
        { "most elements", children (Limits::maxElements - 1), true },
        { "one element more", children (Limits::maxElements), false },
        { "most attributes on the root", withAttributes ("A", Limits::maxAttributesPerElement), true },
        { "one attribute more on the root", withAttributes ("A", Limits::maxAttributesPerElement + 1), false },
        { "most attributes on a child", "<A>" + withAttributes ("b", Limits::maxAttributesPerElement) + "</A>", true },
        { "one attribute more on a child", "<A>" + withAttributes ("b", Limits::maxAttributesPerElement + 1) + "</A>", false },
        { "100000 attributes", withAttributes ("A", 100000), false },
        { "longest text", "<A/>" + padding (Limits::maxTextBytes - 4), true },
        { "one byte more", "<A/>" + padding (Limits::maxTextBytes - 3), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (read (c.text).isValid(), c.accepted);
    }
}
