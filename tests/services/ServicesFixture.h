/*
 * Each derived test runs between a SetUp that replaces terminal logging with the in-memory sink
 * and a TearDown that undoes it.
 */
#pragma once
// What the services tests share: the engine's log captured in memory and a temporary folder that
// is removed afterwards.

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setTerminal(false);
        engine::log::addSink(sink);
        std::random_device random;
        // The process id and a random number keep folders of parallel test runs apart.
        folder = std::filesystem::temp_directory_path() /
                 ("game-services-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        engine::log::removeSink(sink);
        engine::log::setTerminal(true);
        // With an error_code, remove_all reports a failure there and does not throw out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& relative) const { return (folder / relative).string(); }

    // A file that cannot be opened reads as "", just like an empty one.
    static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::shared_ptr<engine::MemoryLogSink> sink = std::make_shared<engine::MemoryLogSink>();
    std::filesystem::path folder;
};
