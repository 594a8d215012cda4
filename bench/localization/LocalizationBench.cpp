// The localizer's costs: Init on a base file of 5,000 keys in 10 languages (read, parse, table),
// the refusal of a language list of many distinct names,
// Localize on a 200-character label with three keys, and labels where a "[" opens before a long
// run of word characters that never closes, with the key pattern as written for comparison.

#include "config/VoConfigRecords.h"
#include "localization/Localizator.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/text/Regex.h"
#include "platform/xml/Xml.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace {

const char* const kTags[] = {"en", "ru", "de", "fr", "es", "it", "pt", "ja", "ko", "zh"};
const char* const kNames[] = {"English", "Russian", "German", "French", "Spanish",
                              "Italian", "Portuguese", "Japanese", "Korean", "Chinese"};
const char* const kTokens[] = {"EN", "RU", "DE", "FR", "ES", "IT", "PT", "JA", "KO", "ZH"};

// A content folder with a base file of `keys` lines, each with a text in the ten languages.
class BigContent {
public:
    explicit BigContent(int keys) {
        std::string pattern = (std::filesystem::temp_directory_path() / "loc-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        std::filesystem::create_directories(folder_ / "Resources");
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<body>\n  <Languages>\n";
        for (int l = 0; l < 10; ++l) xml += std::string("    <") + kNames[l] + " tag=\"" + kTags[l] + "\"/>\n";
        xml += "  </Languages>\n  <Text>\n";
        for (int k = 0; k < keys; ++k) {
            xml += "    <Line text=\"key_" + std::to_string(k) + "\">\n";
            for (int l = 0; l < 10; ++l)
                xml += std::string("      <") + kTags[l] + ">Text number " + std::to_string(k) + " in " + kNames[l] +
                       " &amp; more</" + kTags[l] + ">\n";
            xml += "    </Line>\n";
        }
        xml += "  </Text>\n</body>\n";
        std::ofstream(folder_ / "Resources/loc.xml", std::ios::binary) << xml;
        bytes_ = xml.size();
        engine::setResources(std::make_shared<engine::Resources>(folder_.string()));
        VoConfigsParser::VoBuildParamsInside::language = Localizator::TokenList(std::begin(kTokens), std::end(kTokens));
        VoConfigsParser::VoProjectInfoInside::availableLanguages = VoConfigsParser::VoBuildParamsInside::language;
    }
    ~BigContent() {
        engine::setResources(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::size_t bytes() const { return bytes_; }

private:
    std::filesystem::path folder_;
    std::size_t bytes_ = 0;
};

void BM_Init5000KeysTenLanguages(benchmark::State& state) {
    engine::log::setTerminal(false);
    const BigContent content(5000);
    for (auto _ : state) {
        // The game's Init finds an empty table; freeing the previous run's is not part of it.
        state.PauseTiming();
        Localizator::InitStringsHard();
        state.ResumeTiming();
        Localizator::Init();
        benchmark::DoNotOptimize(Localizator::strings.size());
    }
    if (Localizator::strings.size() != 5000 || Localizator::strings.at("key_42").size() != 10)
        state.SkipWithError("the table is not complete");
    state.counters["file_bytes"] = static_cast<double>(content.bytes());
}
BENCHMARK(BM_Init5000KeysTenLanguages)->Unit(benchmark::kMillisecond);

// The same file read from memory: the XML reader alone, then the reader and the table together.
void BM_XmlParse5000KeysTenLanguages(benchmark::State& state) {
    const BigContent content(5000);
    const std::string text = engine::resources().loadText("loc")->text;
    for (auto _ : state) benchmark::DoNotOptimize(engine::xml::Document::parse(text));
}
BENCHMARK(BM_XmlParse5000KeysTenLanguages)->Unit(benchmark::kMillisecond);

void BM_ParseXml5000KeysTenLanguages(benchmark::State& state) {
    const BigContent content(5000);
    const std::string text = engine::resources().loadText("loc")->text;
    for (auto _ : state) {
        state.PauseTiming();
        Localizator::InitStringsHard();
        state.ResumeTiming();
        Localizator::ParseXml(text);
    }
    if (Localizator::strings.size() != 5000) state.SkipWithError("the table is not complete");
}
BENCHMARK(BM_ParseXml5000KeysTenLanguages)->Unit(benchmark::kMillisecond);

// A base file whose <Languages> holds English and then n distinct names that are no language, as a
// broken export writes them: ImportStrings reads it, refuses it and logs "Can't load loc file!".
// Measures the read, the parse and the refusal; leaves out the log's terminal output (off).
void BM_ImportRefusesALanguageListOfDistinctNames(benchmark::State& state) {
    engine::log::setTerminal(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "loc-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "Resources");
    std::string xml = "<body><Languages><English tag=\"en\"/>";
    for (int i = 0; i < state.range(0); ++i) xml += "<L" + std::to_string(i) + " tag=\"t\"/>";
    xml += "</Languages><Text><Line text=\"play\"><en>Play</en></Line></Text></body>";
    std::ofstream(folder / "Resources/loc.xml", std::ios::binary) << xml;
    engine::setResources(std::make_shared<engine::Resources>(folder.string()));
    for (auto _ : state) {
        Localizator::ImportStrings();
        benchmark::DoNotOptimize(Localizator::strings.size());
    }
    if (!Localizator::strings.empty()) state.SkipWithError("the file was not refused");
    state.counters["file_bytes"] = static_cast<double>(xml.size());
    engine::setResources(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ImportRefusesALanguageListOfDistinctNames)->Arg(10000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond);

// 200 characters, three keys, the rest plain words and punctuation.
std::string twoHundredCharacterLabel() {
    std::string label = "[level] 3 of 9: reach the exit before time runs out, then press [play] to go on; "
                        "enemies left on the map are counted below, and [exit] takes you back to the menu at once.";
    while (label.size() < 200) label += ' ';
    return label.substr(0, 200);
}

void BM_Localize200CharactersThreeKeys(benchmark::State& state) {
    engine::log::setTerminal(false);
    Localizator::InitStringsHard();
    Localizator::defaultLanguage = Language::English;
    Localizator::AddString("level", "Level", Language::English);
    Localizator::AddString("play", "Play", Language::English);
    Localizator::AddString("exit", "Exit", Language::English);
    const std::string label = twoHundredCharacterLabel();
    for (auto _ : state) benchmark::DoNotOptimize(Localizator::Localize(label));
    if (Localizator::Localize(label).find("[play]") != std::string::npos) state.SkipWithError("key not replaced");
}
BENCHMARK(BM_Localize200CharactersThreeKeys)->Unit(benchmark::kMicrosecond);

// "[" + n letters + "-": no key, and nothing to backtrack over with the pattern Localize runs.
void BM_LocalizeUnclosedBracket(benchmark::State& state) {
    engine::log::setTerminal(false);
    Localizator::InitStringsHard();
    const std::string label = "[" + std::string(static_cast<std::size_t>(state.range(0)), 'a') + "-";
    for (auto _ : state) benchmark::DoNotOptimize(Localizator::Localize(label));
}
BENCHMARK(BM_LocalizeUnclosedBracket)->Arg(24)->Arg(200)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same labels searched with the pattern as written: the cost doubles with each letter.
void BM_PatternAsWrittenUnclosedBracket(benchmark::State& state) {
    const engine::text::Regex written(Localizator::KEY_PATTERN_AS_WRITTEN);
    const std::string label = "[" + std::string(static_cast<std::size_t>(state.range(0)), 'a') + "-";
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(written.findAll(label));
        } catch (const engine::text::RegexError&) {
            state.SkipWithError("gave up at the match limit");
            break;
        }
    }
}
BENCHMARK(BM_PatternAsWrittenUnclosedBracket)->DenseRange(8, 16, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
