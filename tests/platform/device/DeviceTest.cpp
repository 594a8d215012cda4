/*
 * Pins down the behaviour of the simulated device: its default values, its setters, the queue of
 * pause notices, the exit status and the clock, together with the free functions that turn
 * enumeration values, languages and locales into names and back. Most tests build their own
 * Device, so state set in one does not reach another. The exception is the shared device behind
 * engine::device(), which setDevice replaces and which has to be put back afterwards. Parsing
 * functions answer with an empty optional, while setters throw on bad input.
 */
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

using engine::DateTime;
using engine::Device;
using engine::NetworkReachability;
using engine::PauseNotice;
using engine::RuntimePlatform;
using engine::ScreenOrientation;

namespace {

TEST(Device, DesktopDefaults) {
    const Device device;
    EXPECT_EQ(device.screenWidth(), 1280);
    EXPECT_EQ(device.screenHeight(), 720);
    EXPECT_EQ(device.orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(device.sleepTimeout(), engine::SleepTimeout::SystemSetting);
    EXPECT_EQ(device.platform(), RuntimePlatform::DesktopPlayer);
    EXPECT_FALSE(device.isEditor());
    EXPECT_EQ(device.language(), "English");
    EXPECT_EQ(device.internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(device.vibrationCount(), 0);
    EXPECT_FALSE(device.paused());
    EXPECT_FALSE(device.quitRequested());
}

TEST(Device, SettersChangeWhatTheGettersReport) {
    Device device;
    device.setScreenSize(720, 1280);
    device.setOrientation(ScreenOrientation::Portrait);
    device.setSleepTimeout(engine::SleepTimeout::NeverSleep);
    device.setPlatform(RuntimePlatform::Editor);
    device.setLanguage("Russian");
    device.setInternetReachability(NetworkReachability::NotReachable);
    device.vibrate();
    // Each call adds to a counter, so two calls are reported as 2 rather than as a flag.
    device.vibrate();

    EXPECT_EQ(device.screenWidth(), 720);
    EXPECT_EQ(device.screenHeight(), 1280);
    EXPECT_EQ(device.orientation(), ScreenOrientation::Portrait);
    // Compared with the bare number because NeverSleep is -1, and callers holding the plain
    // integer must see that value.
    EXPECT_EQ(device.sleepTimeout(), -1);
    EXPECT_TRUE(device.isEditor());
    EXPECT_EQ(device.language(), "Russian");
    EXPECT_EQ(device.internetReachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(device.vibrationCount(), 2);
}

TEST(Device, RefusesAnUnknownLanguageAndAnEmptyScreen) {
    Device device;
    EXPECT_THROW(device.setLanguage("Rusian"), std::invalid_argument);
    // Language names are matched exactly, case included, unlike the platform and orientation names
    // further down, which are parsed without regard to case.
    EXPECT_THROW(device.setLanguage("russian"), std::invalid_argument);
    // A refused name leaves the previous language in place.
    EXPECT_EQ(device.language(), "English");
    EXPECT_THROW(device.setScreenSize(0, 720), std::invalid_argument);
    EXPECT_THROW(device.setScreenSize(1280, -1), std::invalid_argument);
    EXPECT_EQ(device.screenWidth(), 1280);
}

TEST(Device, APhoneBackendOverridesTheGetters) {
    // Only two getters are overridden, so the language still goes through the storage inherited
    // from Device. This shows that a backend can replace part of the behaviour and keep the rest.
    struct Phone : Device {
        ScreenOrientation orientation() const override { return ScreenOrientation::PortraitUpsideDown; }
        RuntimePlatform platform() const override { return RuntimePlatform::Android; }
    };
    engine::setDevice(std::make_shared<Phone>());
    EXPECT_EQ(engine::device().orientation(), ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(engine::device().platform(), RuntimePlatform::Android);
    engine::device().setLanguage("German");
    EXPECT_EQ(engine::device().language(), "German");
    // A null pointer brings back a default desktop device. Its language is English again, not the
    // German set on the phone, so nothing carries over from the replaced device. Without this step
    // later code using engine::device() would still see a phone.
    engine::setDevice(nullptr);
    EXPECT_EQ(engine::device().platform(), RuntimePlatform::DesktopPlayer);
    EXPECT_EQ(engine::device().language(), "English");
}

TEST(Device, PauseNoticesAreQueuedInOrderAndTakenOnce) {
    Device device;
    device.notifyPause(true);
    device.notifyPause(false);
    device.notifyPause(true);
    EXPECT_TRUE(device.paused());
    // Taking the notices empties the queue, but paused() is separate state: it follows the latest
    // notification whether or not the notices were collected. All three transitions are kept, so a
    // quick pause and resume between two reads is not lost.
    EXPECT_EQ(device.takePauseNotices(),
              (std::vector<PauseNotice>{PauseNotice::Paused, PauseNotice::Resumed, PauseNotice::Paused}));
    EXPECT_TRUE(device.takePauseNotices().empty());
    device.notifyPause(false);
    EXPECT_FALSE(device.paused());
    EXPECT_EQ(device.takePauseNotices(), (std::vector<PauseNotice>{PauseNotice::Resumed}));
}

TEST(Device, QuitKeepsAFailureStatus) {
    struct Case {
        std::vector<int> requests;
        int expected;
    };
    // The first non-zero status wins. With {1, 0} the later success does not erase the 1, with {0,
    // 2} the failure replaces the earlier success, and with {4, 5} the 4 stays.
    for (const Case& c : {Case{{}, 0}, Case{{0}, 0}, Case{{3}, 3}, Case{{1, 0}, 1}, Case{{0, 2}, 2}, Case{{4, 5}, 4}}) {
        Device device;
        for (int status : c.requests) device.quit(status);
        // A quit with status 0 is still a request, so the flag cannot be derived from the exit
        // status.
        EXPECT_EQ(device.quitRequested(), !c.requests.empty());
        EXPECT_EQ(device.exitStatus(), c.expected);
    }
    Device device;
    device.quit();
    EXPECT_TRUE(device.quitRequested());
    EXPECT_EQ(device.exitStatus(), 0);
}

TEST(Names, OrientationPlatformAndReachabilityNamesRoundTrip) {
    for (auto orientation : {ScreenOrientation::Unknown, ScreenOrientation::Portrait,
                             ScreenOrientation::PortraitUpsideDown, ScreenOrientation::LandscapeLeft,
                             ScreenOrientation::LandscapeRight, ScreenOrientation::AutoRotation}) {
        // Going out to a name and back must give the same value, which fails if an enumerator
        // lacks a name, shares one with another or is missing from the parser.
        EXPECT_EQ(engine::parseOrientation(engine::orientationName(orientation)), orientation);
    }
    for (auto platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::DesktopPlayer,
                          RuntimePlatform::Editor}) {
        EXPECT_EQ(engine::parsePlatform(engine::platformName(platform)), platform);
    }
    for (auto reachability : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                              NetworkReachability::ReachableViaLocalAreaNetwork}) {
        EXPECT_EQ(engine::parseReachability(engine::reachabilityName(reachability)), reachability);
    }
}

TEST(Names, CommandLineNamesAndCase) {
    EXPECT_EQ(engine::platformName(RuntimePlatform::Android), "android");
    EXPECT_EQ(engine::platformName(RuntimePlatform::IPhonePlayer), "iphone");
    EXPECT_EQ(engine::platformName(RuntimePlatform::DesktopPlayer), "desktop");
    EXPECT_EQ(engine::platformName(RuntimePlatform::Editor), "editor");
    // Parsing ignores case, while the name functions give one fixed spelling: lower case for
    // platforms, mixed case for orientations.
    EXPECT_EQ(engine::parsePlatform("Android"), RuntimePlatform::Android);
    EXPECT_EQ(engine::parseOrientation("landscapeleft"), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(engine::orientationName(ScreenOrientation::LandscapeRight), "LandscapeRight");
    EXPECT_FALSE(engine::parsePlatform("windows").has_value());
    // A shared prefix is not enough; the whole name has to match, so "Landscape" does not pick one
    // of the two landscape values.
    EXPECT_FALSE(engine::parseOrientation("Landscape").has_value());
    EXPECT_FALSE(engine::parseReachability("").has_value());
    // The numbering a phone engine reports, which components compare against.
    EXPECT_EQ(static_cast<int>(ScreenOrientation::Unknown), 0);
    EXPECT_EQ(static_cast<int>(ScreenOrientation::Portrait), 1);
    EXPECT_EQ(static_cast<int>(ScreenOrientation::AutoRotation), 5);
}

TEST(Languages, TheListFollowsTheLanguageEnumeration) {
    const auto names = engine::languageNames();
    // The size is asserted before indexing, since the fixed positions below would read past the
    // end of a shorter list. The positions matter because they have to equal the numbers of the
    // language enumeration: inserting a name in the middle shifts every later one.
    ASSERT_EQ(names.size(), 43u);
    EXPECT_EQ(names[0], "Afrikaans");
    EXPECT_EQ(names[6], "Chinese");
    EXPECT_EQ(names[10], "English");
    EXPECT_EQ(names[14], "French");
    EXPECT_EQ(names[15], "German");
    EXPECT_EQ(names[22], "Japanese");
    EXPECT_EQ(names[23], "Korean");
    EXPECT_EQ(names[30], "Russian");
    EXPECT_EQ(names[31], "SerboCroatian");
    EXPECT_EQ(names[39], "Vietnamese");
    EXPECT_EQ(names[40], "ChineseSimplified");
    EXPECT_EQ(names[41], "ChineseTraditional");
    EXPECT_EQ(names[42], "Unknown");
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Compares each pair once, 903 pairs for 43 names, so that a name identifies a single
        // position.
        for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
        EXPECT_TRUE(engine::isLanguageName(names[i]));
    }
    EXPECT_FALSE(engine::isLanguageName("english"));
    EXPECT_FALSE(engine::isLanguageName(""));
}

TEST(Languages, FromLocale) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The language code before the separator decides, in either case, and the encoding or modifier
    // after it is dropped. Chinese also needs the region or script: CN and Hans give the
    // simplified form, TW, HK and Hant the traditional one, and a bare zh stays "Chinese". The C
    // and POSIX locales count as English, and an unlisted code such as xx gives "Unknown" instead
    // of an error.
    for (const Case& c : {Case{"ru_RU.UTF-8", "Russian"}, Case{"en_US.UTF-8", "English"}, Case{"de_DE@euro", "German"},
                          Case{"pt_BR", "Portuguese"}, Case{"fr", "French"}, Case{"ja_JP.eucJP", "Japanese"},
                          Case{"ko-KR", "Korean"}, Case{"nb_NO.UTF-8", "Norwegian"}, Case{"sr_RS", "SerboCroatian"},
                          Case{"zh_CN.UTF-8", "ChineseSimplified"}, Case{"zh_TW.Big5", "ChineseTraditional"},
                          Case{"zh_HK", "ChineseTraditional"}, Case{"zh-Hant-HK", "ChineseTraditional"},
                          Case{"zh-Hans", "ChineseSimplified"}, Case{"zh", "Chinese"}, Case{"zh.UTF-8", "Chinese"},
                          Case{"C", "English"}, Case{"C.UTF-8", "English"}, Case{"POSIX", "English"},
                          Case{"xx_YY", "Unknown"}, Case{"", "Unknown"}, Case{"EN_gb", "English"}}) {
        EXPECT_EQ(engine::languageFromLocale(c.locale), c.language) << c.locale;
    }
}

TEST(Languages, UseSystemLocaleReadsTheEnvironmentInOrder) {
    Device device;
    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", "", 1);
    ::setenv("LANG", "it_IT.UTF-8", 1);
    // The variables are added from the lowest priority to the highest, LANG, then LC_MESSAGES,
    // then LC_ALL. Each call must therefore give a new language even though the earlier variables
    // are still set.
    device.useSystemLocale();
    EXPECT_EQ(device.language(), "Italian");
    ::setenv("LC_MESSAGES", "es_ES", 1);
    device.useSystemLocale();
    EXPECT_EQ(device.language(), "Spanish");
    ::setenv("LC_ALL", "tr_TR", 1);
    device.useSystemLocale();
    EXPECT_EQ(device.language(), "Turkish");
}

TEST(DateTime, DayOfYearCountsLeapDays) {
    struct Case {
        int year, month, day, dayOfYear;
    };
    // In a common year 1 March is day 31 + 28 + 1 = 60, in a leap year 61. The century years check
    // the full Gregorian rule: 2000 is divisible by 400 and has 366 days, while 1900 and 2100 are
    // not leap years.
    for (const Case& c : {Case{2026, 1, 1, 1}, Case{2026, 3, 1, 60}, Case{2024, 3, 1, 61}, Case{2024, 2, 29, 60},
                          Case{2026, 12, 31, 365}, Case{2024, 12, 31, 366}, Case{2000, 12, 31, 366},
                          Case{1900, 12, 31, 365}, Case{2100, 3, 1, 60}}) {
        const auto moment = DateTime::make(c.year, c.month, c.day);
        ASSERT_TRUE(moment.has_value()) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(moment->dayOfYear, c.dayOfYear) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(DateTime, MakeRefusesFieldsOutOfRange) {
    EXPECT_FALSE(DateTime::make(2026, 2, 29).has_value());
    EXPECT_FALSE(DateTime::make(1900, 2, 29).has_value());
    EXPECT_TRUE(DateTime::make(2000, 2, 29).has_value());
    EXPECT_FALSE(DateTime::make(2026, 4, 31).has_value());
    EXPECT_FALSE(DateTime::make(2026, 13, 1).has_value());
    EXPECT_FALSE(DateTime::make(2026, 0, 1).has_value());
    EXPECT_FALSE(DateTime::make(2026, 1, 0).has_value());
    EXPECT_FALSE(DateTime::make(2026, 1, 1, 24).has_value());
    EXPECT_FALSE(DateTime::make(2026, 1, 1, 0, 60).has_value());
    // Seconds end at 59, so a leap second cannot be represented.
    EXPECT_FALSE(DateTime::make(2026, 1, 1, 0, 0, 60).has_value());
    EXPECT_TRUE(DateTime::make(2026, 1, 1, 23, 59, 59).has_value());
}

TEST(DateTime, ParsesTheScriptForm) {
    const auto moment = DateTime::parse("2026-03-01T10:20:30");
    ASSERT_TRUE(moment.has_value());
    // The last field is the day of the year, which parse works out from the date: 31 + 28 + 1 =
    // 60.
    EXPECT_EQ(*moment, (DateTime{2026, 3, 1, 10, 20, 30, 60}));
    EXPECT_EQ(moment->toString(), "2026-03-01T10:20:30");
    // The time may be left out as a whole and then means midnight, but a time without its seconds
    // is refused below.
    EXPECT_EQ(DateTime::parse("2024-12-31"), (DateTime{2024, 12, 31, 0, 0, 0, 366}));
    // The form is strict: padded digits, dashes, a T between date and time and no zone suffix.
    // "+026" has the right width, so it is refused only if every position is checked to be a
    // digit; a general number parser would accept the sign.
    for (const char* bad : {"", "2026-3-1", "2026-03-01 10:00:00", "2026-03-01T10:00", "2026/03/01", "2026-02-30",
                            "2026-03-01T25:00:00", "2026-03-01T10:00:00Z", "abcd-ef-gh", "+026-03-01"}) {
        EXPECT_FALSE(DateTime::parse(bad).has_value()) << bad;
    }
}

TEST(DateTime, TheDeviceClockIsRealUnlessFixed) {
    Device device;
    const std::time_t before = std::time(nullptr);
    const DateTime real = device.now();
    std::tm local{};
    localtime_r(&before, &local);
    // The same day unless the test straddles midnight; the day of the year agrees with the date.
    EXPECT_GE(real.year, local.tm_year + 1900);
    EXPECT_EQ(DateTime::make(real.year, real.month, real.day)->dayOfYear, real.dayOfYear);

    const DateTime fixed = *DateTime::make(2024, 12, 31, 23, 59, 59);
    device.setFixedTime(fixed);
    EXPECT_EQ(device.now(), fixed);
    EXPECT_EQ(device.now().dayOfYear, 366);
    device.useRealClock();
    // Leaving fixed mode must drop the stored moment, or now() would keep returning it.
    EXPECT_NE(device.now(), fixed);
}

}  // namespace
