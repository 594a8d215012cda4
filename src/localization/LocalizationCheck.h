#pragma once
// The translators' check: loads a content folder's configuration and localization resources the
// way the game does at start-up, for a given device language, and reports what the game would see.
//
//   const int status = Localization::runLocalizationCheck("content", "Russian", std::cout, std::cerr);
//
// `out` receives one JSON object:
//   {"language": "Russian", "languages": ["Russian", "English"], "errors": [...], "warnings": [...],
//    "missing": [{"key": "play", "language": "Russian"}], "strings": {"play": {"English": "Play"}}}
// "language" is the chosen language, "languages" the enabled ones, "errors" and "warnings" every
// such line logged while loading, "missing" every key without a text in an enabled language, and
// "strings" the whole string table (keys sorted, languages in enumeration order). `err` receives
// the same errors, warnings and missing texts as lines for a person to read.
//
// The status is 0 when everything loaded cleanly; 1 when a configuration file or a localization
// file failed, any error was logged, no build language is usable (the error "no usable language:
// ..." says which tokens the build and the project name), or a key lacks a text in an enabled
// language; 2 when the
// arguments are unusable (no such content folder, `language` not a language name; an empty
// `language` keeps the device's default, English).
//
// The check installs engine::resources() for `contentDir` and a device speaking `language`, and
// leaves them installed. The engine's log sinks see the loading lines too: a command-line caller
// turns the terminal sink off first so that `err` holds them once.

#include <ostream>
#include <string>

namespace Localization {

int runLocalizationCheck(const std::string& contentDir, const std::string& language, std::ostream& out,
                         std::ostream& err);

}  // namespace Localization
