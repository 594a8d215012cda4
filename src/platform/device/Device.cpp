/*
 * Turns names, locales and date texts into values by fixed tables, and keeps the plain state of
 * the default device. Naming and parsing walk the same tables, so a name that came from a table
 * reads back as the same value. One shared slot holds the device in use: its first access fills it
 * with a default Device, and setDevice swaps it. Pause notices gather in a queue until
 * takePauseNotices empties it, and quit just sets flags that a caller has to read.
 */
#include "platform/device/Device.h"
#include "platform/text/Ascii.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace engine {

namespace {


// Walks the table in order and returns the first value whose name matches without regard to ASCII
// case. The array size N is deduced, so one function serves tables of different lengths.
template <typename Enum, std::size_t N>
std::optional<Enum> parseByName(std::string_view name, const std::array<std::pair<Enum, std::string_view>, N>& table) {
    for (const auto& [value, text] : table) {
        if (text::equalsIgnoringCase(name, text)) return value;
    }
    return std::nullopt;
}

// The view returned points at a string literal, so it stays valid for the whole run. A value
// without a table entry, such as a number cast to the enumeration, gives "?", which no table here
// parses back.
template <typename Enum, std::size_t N>
std::string_view nameOf(Enum value, const std::array<std::pair<Enum, std::string_view>, N>& table) {
    for (const auto& [entry, text] : table) {
        if (entry == value) return text;
    }
    return "?";
}

// The array size has to equal the number of entries. A larger size would leave trailing entries
// with value 0 and an empty name.
constexpr std::array<std::pair<ScreenOrientation, std::string_view>, 6> kOrientations{{
    {ScreenOrientation::Unknown, "Unknown"},
    {ScreenOrientation::Portrait, "Portrait"},
    {ScreenOrientation::PortraitUpsideDown, "PortraitUpsideDown"},
    {ScreenOrientation::LandscapeLeft, "LandscapeLeft"},
    {ScreenOrientation::LandscapeRight, "LandscapeRight"},
    {ScreenOrientation::AutoRotation, "AutoRotation"},
}};

// These names differ from the enumerators: IPhonePlayer is written "iphone" and DesktopPlayer
// "desktop".
constexpr std::array<std::pair<RuntimePlatform, std::string_view>, 4> kPlatforms{{
    {RuntimePlatform::Android, "android"},
    {RuntimePlatform::IPhonePlayer, "iphone"},
    {RuntimePlatform::DesktopPlayer, "desktop"},
    {RuntimePlatform::Editor, "editor"},
}};

constexpr std::array<std::pair<NetworkReachability, std::string_view>, 3> kReachabilities{{
    {NetworkReachability::NotReachable, "NotReachable"},
    {NetworkReachability::ReachableViaCarrierDataNetwork, "ReachableViaCarrierDataNetwork"},
    {NetworkReachability::ReachableViaLocalAreaNetwork, "ReachableViaLocalAreaNetwork"},
}};

// Position is meaning here: inserting or sorting a name would shift the value of those behind it.
// The two refined Chinese names therefore stand at 40 and 41, away from "Chinese" at 6.
constexpr std::array<std::string_view, 43> kLanguages{
    "Afrikaans", "Arabic",     "Basque",     "Belarusian", "Bulgarian",     "Catalan",           "Chinese",
    "Czech",     "Danish",     "Dutch",      "English",    "Estonian",      "Faroese",           "Finnish",
    "French",    "German",     "Greek",      "Hebrew",     "Hungarian",     "Icelandic",         "Indonesian",
    "Italian",   "Japanese",   "Korean",     "Latvian",    "Lithuanian",    "Norwegian",         "Polish",
    "Portuguese", "Romanian",  "Russian",    "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",   "Thai",       "Turkish",    "Ukrainian",  "Vietnamese",    "ChineseSimplified", "ChineseTraditional",
    "Unknown",
};

// ISO 639 language codes (two letters, with the older and the three-letter forms that locales still
// use) and the name each maps to. Chinese is refined by region or script in languageFromLocale.
constexpr std::array<std::pair<std::string_view, std::string_view>, 56> kLocaleLanguages{{
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},   {"zh", "Chinese"},    {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},
    {"en", "English"},   {"et", "Estonian"},   {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},
    {"de", "German"},    {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},
    {"is", "Icelandic"}, {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
    {"ko", "Korean"},    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"no", "Norwegian"},  {"nb", "Norwegian"},
    {"nn", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"afr", "Afrikaans"}, {"ara", "Arabic"},
    {"eng", "English"},  {"deu", "German"},    {"fra", "French"},    {"rus", "Russian"},   {"spa", "Spanish"},
    {"zho", "Chinese"},  {"jpn", "Japanese"},
}};

// Reads exactly count ASCII digits, with no sign or space allowed, and writes out only on success.
// In "2026-03-01", position 5 and count 2 give 3. Callers ask for at most four digits, so the
// value cannot overflow.
bool parseFixedDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

// A function-local static is built on the first call, so code that runs during static
// initialisation in another source file still finds a device.
std::shared_ptr<Device>& deviceSlot() {
    static std::shared_ptr<Device> slot = std::make_shared<Device>();
    return slot;
}

}  // namespace

// Century years count only when 400 divides them: 2000 is a leap year, 1900 is not.
bool DateTime::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A month outside 1 to 12 gives 0, and the check comes before the table is indexed with month - 1.
int DateTime::daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::optional<DateTime> DateTime::make(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    // The month is known to be valid by now, so daysInMonth returns a real length and not its 0
    // for a bad month.
    if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    // The day plus the full months before it: 1 March is 1 + 31 + 28 = 60 in 2026, and 61 in the
    // leap year 2024.
    int dayOfYear = day;
    for (int m = 1; m < month; ++m) dayOfYear += daysInMonth(year, m);
    return DateTime{year, month, day, hour, minute, second, dayOfYear};
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length alone picks the form, 10 for a date and 19 for date and time. It also keeps the
    // fixed positions read below inside the text.
    if (text.size() != 10 && text.size() != 19) return std::nullopt;
    if (!parseFixedDigits(text, 0, 4, year) || text[4] != '-' || !parseFixedDigits(text, 5, 2, month) ||
        text[7] != '-' || !parseFixedDigits(text, 8, 2, day)) {
        return std::nullopt;
    }
    if (text.size() == 19) {
        if (text[10] != 'T' || !parseFixedDigits(text, 11, 2, hour) || text[13] != ':' ||
            !parseFixedDigits(text, 14, 2, minute) || text[16] != ':' || !parseFixedDigits(text, 17, 2, second)) {
            return std::nullopt;
        }
    }
    // Only the shape has been checked so far. The ranges are left to make, so "2026-02-29" is well
    // formed and still gives none.
    return make(year, month, day, hour, minute, second);
}

std::string DateTime::toString() const {
    char buffer[32];
    // A four-digit year gives 19 characters, which parse reads back to an equal value.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buffer;
}

std::string_view orientationName(ScreenOrientation orientation) { return nameOf(orientation, kOrientations); }
std::optional<ScreenOrientation> parseOrientation(std::string_view name) { return parseByName(name, kOrientations); }
std::string_view platformName(RuntimePlatform platform) { return nameOf(platform, kPlatforms); }
std::optional<RuntimePlatform> parsePlatform(std::string_view name) { return parseByName(name, kPlatforms); }
std::string_view reachabilityName(NetworkReachability reachability) { return nameOf(reachability, kReachabilities); }
std::optional<NetworkReachability> parseReachability(std::string_view name) {
    return parseByName(name, kReachabilities);
}

std::span<const std::string_view> languageNames() { return kLanguages; }

// Case matters here, unlike in parseByName, so a name accepted by setLanguage is spelled just as
// in the table.
bool isLanguageName(std::string_view name) {
    for (std::string_view entry : kLanguages) {
        if (entry == name) return true;
    }
    return false;
}

std::string languageFromLocale(std::string_view locale) {
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return "English";
    // language[_territory][.codeset][@modifier], or the BCP 47 form language[-Script][-REGION]
    const std::size_t end = locale.find_first_of("_-.@");
    // Without a separator end is npos, and substr then takes the whole text; "ru_RU.UTF-8" gives
    // "ru".
    const std::string_view code = locale.substr(0, end);
    std::string lower(code);
    for (char& c : lower) {
        // The table holds lower-case codes. Only ASCII letters are folded, so the C library's
        // current locale has no influence.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::string_view name = "Unknown";
    for (const auto& [entry, language] : kLocaleLanguages) {
        if (entry == lower) name = language;
    }
    // Only a region or script can refine the name, so "zh.UTF-8" and a bare "zh" stay "Chinese".
    if (name == "Chinese" && end != std::string_view::npos && (locale[end] == '_' || locale[end] == '-')) {
        std::string_view rest = locale.substr(end + 1);
        // Cuts the codeset and modifier off: "zh_TW.Big5" leaves "TW".
        rest = rest.substr(0, rest.find_first_of(".@"));
        // Compares whole parts between separators, so "zh-Hant-TW" is tested as "Hant" and then
        // "TW". Setting start one past stop ends the loop once the last part has been compared.
        auto has = [&](std::string_view part) {
            for (std::size_t start = 0; start <= rest.size();) {
                std::size_t stop = rest.find_first_of("_-", start);
                if (stop == std::string_view::npos) stop = rest.size();
                if (text::equalsIgnoringCase(rest.substr(start, stop - start), part)) return true;
                start = stop + 1;
            }
            return false;
        };
        if (has("Hant") || has("TW") || has("HK") || has("MO")) {
            name = "ChineseTraditional";
        } else if (has("Hans") || has("CN") || has("SG")) {
            name = "ChineseSimplified";
        }
    }
    return std::string(name);
}

void Device::setScreenSize(int width, int height) {
    // Both values are checked before either is stored, so a throw leaves the old size in place.
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("screen size must be positive, not " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

void Device::setLanguage(std::string name) {
    if (!isLanguageName(name)) throw std::invalid_argument("unknown language name \"" + name + "\"");
    language_ = std::move(name);
}

void Device::useSystemLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (value && *value) {
            language_ = languageFromLocale(value);
            return;
        }
    }
    language_ = languageFromLocale("");
}

DateTime Device::now() const {
    // A fixed moment is returned as it was given, without a range check or a new day of the year.
    if (fixedTime_) return *fixedTime_;
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    // The C library counts years from 1900 and months and days of the year from 0, hence the
    // offsets below: tm_year 126 is 2026.
    localtime_r(&seconds, &local);
    DateTime moment;
    moment.year = local.tm_year + 1900;
    moment.month = local.tm_mon + 1;
    moment.day = local.tm_mday;
    moment.hour = local.tm_hour;
    moment.minute = local.tm_min;
    moment.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    moment.dayOfYear = local.tm_yday + 1;
    return moment;
}

void Device::notifyPause(bool paused) {
    // Repeated calls with the same state each queue a notice. paused_ changes at once, while the
    // notice waits to be taken.
    pauseNotices_.push_back(paused ? PauseNotice::Paused : PauseNotice::Resumed);
    paused_ = paused;
}

std::vector<PauseNotice> Device::takePauseNotices() {
    std::vector<PauseNotice> notices;
    // The swap empties the queue before the caller handles anything, so a notice queued during
    // handling waits for the next call.
    notices.swap(pauseNotices_);
    return notices;
}

void Device::quit(int exitStatus) {
    quitRequested_ = true;
    // Calls with 0, 2 and 3 in turn leave the status at 2.
    if (exitStatus_ == 0) exitStatus_ = exitStatus;
}

Device& device() { return *deviceSlot(); }

void setDevice(std::shared_ptr<Device> device) {
    // Dropping the old pointer destroys the old device unless someone else shares it.
    deviceSlot() = device ? std::move(device) : std::make_shared<Device>();
}

}  // namespace engine
