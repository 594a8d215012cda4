#pragma once
// Captures the engine's log for one test: a memory sink while the test runs, the terminal off.

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <memory>

class LogCapture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setTerminal(false);
        engine::log::addSink(sink);
    }
    void TearDown() override {
        engine::log::removeSink(sink);
        engine::log::setAnyThreadCallback({});
        engine::log::setMainThreadCallback({});
        engine::log::setTerminal(true);
    }

    std::shared_ptr<engine::MemoryLogSink> sink = std::make_shared<engine::MemoryLogSink>();
};
