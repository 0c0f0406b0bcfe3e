// The launcher's engine in this process, where the store's disk can be made to fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "app/Engine.h"
#include "app/Options.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "tests/common/SqliteFaults.h"

namespace fs = std::filesystem;
using namespace rl;
namespace faults = rltest::sqlitefaults;

TEST(EngineExit, ARunWhoseWritesNeverReachTheDiskSaysHowManyAndFails) {
    char tmpl[] = "/tmp/rl_engine_XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    app::Options o;
    o.headless = true;
    o.frames = 3;
    o.dataDir = dir.string();
    o.scene = std::string(RL_SOURCE_DIR) + "/tests/app/data/ScriptProbe.json";
    {
        app::Engine engine(o);
        ASSERT_TRUE(engine.start());
        faults::reset();
        faults::g.writeErrno = ENOSPC;  // the disk fills up during the run
        prefs::setInt("Totalcash", 500);
        prefs::setInt("Totalmissionsunlocked", 2);
        LogCapture log;
        EXPECT_EQ(engine.run(), 4);
        EXPECT_EQ(log.count(LogLevel::Error, "2 write(s) to 2 key(s) could not be saved; exiting with status 4"), 1);
        faults::reset();  // space is back before the engine closes the store
    }
    ASSERT_TRUE(prefs::open(dir.string()));
    EXPECT_EQ(prefs::getInt("Totalcash"), 500);
    prefs::close();
    fs::remove_all(dir);
}
