#pragma once
// The two class-wide records filled once from the build's configuration files, and the snapshot
// records handed out by VoParseJsonConfig::GetVoBuildParams / GetVoProjectInfo.
//
// Read the class-wide records only after VoParseJsonConfig::isParseEnd has called back. Before a
// file is read every text and list is none (std::nullopt) and every flag false. A list entry that
// was not a string in the file is a missing entry (std::nullopt inside the list).

#include <optional>
#include <string>
#include <vector>

namespace VoConfigsParser {

using TextList = std::vector<std::optional<std::string>>;

class VoBuildParamsInside {
public:
    static inline std::optional<std::string> bundle;
    static inline std::optional<std::string> innerID;
    static inline std::optional<std::string> platform;
    static inline std::optional<TextList> language;
    static inline std::optional<std::string> payment;
    static inline bool unlock = false;
    static inline bool hasBanner = false;
    static inline std::optional<std::string> build_type;
    static inline bool _loaded = false;
};

struct banPos {
    std::optional<std::string> x;
    std::optional<std::string> y;
};

class VoProjectInfoInside {
public:
    static inline std::optional<TextList> availableLanguages;
    static inline std::optional<TextList> resolutions;
    static inline std::optional<std::string> bannerMethod;
    static inline banPos bannerPosition;
    static inline std::optional<std::string> orientation;
    static inline bool _loaded = false;
};

// Snapshots: plain copies; changing one changes nothing else.
struct VoBuildParams {
    std::optional<std::string> bundle;
    std::optional<std::string> innerID;
    std::optional<std::string> platform;
    TextList language;
    std::optional<std::string> payment;
    bool unlock = false;
    bool hasBanner = false;
    std::optional<std::string> build_type;
    bool _loaded = false;
};

struct VoProjectInfo {
    TextList availableLanguages;
    TextList resolutions;
    std::optional<std::string> bannerMethod;
    banPos bannerPosition;
    std::optional<std::string> orientation;
    bool _loaded = false;
};

}  // namespace VoConfigsParser
