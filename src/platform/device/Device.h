#pragma once
// The device the game runs on: screen, sleep time-out, vibration, platform identity, language,
// internet reachability, local date and time, application pause notices and the quit request.
//
// This class is the desktop and headless device: every value is plain state that the command line,
// an input script or a test sets, with desktop defaults (a 1280 x 720 landscape screen, the
// desktop player, English, reachable over a local network, the real local clock). A phone backend
// derives from it and overrides the virtual getters to ask the system.
//
//   engine::device().setLanguage("Russian");
//   if (engine::device().internetReachability() == engine::NetworkReachability::NotReachable) ...
//   engine::device().quit(1);   // the main loop ends after this frame
//
// The engine reaches the device in use through engine::device(); the application or a test
// installs another with engine::setDevice. Main thread only.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Numbered as the phone engine numbers them; Unknown is what a device reports before it knows.
enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

enum class RuntimePlatform { Android, IPhonePlayer, DesktopPlayer, Editor };

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

enum class PauseNotice { Paused, Resumed };

// Values of the screen sleep time-out besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// A local date and time. dayOfYear counts from 1 (1 January) to 365, or 366 in a leap year.
struct DateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
    int dayOfYear = 1;

    // The moment with its day of the year filled in; none when a field is out of range (month 13,
    // 29 February of a common year, hour 24, ...).
    static std::optional<DateTime> make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // "2026-03-01T10:00:00", or a date alone ("2026-03-01", midnight); none when malformed.
    static std::optional<DateTime> parse(std::string_view text);
    // "2026-03-01T10:00:00".
    std::string toString() const;

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

    bool operator==(const DateTime&) const = default;
};

// Names for the command line and scripts. Parsing ignores ASCII case and returns none for an
// unknown name.
std::string_view orientationName(ScreenOrientation orientation);  // "LandscapeLeft"
std::optional<ScreenOrientation> parseOrientation(std::string_view name);
std::string_view platformName(RuntimePlatform platform);          // "android", "iphone", "desktop", "editor"
std::optional<RuntimePlatform> parsePlatform(std::string_view name);
std::string_view reachabilityName(NetworkReachability reachability);  // "NotReachable", ...
std::optional<NetworkReachability> parseReachability(std::string_view name);

// The names in which the device language is reported, in the order of the language enumeration
// the localization files use (the index of a name is its value): "Afrikaans" (0) ... "Unknown" (42).
std::span<const std::string_view> languageNames();
bool isLanguageName(std::string_view name);  // exact spelling and case
// The language name of a POSIX locale ("ru_RU.UTF-8" -> "Russian", "zh_TW" -> "ChineseTraditional",
// "C" -> "English"); "Unknown" for a language the list does not hold or an empty locale.
std::string languageFromLocale(std::string_view locale);

class Device {
public:
    virtual ~Device() = default;

    // Screen, in pixels. The orientation and the size are set independently: a test that turns the
    // device sets both.
    virtual int screenWidth() const { return screenWidth_; }
    virtual int screenHeight() const { return screenHeight_; }
    virtual ScreenOrientation orientation() const { return orientation_; }
    void setScreenSize(int width, int height);  // throws std::invalid_argument unless both are > 0
    void setOrientation(ScreenOrientation orientation) { orientation_ = orientation; }

    // Seconds of inactivity before the screen sleeps, or SleepTimeout::NeverSleep / SystemSetting.
    virtual int sleepTimeout() const { return sleepTimeout_; }
    virtual void setSleepTimeout(int value) { sleepTimeout_ = value; }

    // A short vibration. Here it only counts, so that a test can see it happen.
    virtual void vibrate() { ++vibrations_; }
    int vibrationCount() const { return vibrations_; }

    virtual RuntimePlatform platform() const { return platform_; }
    bool isEditor() const { return platform() == RuntimePlatform::Editor; }
    void setPlatform(RuntimePlatform platform) { platform_ = platform; }

    // One of languageNames().
    virtual std::string language() const { return language_; }
    // Throws std::invalid_argument for a name that is not one of languageNames().
    void setLanguage(std::string name);
    // Takes the language from the environment's locale (LC_ALL, else LC_MESSAGES, else LANG).
    void useSystemLocale();

    virtual NetworkReachability internetReachability() const { return reachability_; }
    void setInternetReachability(NetworkReachability reachability) { reachability_ = reachability; }

    // The local date and time: the real clock, unless a fixed moment is set.
    virtual DateTime now() const;
    void setFixedTime(const DateTime& moment) { fixedTime_ = moment; }
    void useRealClock() { fixedTime_.reset(); }

    // Application pause and resume: a backend (or a script) queues notices as they happen; the
    // engine takes them, oldest first, once per frame and calls the components' paused or resumed
    // hook for each. paused() is the state after the last notice.
    void notifyPause(bool paused);
    std::vector<PauseNotice> takePauseNotices();
    bool paused() const { return paused_; }

    // Asks the application to quit; the main loop ends after the current frame. A failure status is
    // never replaced by success: the first non-zero status requested is kept, else 0.
    void quit(int exitStatus = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitStatus() const { return exitStatus_; }

private:
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
    int vibrations_ = 0;
    RuntimePlatform platform_ = RuntimePlatform::DesktopPlayer;
    std::string language_ = "English";
    NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::optional<DateTime> fixedTime_;
    std::vector<PauseNotice> pauseNotices_;
    bool paused_ = false;
    bool quitRequested_ = false;
    int exitStatus_ = 0;
};

// The device in use. Never keep the reference across a call of setDevice.
Device& device();
// Installs the device in use; nullptr installs a fresh default one.
void setDevice(std::shared_ptr<Device> device);

}  // namespace engine
