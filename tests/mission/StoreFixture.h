#pragma once
// A preference store of the test's own, emptied before each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace rltest {

inline void openEmptyStore() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("ridgeline_test_mission_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    rl::setLogQuiet(true);
    rl::prefs::open(dir);
    rl::prefs::deleteAll();
}

}  // namespace rltest
