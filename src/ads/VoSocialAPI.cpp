/*
 * Turns profile values in Facebook or VK form into common texts for gender, birthday, marital
 * status and age, and hands them to the plug-in as one JSON message. The FB and VK setters convert
 * their input and return the object for chaining; SetNativeSDK belongs at the end of the chain,
 * because it sends what the fields hold at that moment. Birthday and age are replaced together, so
 * an age from an earlier date never stays beside a new birthday.
 */
#include "ads/VoSocialAPI.h"

#include "ads/VoEvents.h"
#include "native/NativePlugin.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <vector>

namespace VoEvents {

namespace {

// Pieces of `text` between the separators; empty pieces are dropped.
std::vector<std::string> splitPieces(const std::string& text, char separator) {
    // Dropping empty pieces shifts the later ones forward: "10//2000" gives "10" and "2000", which
    // FB::SetBirthday then reads as month and day.
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        if (c == separator) {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// A whole number in the ordinary decimal way: white space around it and a leading sign allowed.
std::optional<int> readWholeNumber(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
    // A digit must follow the sign here, because from_chars takes a minus of its own and would
    // otherwise read "+-5" as -5.
    if (begin == end || !std::isdigit(static_cast<unsigned char>(text[begin]))) return std::nullopt;
    long long magnitude = 0;
    const auto [stop, failure] = std::from_chars(text.data() + begin, text.data() + end, magnitude);
    // Refuses numbers too large for long long, and trailing text such as "12a", where parsing
    // stops before the end.
    if (failure != std::errc() || stop != text.data() + end) return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    // The range is checked after the sign is applied, so "-2147483648" is accepted while
    // "2147483648" is not.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

// Days since 1 January of year 1 (proleptic Gregorian calendar).
long long daysFromCivil(int year, int month, int day) {
    long long days = 0;
    const long long y = year - 1;
    // Counts the full years before this one, with a leap day every fourth year except centuries
    // not divisible by 400. For 1 January 2000, y is 1999: 729635 + 499 - 19 + 4 = 730119.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) days += engine::DateTime::daysInMonth(year, m);
    return days + day - 1;
}

// The width is a minimum: 7 at width 2 becomes "07", and a longer number is not cut. The buffer
// holds any int at the widths 2 and 4 used here.
std::string padded(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// A missing value still overwrites the field, with an empty string, so an earlier value does not
// survive the call.
void setIfGiven(std::optional<std::string>& field, const std::optional<std::string>& value) {
    field = value.value_or(std::string());
}

// Keeps an empty text apart from an absent one: a field that was set to "" is sent as "", one
// without a value as null.
engine::json::Value textOrNull(const std::optional<std::string>& text) {
    return text ? engine::json::Value(*text) : engine::json::Value();
}

}  // namespace

// ---- Common base -------------------------------------------------------------------------------

void VoSocialAPI::SetFullDate(int year, int month, int day) {
    // The date is validated before any arithmetic; an impossible one such as 31 April empties both
    // birthday and age.
    if (!engine::DateTime::make(year, month, day)) {
        ClearDate();
        return;
    }
    const engine::DateTime now = engine::device().now();
    const double nowDays = static_cast<double>(daysFromCivil(now.year, now.month, now.day)) +
                           (now.hour * 3600.0 + now.minute * 60.0 + now.second) / 86400.0;
    const double birthDays = static_cast<double>(daysFromCivil(year, month, day));
    // Age is the elapsed days over the mean year length, rounded down. Born on 2 October 2000 and
    // seen at noon on 2 January 2020, that is 7031.5 / 365.25 = 19.25, so 19.
    const long long years = static_cast<long long>(std::floor((nowDays - birthDays) / 365.25));
    birthday = padded(year, 4) + ":" + padded(month, 2) + ":" + padded(day, 2);
    age = std::to_string(years);
}

void VoSocialAPI::ClearDate() {
    birthday = std::string();
    age = std::string();
}

std::string VoSocialAPI::UserInfoJson() const {
    engine::json::Value message = engine::json::Value::object();
    message.set("gender", textOrNull(gender));
    message.set("birthday", textOrNull(birthday));
    message.set("marital_status", textOrNull(maritalStatus));
    message.set("age", textOrNull(age));
    return engine::json::write(message);
}

void VoSocialAPI::SetNativeSDK() const {
    const std::string message = UserInfoJson();
    engine::log::info("json social: " + message);
    NativeBridge::SetUserInfo(message);
}

void NativeBridge::SetUserInfo(const std::string& userInfo) {
    try {
        // The class handle is shared with the VoEvents bridge and looked up on first use. If the
        // lookup throws, the handle stays empty and the next call tries again; the failure is
        // logged below and does not reach SetNativeSDK.
        if (!VoEvents::playerActivityContext)
            VoEvents::playerActivityContext = engine::java().findClass(NativePlugin::AD_CLASS);
        VoEvents::playerActivityContext->callStatic("setUserInfo", {engine::JavaArg::text(userInfo)});
    } catch (const std::exception& e) {
        VoEvents::voLogger.LogException(e);
    }
}

namespace SocialAPI {

// ---- Facebook ----------------------------------------------------------------------------------

FB& FB::SetGender(const std::optional<std::string>& value) {
    setIfGiven(gender, value);
    return *this;
}

FB& FB::SetMaritalStatus(const std::optional<std::string>& value) {
    setIfGiven(maritalStatus, value);
    return *this;
}

FB& FB::SetBirthday(const std::optional<std::string>& value) {
    const std::vector<std::string> pieces = splitPieces(value.value_or(std::string()), '/');
    // Month comes first: "10/02/2000" is 2 October 2000 and is stored as "2000:10:02". Pieces
    // after the third are ignored.
    if (pieces.size() >= 3) {
        const auto month = readWholeNumber(pieces[0]);
        const auto day = readWholeNumber(pieces[1]);
        const auto year = readWholeNumber(pieces[2]);
        if (year && day && month) {
            SetFullDate(*year, *month, *day);
            return *this;
        }
    }
    // Also reached when three pieces were given but the year is not a number: "10/02/x" is kept as
    // "0000:10:02".
    if (pieces.size() >= 2) {
        const auto month = readWholeNumber(pieces[0]);
        const auto day = readWholeNumber(pieces[1]);
        if (day && month) {
            // Checked in year 1, which has no 29 February.
            birthday = engine::DateTime::make(1, *month, *day)
                           ? "0000:" + padded(*month, 2) + ":" + padded(*day, 2)
                           : std::string();
            // Without a year no age can be worked out, so one left from an earlier full date is
            // emptied.
            age = std::string();
            return *this;
        }
    }
    ClearDate();
    return *this;
}

// ---- VK ----------------------------------------------------------------------------------------

VK& VK::SetGender(int code) {
    // Other codes leave the gender as it was, unlike SetMaritalStatus, which replaces its field
    // for every code.
    if (code == 1) gender = "female";
    if (code == 2) gender = "male";
    return *this;
}

VK& VK::SetMaritalStatus(int code) {
    static const char* const kTexts[] = {"single",           "in a relationship",  "engaged", "married",
                                         "it's complicated", "actively searching", "in love"};
    // Codes count from 1 and the table from 0, so 6 picks entry 5, "actively searching". The range
    // test keeps other codes from indexing outside the table.
    maritalStatus = (code >= 1 && code <= 7) ? kTexts[code - 1] : "unknown";
    return *this;
}

VK& VK::SetBirthday(const std::optional<std::string>& value) {
    const std::vector<std::string> pieces = splitPieces(value.value_or(std::string()), '.');
    // Day comes first here, and there is no form without a year: "20.02" has two pieces and clears
    // the date.
    if (pieces.size() >= 3) {
        const auto day = readWholeNumber(pieces[0]);
        const auto month = readWholeNumber(pieces[1]);
        const auto year = readWholeNumber(pieces[2]);
        if (year && month && day) {
            SetFullDate(*year, *month, *day);
            return *this;
        }
    }
    ClearDate();
    return *this;
}

}  // namespace SocialAPI

}  // namespace VoEvents
