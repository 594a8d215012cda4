// The XML reader: verbatim element text, navigation by name, attribute decoding, faults.

#include "platform/xml/Xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::xml {
namespace {

// The text of the first <t> element of `document`.
std::string textOf(const std::string& document) {
    const Document doc = Document::parse(document);
    const auto t = doc.top().lastChild("t");
    // Ends the test with a clear message; otherwise the next line would dereference an empty
    // optional.
    if (!t) throw std::runtime_error("no <t> in test document");
    return t->text();
}

// References stay undecoded in element text, unlike in attribute values, and line ends are not
// normalised. CDATA loses only its markers, and the pieces around it or around a comment are
// joined. A child element's text is left out, so "outer <b>inner</b> tail" keeps the spaces from
// both sides of the child.
TEST(XmlText, IsTheElementsOwnContentExactlyAsWritten) {
    struct Case {
        const char* document;
        std::string expected;
    };
    const Case cases[] = {
        {"<t>Play</t>", "Play"},
        {"<t>  two  spaces  </t>", "  two  spaces  "},
        {"<t>   </t>", "   "},
        {"<t>\n\tline one\n\tline two\n</t>", "\n\tline one\n\tline two\n"},
        {"<t>a\r\nb\rc</t>", "a\r\nb\rc"},
        {"<t>fish &amp; chips</t>", "fish &amp; chips"},
        {"<t>&lt;b&gt; &#65; &#x42; &quot;</t>", "&lt;b&gt; &#65; &#x42; &quot;"},
        {"<t>fish & chips</t>", "fish & chips"},
        {"<t>&unknown;</t>", "&unknown;"},
        {"<t><![CDATA[<b>bold</b> & &amp;]]></t>", "<b>bold</b> & &amp;"},
        {"<t>before <![CDATA[inside]]> after</t>", "before inside after"},
        {"<t><![CDATA[ \r\n ]]></t>", " \r\n "},
        {"<t>a<!-- note -->b</t>", "ab"},
        {"<t>outer <b>inner</b> tail</t>", "outer  tail"},
        {"<t>Играть 遊ぶ 플레이</t>", "Играть 遊ぶ 플레이"},
        {"<t>a ]]> b</t>", "a ]]> b"},
        {"<t/>", ""},
        {"<t></t>", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(textOf(c.document), c.expected) << c.document;
}

// The byte order mark is the three bytes before the declaration. Child names list elements only,
// so the doctype, the comment and the processing instruction do not show up among them.
TEST(XmlDocument, SkipsDeclarationDoctypeCommentsAndByteOrderMark) {
    const Document doc = Document::parse(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE body>\n<!-- top -->\n"
        "<body><?pi data?><t>x</t></body>");
    const auto body = doc.top().lastChild("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name(), "body");
    EXPECT_EQ(doc.top().childNames(), std::vector<std::string>{"body"});
    EXPECT_EQ(body->childNames(), std::vector<std::string>{"t"});
}

// Standard XML allows a single root element. Here several may stand side by side as children of
// top(), and lastChild picks the later "body", the one with n="2".
TEST(XmlDocument, AcceptsSeveralTopLevelElements) {
    const Document doc = Document::parse("<body n=\"1\"/><other/><body n=\"2\"/>");
    EXPECT_EQ(doc.top().children("body").size(), 2u);
    EXPECT_EQ(doc.top().lastChild("body")->attribute("n"), "2");
    EXPECT_EQ(doc.top().childNames(), (std::vector<std::string>{"body", "other"}));
}

TEST(XmlElement, FindsChildrenByExactNameInDocumentOrder) {
    const Document doc = Document::parse(
        "<root>text<a n=\"1\"/><B/><b n=\"2\"/><a n=\"3\"><a n=\"deep\"/></a><b n=\"4\"/></root>");
    const Element root = *doc.top().lastChild("root");

    const std::vector<Element> as = root.children("a");
    ASSERT_EQ(as.size(), 2u);  // direct children only
    EXPECT_EQ(as[0].attribute("n"), "1");
    EXPECT_EQ(as[1].attribute("n"), "3");
    // The nested element with n="deep" comes later in the text, but lastChild, like children,
    // looks at direct children only.
    EXPECT_EQ(root.lastChild("a")->attribute("n"), "3");
    EXPECT_EQ(root.lastChild("b")->attribute("n"), "4");
    EXPECT_EQ(root.children("b").size(), 2u);  // "B" is another name
    EXPECT_TRUE(root.children("missing").empty());
    EXPECT_FALSE(root.lastChild("missing"));
    // Each name is listed once, in the order of its first appearance, while children() below
    // counts all five elements: a, B, b, a, b. The loose text counts in neither.
    EXPECT_EQ(root.childNames(), (std::vector<std::string>{"a", "B", "b"}));
    EXPECT_EQ(root.children().size(), 5u);
}

// Named, decimal and hexadecimal references are decoded. An unknown name or a bare "&" is kept as
// written and is no fault.
TEST(XmlElement, DecodesAttributeValues) {
    const Document doc = Document::parse(
        "<e plain=\"v\" amp=\"a&amp;b\" refs=\"&#1046;&#x4E2D;&lt;&gt;&quot;&apos;\" odd=\"&bogus; & x\" empty=\"\" "
        "twice=\"first\" twice=\"second\"/>");
    const Element e = *doc.top().lastChild("e");
    EXPECT_EQ(e.attribute("plain"), "v");
    EXPECT_EQ(e.attribute("amp"), "a&b");
    EXPECT_EQ(e.attribute("refs"), "Ж中<>\"'");
    EXPECT_EQ(e.attribute("odd"), "&bogus; & x");
    EXPECT_EQ(e.attribute("empty"), "");
    // A repeated attribute is accepted: the lookup gives the first value, while attributeNames
    // lists the name twice.
    EXPECT_EQ(e.attribute("twice"), "first");
    // Absent is an empty optional and differs from the empty string of empty="", so a caller can
    // tell the two apart.
    EXPECT_EQ(e.attribute("absent"), std::nullopt);
    EXPECT_EQ(e.attributeNames(), (std::vector<std::string>{"plain", "amp", "refs", "odd", "empty", "twice", "twice"}));
}

// A default-made element answers each query with an empty result instead of failing, the same
// answers a real element gives for names it lacks.
TEST(XmlElement, NullElementHasNothing) {
    const Element null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.name(), "");
    EXPECT_TRUE(null.children().empty());
    EXPECT_TRUE(null.children("a").empty());
    EXPECT_FALSE(null.lastChild("a"));
    EXPECT_TRUE(null.childNames().empty());
    EXPECT_EQ(null.attribute("a"), std::nullopt);
    EXPECT_EQ(null.text(), "");
}

// A document without any element is a fault, even if it holds a comment. Closing tags must match
// in case, and a bare "<" in text is refused although a bare "&" is accepted.
TEST(XmlDocument, RejectsTextThatIsNotWellFormed) {
    const char* const faulty[] = {
        "",
        "   ",
        "<!-- only a comment -->",
        "plain text",
        "<body>",
        "<body><Text></body>",
        "<body></Body>",
        "<t>1 < 2</t>",
        "<t a=\"unclosed></t>",
        "<t><![CDATA[never closed</t>",
    };
    for (const char* text : faulty) {
        try {
            Document::parse(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const ParseError& e) {
            EXPECT_NE(std::string(e.what()).find("XML parse error"), std::string::npos) << e.what();
        }
    }
}

TEST(XmlDocument, ParseErrorTellsWhere) {
    try {
        Document::parse("<body>\n<Line></Lin>\n</body>");
        FAIL() << "parsed";
    } catch (const ParseError& e) {
        // The newline after <body> is at offset 6, and the wrong closing tag </Lin> begins at 13.
        // The bounds ask for a place near it, not for one exact offset.
        EXPECT_GT(e.offset, 6u);
        EXPECT_LT(e.offset, 25u);
    }
}

// Decoding is a single pass: "&amp;amp;" becomes "&amp;" and is not decoded again. A reference
// that is malformed, lacks its semicolon or names a code that is no XML character stays as
// written. U+07FF and U+0800 sit on either side of the step from two to three UTF-8 bytes, and
// U+1F600 needs four.
TEST(XmlDecode, ReferencesTable) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"&", "&"},
        {"&;", "&;"},
        {"&amp;amp;", "&amp;"},
        {"&#0;", "&#0;"},          // not an XML character
        {"&#xD800;", "&#xD800;"},  // a surrogate
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#x7FF;&#x800;", "\xDF\xBF\xE0\xA0\x80"},
        {"&#12a;", "&#12a;"},
        {"a &amp b", "a &amp b"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeReferences(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace engine::xml
