#pragma once
// The kit's file helper for game code: writes a text file into a folder (made when missing) and
// deletes a file, logging each step with the prefix "VoFiles: ". The operations are class-wide;
// the component only keeps one live instance that survives scene loads.
//
//   VoUtils::VoFiles::Create(dataDir + "/saves/slot1", "progress.json", json);
//   VoUtils::VoFiles::Delete(dataDir + "/saves/slot1/progress.json");
//
// Failures to make the folder or to write the file throw (std::filesystem::filesystem_error);
// deleting a file that is not there only logs a warning.

#include "platform/core/Component.h"

#include <cstddef>
#include <string>

namespace engine {
class Registry;
}

namespace VoUtils {

class VoFiles : public engine::Component {
public:
    static constexpr std::size_t WRITE_BUFFER_SIZE = 262144;

    static inline VoFiles* Instance = nullptr;

    // Writes fileContent as UTF-8, without a byte-order mark, to filePath + "/" + fileName,
    // replacing what the file held; the folder and its missing parents are made first.
    static void Create(const std::string& filePath, const std::string& fileName, const std::string& fileContent);
    // Deletes the file at path when there is one; otherwise logs a warning.
    static void Delete(const std::string& path);

    static void Register(engine::Registry& registry);

    void onCreated() override;
    void onDestroyed() override;
};

}  // namespace VoUtils
