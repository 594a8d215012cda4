#pragma once
// Social user info: a player's profile as a social network reports it (gender, birthday, marital
// status), put in one common form with the age worked out, and handed to the ad plug-in as a
// JSON text for ad targeting.
//
//   VoEvents::SocialAPI::FB().SetBirthday("10/02/2000").SetGender("male").SetMaritalStatus("single")
//       .ConfigureFinished();
//   VoEvents::SocialAPI::VK().SetBirthday("20.02.1990").SetGender(1).SetMaritalStatus(6)
//       .ConfigureFinished();
//
// Normal forms: a birthday is "YYYY:MM:DD" ("0000" as the year when it is not known, empty when
// the date could not be read); the age is whole years since the birthday, at the moment it was
// set, empty when the year is not known. A field never set is none and is sent as JSON null.

#include <optional>
#include <string>

namespace VoEvents {

class VoSocialAPI {
public:
    virtual ~VoSocialAPI() = default;

    std::optional<std::string> gender;
    std::optional<std::string> birthday;
    std::optional<std::string> maritalStatus;
    std::optional<std::string> age;

    // The user-info message: {"gender", "birthday", "marital_status", "age"}, strings or null.
    std::string UserInfoJson() const;
    // Logs "json social: " and the message, then sends it to the plug-in (NativeBridge).
    void SetNativeSDK() const;

protected:
    VoSocialAPI() = default;
    // Sets birthday and age from a full date; both empty when it is not a calendar date.
    void SetFullDate(int year, int month, int day);
    // Sets birthday and age to empty texts.
    void ClearDate();
};

// The one plug-in call of social user info.
class NativeBridge {
public:
    // The plug-in's "setUserInfo"; obtains the ad plug-in's Java class first when the bridge has
    // not (so it works before the ad bridge starts). Failures are only logged.
    static void SetUserInfo(const std::string& userInfo);
};

namespace SocialAPI {

// Profile data in the form Facebook gives it.
class FB : public VoSocialAPI {
public:
    FB& SetGender(const std::optional<std::string>& value);
    // "month/day/year", or "month/day" when the year is not known.
    FB& SetBirthday(const std::optional<std::string>& value);
    FB& SetMaritalStatus(const std::optional<std::string>& value);
    void ConfigureFinished() const { SetNativeSDK(); }
};

// Profile data in the form VK gives it.
class VK : public VoSocialAPI {
public:
    // 1 "female", 2 "male"; any other code leaves the gender as it was.
    VK& SetGender(int code);
    // "day.month.year"; there is no form without the year.
    VK& SetBirthday(const std::optional<std::string>& value);
    // 1 "single" ... 7 "in love", any other code "unknown".
    VK& SetMaritalStatus(int code);
    void ConfigureFinished() const { SetNativeSDK(); }
};

}  // namespace SocialAPI

}  // namespace VoEvents
