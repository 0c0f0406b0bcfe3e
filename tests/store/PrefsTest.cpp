#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;
using namespace rl;

namespace {
struct PrefsTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/rl_prefs_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        prefs::close();
        fs::remove_all(dir);
    }
    fs::path dbFile() const { return dir / "prefs.sqlite"; }
    int corruptCopies() const {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find("prefs.sqlite.corrupt-") == 0 &&
                e.path().extension() != ".sqlite-wal" && e.path().string().find("-wal") == std::string::npos &&
                e.path().string().find("-shm") == std::string::npos)
                ++n;
        return n;
    }
};
}  // namespace

TEST_F(PrefsTest, TypesDefaultsAndDelete) {
    ASSERT_TRUE(prefs::open(dir.string()));
    EXPECT_EQ(prefs::folder(), dir.string());
    EXPECT_EQ(prefs::getInt("Totalcash"), 0);
    EXPECT_EQ(prefs::getString("Gunsunlocked"), "");
    EXPECT_EQ(prefs::getInt("Totalcash", 7), 7);
    EXPECT_FALSE(prefs::hasKey("Totalcash"));

    prefs::setInt("Totalcash", -2147483647 - 1);
    prefs::setString("Gunsunlocked", std::string("10\0\xff'; DROP TABLE prefs;--", 27));
    EXPECT_EQ(prefs::getInt("Totalcash"), -2147483647 - 1);
    EXPECT_EQ(prefs::getString("Gunsunlocked"), std::string("10\0\xff'; DROP TABLE prefs;--", 27));
    prefs::setInt("Totalcash", 2147483647);
    EXPECT_EQ(prefs::getInt("Totalcash"), 2147483647);

    // A key holds one type at a time; reading it as the other gives the default.
    prefs::setString("Totalcash", "lots");
    EXPECT_EQ(prefs::getInt("Totalcash", 5), 5);
    EXPECT_EQ(prefs::getString("Totalcash"), "lots");
    prefs::setInt("Totalcash", 3);
    EXPECT_EQ(prefs::getString("Totalcash"), "");

    prefs::deleteKey("Totalcash");
    EXPECT_FALSE(prefs::hasKey("Totalcash"));
    EXPECT_TRUE(prefs::hasKey("Gunsunlocked"));
    prefs::deleteAll();
    EXPECT_FALSE(prefs::hasKey("Gunsunlocked"));
}

TEST_F(PrefsTest, WriteSurvivesAProcessThatNeverClosed) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        prefs::open(dir.string());
        prefs::setInt("SessionCount", 41);
        prefs::setString("LastShownMGIndex", "3");
        prefs::setInt("SessionCount", 42);
        _exit(0);  // no close, no destructors: as if the app were killed
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(prefs::open(dir.string()));
    EXPECT_EQ(prefs::getInt("SessionCount"), 42);
    EXPECT_EQ(prefs::getString("LastShownMGIndex"), "3");
}

TEST_F(PrefsTest, DamagedStoreIsMovedAsideAndReplaced) {
    struct Case {
        const char* what;
        void (*damage)(const fs::path&);
    };
    const Case cases[] = {
        {"not a database",
         [](const fs::path& f) { std::ofstream(f) << "this is a text file, not a preference store\n"; }},
        {"header damaged",
         [](const fs::path& f) {
             std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
             s.seekp(0);
             s.write("garbage garbage garbage garbage!", 32);
         }},
    };
    int expectedCopies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(prefs::open(dir.string()));
        prefs::setInt("Totalcash", 500);
        prefs::close();
        fs::remove(dir / "prefs.sqlite-wal");
        fs::remove(dir / "prefs.sqlite-shm");
        c.damage(dbFile());

        LogCapture log;
        EXPECT_TRUE(prefs::open(dir.string()));
        EXPECT_EQ(log.count(LogLevel::Error, "moved it to"), 1);
        EXPECT_EQ(corruptCopies(), ++expectedCopies);
        EXPECT_EQ(prefs::getInt("Totalcash"), 0);
        prefs::setInt("Totalcash", 9);
        EXPECT_EQ(prefs::getInt("Totalcash"), 9);
        prefs::close();
        ASSERT_TRUE(prefs::open(dir.string()));
        EXPECT_EQ(prefs::getInt("Totalcash"), 9);
        prefs::close();
        fs::remove(dbFile());
        fs::remove(dir / "prefs.sqlite-wal");
        fs::remove(dir / "prefs.sqlite-shm");
    }
}

TEST_F(PrefsTest, DefaultFolderFollowsXdgDataHomeThenHome) {
    std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    EXPECT_TRUE(prefs::open());
    EXPECT_EQ(prefs::folder(), (dir / "xdg" / "ridgeline").string());
    EXPECT_TRUE(fs::exists(dir / "xdg" / "ridgeline" / "prefs.sqlite"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(prefs::open());
    EXPECT_EQ(prefs::folder(), (dir / "home" / ".local" / "share" / "ridgeline").string());
    prefs::close();
    if (savedXdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(PrefsTest, UnmakeableFolderFallsBackToMemory) {
    std::ofstream(dir / "file") << "x";
    LogCapture log;
    EXPECT_FALSE(prefs::open((dir / "file" / "sub").string()));
    EXPECT_EQ(log.count(LogLevel::Error, "in memory"), 1);
    prefs::setInt("Totalcash", 12);
    EXPECT_EQ(prefs::getInt("Totalcash"), 12);
}
