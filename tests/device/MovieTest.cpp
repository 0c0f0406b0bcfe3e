/*
 * Plays the splash movie through the device layer without drawing it, moving time on by hand
 * through device::update. The common rule is that the finish callback runs exactly once per play
 * request, whether the movie ends, is stopped or cannot be opened.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/device/Device.h"

using namespace rl;

namespace {

const std::string kSplash = std::string(RL_TEST_CONTENT_DIR) + "/SplashVideo.mp4";

TEST(Movie, SplashMoviePlaysToItsEnd) {
    ASSERT_TRUE(std::filesystem::exists(kSplash)) << "build the content target first: " << kSplash;
    int finished = 0;
    ASSERT_TRUE(device::playFullScreenMovie(kSplash, [&] { ++finished; }));
    EXPECT_TRUE(device::isMoviePlaying());
    device::MovieInfo info = device::movieInfo();
    EXPECT_GT(info.width, 0);
    EXPECT_NEAR(info.duration, 2.5, 0.2);

    int steps = 0;
    // The limit of 600 steps, 20 s of movie time, turns a movie that never ends into a failed test
    // instead of a hang.
    while (device::isMoviePlaying() && steps < 600) {
        device::update(1.0f / 30);
        ++steps;
    }
    EXPECT_FALSE(device::isMoviePlaying());
    EXPECT_EQ(finished, 1);
    info = device::movieInfo();
    EXPECT_GE(info.framesDecoded, 70);  // 75 frames at 30 per second
    // It ends with its last frame, not long after.
    EXPECT_NEAR(steps / 30.0, info.duration, 0.3);
}

TEST(Movie, StoppingFinishesOnce) {
    int finished = 0;
    ASSERT_TRUE(device::playFullScreenMovie(kSplash, [&] { ++finished; }));
    device::update(0.1f);
    device::stopMovie();
    // The second stop finds nothing playing and must not run the callback again.
    device::stopMovie();
    EXPECT_FALSE(device::isMoviePlaying());
    EXPECT_EQ(finished, 1);
}

TEST(Movie, UnplayableFileFinishesAtOnceWithOneLine) {
    std::string junk = testing::TempDir() + "/not_a_movie.mp4";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened as a movie.
    std::ofstream(junk) << "this is not a movie";
    for (const std::string& path : {std::string("no/such/SplashVideo.mp4"), junk, std::string()}) {
        LogCapture log;
        int finished = 0;
        EXPECT_FALSE(device::playFullScreenMovie(path, [&] { ++finished; })) << path;
        // The callback runs even though the call returns false, so a caller waiting for the end is
        // not left stuck.
        EXPECT_EQ(finished, 1) << path;
        EXPECT_FALSE(device::isMoviePlaying());
        EXPECT_EQ(log.count(LogLevel::Error), 1) << path;
        // Counting entries of every level shows that the error is the only line logged.
        EXPECT_EQ(log.entries().size(), 1u) << path;
    }
    std::remove(junk.c_str());
}

}  // namespace
