// Reading the localization resources: verbatim texts, the last of several like elements, lines
// from last to first, the first text winning across files, and every structural fault.

#include "LocalizationFixture.h"

#include <map>

namespace localization_test {
namespace {

// Writes up to three resources (loc, user_loc and fake_update_loc) per import, runs
// Localizator::ImportStrings and then reads the static tables strings and languageTags, along with
// the errors collected in the log sink. The tags come from loc, and the lines of the other two are
// matched against them, so the extensions can add texts but no languages. Two kinds of fault are
// kept apart: a file without a body is logged and passed over, while a structural fault ends the
// import and leaves the table empty. The tables and the sink outlive one import, so tests that
// count errors over several imports reset both in between. textOf looks up with find, which
// inserts nothing, and its two placeholder results show which of the two lookups missed.
std::string textOf(const std::string& key, Language language) {
    const auto entry = Localizator::strings.find(key);
    if (entry == Localizator::strings.end()) return "(no key)";
    const auto text = entry->second.find(language);
    return text == entry->second.end() ? "(no text)" : text->second;
}

// Puts every case into one file and imports once, so the cases also have to live side by side
// without disturbing each other.
TEST_F(LocalizationTest, TextsAreTakenVerbatim) {
    struct Case {
        const char* key;
        const char* content;  // as written between <en> and </en>
        const char* text;
    };
    // Element text is not decoded: &amp; stays five characters long, and a bare & is accepted. A
    // CDATA section loses its wrapper and keeps its content, joined to the text around it, so
    // Score: and 100 close up around the tag. A comment vanishes and the text on both sides is
    // joined, giving Win!.
    const Case cases[] = {
        {"spaces", "  Play  now  ", "  Play  now  "},
        {"lines", "\n  First line\r\n  second line\n", "\n  First line\r\n  second line\n"},
        {"tab", "\tTab", "\tTab"},
        {"entity", "Fish &amp; chips &lt;3", "Fish &amp; chips &lt;3"},
        {"charref", "&#1046; &#x4E2D;", "&#1046; &#x4E2D;"},
        {"bare_amp", "Fish & chips", "Fish & chips"},
        {"cdata", "<![CDATA[<color=red>Hot</color> & &amp;]]>", "<color=red>Hot</color> & &amp;"},
        {"mixed_cdata", "Score: <![CDATA[<b>]]>100", "Score: <b>100"},
        {"comment", "Win<!-- exclamation later -->!", "Win!"},
        {"unicode", "Играть · 遊ぶ · 플레이", "Играть · 遊ぶ · 플레이"},
        {"self_closing", "", "self_closing"},
    };
    std::string lines;
    for (const Case& c : cases) {
        const std::string written = c.content;
        // Empty content is written as a self-closing element, whose expected text is the line's
        // key.
        lines += std::string("<Line text=\"") + c.key + "\">" + (written.empty() ? "<en/>" : "<en>" + written + "</en>") +
                 "</Line>\n";
    }
    // The other way to write an empty element, an opening and a closing tag with nothing between,
    // must give the key as well.
    lines += "<Line text=\"open_close\"><en></en></Line>";
    // The XML declaration and a comment stand before the body, so the search for the body has to
    // get past both.
    content.writeResource("loc", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- game texts -->\n" + baseFile(lines));

    Localizator::ImportStrings();

    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
    for (const Case& c : cases) EXPECT_EQ(textOf(c.key, Language::English), c.text) << c.key;
    EXPECT_EQ(textOf("open_close", Language::English), "open_close");
}

TEST_F(LocalizationTest, TheLastOfSeveralLikeElementsCounts) {
    // The rule applies on each level: the second body counts, in it the second Languages and the
    // second Text, and among the two Russian elements the one with tag ru. Attributes on body,
    // Text and Line that the import does not use are no fault.
    content.writeResource("loc", R"(
<body><Languages><English tag="xx"/></Languages><Text><Line text="old_body"><xx>old</xx></Line></Text></body>
<body ignored="yes">
  <Languages><English tag="old_en"/></Languages>
  <Languages>
    <English tag="en"/>
    <Russian tag="old_ru"/>
    <Russian tag="ru"/>
  </Languages>
  <Text><Line text="old_text"><en>old</en></Line></Text>
  <Text any="attribute">
    <Line text="play" note="ignored"><en>first en</en><ru>Играть</ru><en>last en</en><fr>ignored tag</fr></Line>
    <Line text="old_tags"><old_en>x</old_en><old_ru>y</old_ru><xx>z</xx></Line>
    <NotALine text="other"><en>ignored</en></NotALine>
    <Line><unknown>no key, no known tag: ignored</unknown></Line>
  </Text>
</body>)");

    Localizator::ImportStrings();

    EXPECT_TRUE(errors().empty());
    // Inside one line the same rule holds: "first en" comes before "last en", so the later one is
    // stored.
    EXPECT_EQ(textOf("play", Language::English), "last en");
    EXPECT_EQ(textOf("play", Language::Russian), "Играть");
    // Two texts, not three: no language has the tag fr, so that element is dropped.
    EXPECT_EQ(Localizator::strings.at("play").size(), 2u);
    // old_body and old_text stand in sections that do not count, and other is not in a Line
    // element. old_tags is a proper line, but none of its elements has a known tag, and then not
    // even the key is entered.
    for (const char* absent : {"old_body", "old_text", "other", "old_tags"})
        EXPECT_EQ(Localizator::strings.count(absent), 0u) << absent;
    // Comparing the whole map also shows that xx, old_en and old_ru left nothing behind. The empty
    // tag is there although the file does not name it.
    EXPECT_EQ(Localizator::languageTags,
              (std::map<std::string, Language, std::less<>>{{"", Language::English}, {"en", Language::English}, {"ru", Language::Russian}}));
}

TEST_F(LocalizationTest, LinesAreReadFromLastToFirst) {
    content.writeResource("loc", baseFile(R"(
        <Line text="exit"><en>Exit (first)</en><ru>Выход</ru></Line>
        <Line text="play"><en>Play</en></Line>
        <Line text="exit"><en>Exit (last)</en></Line>)"));
    Localizator::ImportStrings();
    // The last exit line is read first and sets English. The first exit line then finds English
    // taken and only adds its Russian text.
    EXPECT_EQ(textOf("exit", Language::English), "Exit (last)");
    EXPECT_EQ(textOf("exit", Language::Russian), "Выход");
    EXPECT_EQ(textOf("play", Language::English), "Play");
}

// The files are read in the order loc, user_loc, fake_update_loc, and a text is stored only where
// that key has none in that language yet.
TEST_F(LocalizationTest, TheFirstTextWinsAcrossFilesAndExtensionsOnlyAdd) {
    content.writeResource("loc", baseFile(R"(
        <Line text="play"><en>Play (loc)</en></Line>
        <Line text="exit"><en>Exit (loc)</en></Line>)"));
    content.writeResource("user_loc", R"(<body>
        <Languages><French tag="fr"/></Languages>
        <Text>
          <Line text="play"><en>Play (user)</en><ru>Играть (user)</ru><fr>Jouer</fr></Line>
          <Line text="shop"><en>Shop (user)</en></Line>
        </Text></body>)");
    // Meets all three situations: its Russian play comes too late, its German play fills a gap,
    // and fake_0 is a new key.
    content.writeResource("fake_update_loc", extFile(R"(
        <Line text="play"><ru>Играть (fake)</ru><de>Spielen (fake)</de></Line>
        <Line text="shop"><en>Shop (fake)</en></Line>
        <Line text="fake_0"><en>Checking for updates...</en></Line>)"));

    Localizator::ImportStrings();

    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(textOf("play", Language::English), "Play (loc)");
    // loc has no Russian text for play, so the one from user_loc is the first and the later one
    // from fake_update_loc is ignored.
    EXPECT_EQ(textOf("play", Language::Russian), "Играть (user)");
    EXPECT_EQ(textOf("play", Language::German), "Spielen (fake)");
    EXPECT_EQ(textOf("play", Language::French), "(no text)");  // the extension's own Languages are ignored
    EXPECT_EQ(textOf("exit", Language::English), "Exit (loc)");
    // The key is missing in loc and enters with user_loc, which comes before fake_update_loc.
    EXPECT_EQ(textOf("shop", Language::English), "Shop (user)");
    EXPECT_EQ(textOf("fake_0", Language::English), "Checking for updates...");
}

// A line whose element is empty takes its key as text. The key is an attribute value and so is
// decoded, unlike element text: a&amp;b becomes a&b both as key and as text.
TEST_F(LocalizationTest, EmptyKeyAndKeyAsText) {
    content.writeResource("loc", baseFile(R"(<Line text=""><en/><ru>пусто</ru></Line><Line text="a&amp;b"><en/></Line>)"));
    Localizator::ImportStrings();
    EXPECT_EQ(textOf("", Language::English), "");
    EXPECT_EQ(textOf("", Language::Russian), "пусто");
    EXPECT_EQ(textOf("a&b", Language::English), "a&b");  // attribute values are decoded
}

TEST_F(LocalizationTest, ImportRebuildsTheTable) {
    content.writeResource("loc", baseFile(R"(<Line text="old"><en>Old</en></Line>)"));
    Localizator::ImportStrings();
    // Overwrites the same resource and imports again without a reset in between, so the old key
    // has to be dropped by ImportStrings itself.
    content.writeResource("loc", baseFile(R"(<Line text="new"><en>New</en></Line>)"));
    Localizator::ImportStrings();
    EXPECT_EQ(Localizator::strings.count("old"), 0u);
    EXPECT_EQ(textOf("new", Language::English), "New");
}

TEST_F(LocalizationTest, MissingExtensionFilesAreSkippedSilently) {
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en></Line>)"));
    Localizator::ImportStrings();
    // Looks at the whole sink and not just at errors(), so a message of any other level about the
    // missing files would fail the test too.
    EXPECT_TRUE(sink->entries().empty());
    EXPECT_EQ(textOf("play", Language::English), "Play");
}

TEST_F(LocalizationTest, AFileWithoutBodyContributesNothing) {
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en></Line>)"));
    // Element names are case-sensitive, so Body is not the body that is looked for.
    content.writeResource("user_loc", "<Body><Text><Line text=\"u\"><en>U</en></Line></Text></Body>");
    // A body below another element does not count either; it has to stand at the top level.
    content.writeResource("fake_update_loc", "<root><body><Text/></body></root>");
    Localizator::ImportStrings();
    // Each error names the file it is about.
    EXPECT_EQ(errors(), (std::vector<std::string>{"<body> tag in user_loc file could not found!",
                                                  "<body> tag in fake_update_loc file could not found!"}));
    EXPECT_EQ(textOf("play", Language::English), "Play");
    EXPECT_EQ(Localizator::strings.count("u"), 0u);

    resetLocalizator();
    sink->clear();
    content.writeResource("loc", "<Languages/><Text/>");
    content.writeResource("user_loc", extFile(R"(<Line text="u"><en>U</en></Line>)"));
    // Left over from the first half, this file would log its own missing body and add a second
    // error.
    std::filesystem::remove(content.path() / "Resources/fake_update_loc.xml");
    Localizator::ImportStrings();
    // Without the base file's languages the extension's lines have no known tag.
    EXPECT_EQ(errors(), std::vector<std::string>{"<body> tag in loc file could not found!"});
    EXPECT_TRUE(Localizator::strings.empty());
}

// One fault in any file discards everything, including the lines of files that were read without
// trouble before it.
TEST_F(LocalizationTest, EveryStructuralFaultEmptiesTheWholeTable) {
    const std::string goodBase = baseFile(R"(<Line text="play"><en>Play</en></Line>)");
    const std::string goodExt = extFile(R"(<Line text="shop"><en>Shop</en></Line>)");
    struct Case {
        const char* name;
        // nullopt means that the file does not exist. For loc that is a fault, for the extensions
        // it is not.
        std::optional<std::string> loc, user, fake;
        std::string reason;  // part of the failure's description
    };
    // Some cases mark the edge of what is accepted: a bare < is a parse error although a bare & in
    // a text is not, and an attribute on Languages is refused although body and Text may carry
    // one. With two English elements the last one decides, so a missing tag there is a fault even
    // if the first has one.
    const Case cases[] = {
        {"base file missing", std::nullopt, goodExt, goodExt, "\"loc\" not found"},
        {"base not XML", "<body><Text>", goodExt, goodExt, "XML parse error"},
        {"base stray <", baseFile(R"(<Line text="a"><en>1 < 2</en></Line>)"), goodExt, goodExt, "XML parse error"},
        {"no Languages", "<body><Text><Line text=\"a\"><en>A</en></Line></Text></body>", goodExt, goodExt, "<Languages>"},
        {"no Text in base", "<body><Languages><English tag=\"en\"/></Languages></body>", goodExt, goodExt, "<Text>"},
        {"attribute on Languages", "<body><Languages x=\"1\"><English tag=\"en\"/></Languages><Text/></body>", goodExt,
         goodExt, "no attributes"},
        {"not a language name", "<body><Languages><Klingon tag=\"kl\"/></Languages><Text/></body>", goodExt, goodExt,
         "<Klingon>"},
        {"language name in lower case", "<body><Languages><english tag=\"en\"/></Languages><Text/></body>", goodExt,
         goodExt, "<english>"},
        {"language without tag", "<body><Languages><English/></Languages><Text/></body>", goodExt, goodExt, "no tag"},
        {"only the last occurrence's tag counts",
         "<body><Languages><English tag=\"en\"/><English/></Languages><Text/></body>", goodExt, goodExt, "no tag"},
        {"empty tag", "<body><Languages><Russian tag=\"\"/></Languages><Text/></body>", goodExt, goodExt, "empty tag"},
        {"line without key in base", baseFile("<Line><en>Play</en></Line>"), goodExt, goodExt, "without a text attribute"},
        {"line without key in an extension", goodBase, extFile("<Line key=\"x\"><ru>Играть</ru></Line>"), goodExt,
         "without a text attribute"},
        {"extension without Text", goodBase, "<body><Languages/></body>", goodExt, "<Text>"},
        {"extension not XML", goodBase, "<body><Text></body>", goodExt, "XML parse error"},
        {"second extension without Text", goodBase, goodExt, "<body/>", "<Text>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is static and the sink keeps its entries, so without both resets the error
        // count below would include earlier cases.
        resetLocalizator();
        sink->clear();
        // The names differ in length, but pair deduction turns each into const char*, which gives
        // the three pairs one common type, as the braced list needs.
        for (const auto& [name, text] : {std::pair{"loc", c.loc}, std::pair{"user_loc", c.user},
                                         std::pair{"fake_update_loc", c.fake}}) {
            // Clears away the file of the previous case. Removing a file that does not exist is no
            // error, so the first round passes as well.
            std::filesystem::remove(content.path() / "Resources" / (std::string(name) + ".xml"));
            if (text) content.writeResource(name, *text);
        }

        Localizator::ImportStrings();

        EXPECT_TRUE(Localizator::strings.empty());
        const std::vector<std::string> e = errors();
        // Has to be an ASSERT because e[0] is read below; it ends the whole test, so later cases
        // do not run after it.
        ASSERT_EQ(e.size(), 1u);
        // rfind with start position 0 can match at the very beginning only, which makes it a
        // prefix test.
        EXPECT_EQ(e[0].rfind("Can't load loc file! (", 0), 0u) << e[0];
        EXPECT_EQ(e[0].back(), ')');
        EXPECT_NE(e[0].find(c.reason), std::string::npos) << e[0];
    }
}

// A language list of very many distinct names is refused at the first name that is no language,
// in document order, without first gathering every name (a list of this size took minutes when it
// was gathered and compared name by name).
TEST_F(LocalizationTest, ALongLanguageListIsRefusedAtItsFirstFault) {
    // Two valid languages come first, so the first fault is the third element, N0.
    std::string languages = "<English tag=\"en\"/><Russian tag=\"ru\"/>";
    for (int i = 0; i < 100000; ++i) languages += "<N" + std::to_string(i) + " tag=\"t" + std::to_string(i) + "\"/>";
    content.writeResource("loc", "<body><Languages>" + languages + "</Languages><Text>"
                                 "<Line text=\"play\"><en>Play</en></Line></Text></body>");

    Localizator::ImportStrings();

    EXPECT_TRUE(Localizator::strings.empty());
    const std::vector<std::string> e = errors();
    // One error for 100000 wrong names: the import stops at the first.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], "Can't load loc file! (" + (content.path() / "Resources" / "loc.xml").string() +
                        ": <N0> in <Languages> is not a language name)");
}

// Repeated names cost nothing extra: the last element of each name gives its tag.
TEST_F(LocalizationTest, ManyRepeatsOfOneLanguageNameKeepTheLastTag) {
    std::string languages;
    // English gets the tags e0 to e99999 in turn, so e99999 is the one that remains; Russian
    // repeats the same tag.
    for (int i = 0; i < 100000; ++i) languages += "<English tag=\"e" + std::to_string(i) + "\"/><Russian tag=\"ru\"/>";
    // e5 stands after e99999 in the line, so if the earlier tag were still known, "Old" would
    // replace "Play".
    content.writeResource("loc", "<body><Languages>" + languages + "</Languages><Text>"
                                 "<Line text=\"play\"><e99999>Play</e99999><e5>Old</e5><ru>Играть</ru></Line>"
                                 "</Text></body>");
    Localizator::ImportStrings();
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(Localizator::languageTags.size(), 3u);  // e99999, ru and the empty tag
    EXPECT_EQ(Localizator::GetString("play", Language::English), "Play");
    EXPECT_EQ(Localizator::GetString("play", Language::Russian), "Играть");
}

TEST_F(LocalizationTest, AfterAFaultTheRemainingFilesAreNotRead) {
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en></Line>)"));
    // Text is closed by the body's end tag, which is a parse error.
    content.writeResource("user_loc", "<body><Text></body>");
    content.writeResource("fake_update_loc", "<nobody/>");  // would log its own error if it were read
    Localizator::ImportStrings();
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].rfind("Can't load loc file! (", 0), 0u);
    // play was read from loc before the fault and still has to go.
    EXPECT_TRUE(Localizator::strings.empty());
}

}  // namespace
}  // namespace localization_test
