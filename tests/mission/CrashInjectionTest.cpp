// The store under a kill at every write of one game event: after each kill the
// relaunch holds either the progress from before the event or all of it, never a part.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "menus/Upgradepage.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "tests/common/SqliteFaults.h"

namespace fs = std::filesystem;
namespace prefs = rl::prefs;
namespace faults = rltest::sqlitefaults;

namespace {

struct Outcome {
    int killedAt = 0;  // write number the process died before; 0 = it finished
    std::string seen;  // the relaunch's reading, classified by the case
};

// Runs `event` in a child process killed before its n-th write, for n = 1, 2, ...
// until a run finishes; after each, `classify` reads the relaunched store.
std::vector<Outcome> killAtEveryWrite(const fs::path& dir, const std::function<void()>& prepare,
                                      const std::function<void()>& event,
                                      const std::function<std::string()>& classify) {
    std::vector<Outcome> out;
    // Stops at the first run that finishes. An event with three writes is killed at n = 1, 2 and 3
    // and finishes at n = 4, giving four rows. The limit of 200 only keeps an event that never
    // finishes from looping forever.
    for (long n = 1; n < 200; ++n) {
        // Every run starts from an empty directory and the same prepared state, so nothing a
        // killed run left behind reaches the next one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        prefs::open(dir.string());
        prepare();
        // Closed before the fork, because an SQLite connection must not be carried into a child
        // process. Parent and child each open their own.
        prefs::close();
        pid_t pid = fork();
        if (pid == 0) {
            rl::setLogQuiet(true);
            prefs::open(dir.string());
            // Comes after the open, so that counting starts with the event's own writes, and
            // before the kill point is set. All this happens in the child's copy of memory, so the
            // parent never gets a kill point.
            faults::reset();
            faults::g.killAtWrite = n;
            event();
            // _exit() also skips exit handlers and buffered output inherited from the test
            // process, which would otherwise run or print a second time.
            _exit(0);  // as a player quitting: no close
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Only SIGKILL counts as the planned kill. Any other signal or a non-zero exit code fails
        // the check below and ends the loop.
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
        // The relaunch: the parent opens the files just as the dead child left them, and SQLite
        // undoes an unfinished transaction at this point.
        prefs::open(dir.string());
        out.push_back({killed ? int(n) : 0, classify()});
        prefs::close();
        if (!killed) break;
    }
    return out;
}

// Puts all rows on one line for the log and the failure messages, such as "mission complete:
// kill@1=old kill@2=old finished=new".
std::string matrix(const char* event, const std::vector<Outcome>& rows) {
    std::string m = std::string(event) + ":";
    for (auto& r : rows) m += r.killedAt ? " kill@" + std::to_string(r.killedAt) + "=" + r.seen : " finished=" + r.seen;
    return m;
}

struct CrashInjection : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        rl::setLogQuiet(true);
        prefs::close();
        // mkdtemp() writes the final name over the X characters, so it needs a writable array and
        // not a string literal.
        char tmpl[] = "/tmp/rl_crash_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        prefs::close();
        fs::remove_all(dir);
    }
};

}  // namespace

TEST_F(CrashInjection, MissionCompletionKeepsRewardAndUnlockTogether) {
    auto rows = killAtEveryWrite(
        dir,
        [] {
            Upgradepage::Initializedata();
            // Starting with cash above zero shows that the reward is added: 300 + 500 must give
            // 800, while a plain overwrite would leave 500.
            prefs::setInt(Upgradepage::Totalcash, 300);
        },
        [] { UIcontrol::recordCompletion(1, 500); },
        [] {
            const int missions = prefs::getInt(Upgradepage::Totalmissionsunlocked);
            const int cash = prefs::getInt(Upgradepage::Totalcash);
            if (missions == 1 && cash == 300) return std::string("old");
            if (missions == 2 && cash == 800) return std::string("new");
            // Any mixture ends up here with its numbers, for example 2 missions with 300 cash when
            // the unlock was kept and the reward lost.
            return "PART(missions " + std::to_string(missions) + ", cash " + std::to_string(cash) + ")";
        });
    std::printf("%s\n", matrix("mission complete", rows).c_str());
    // Two rows mean at least one kill and one more run. A single row would mean the event finished
    // without being interrupted, and the checks below would prove nothing.
    ASSERT_GE(rows.size(), 2u) << "no write was ever interrupted";
    for (auto& r : rows) EXPECT_TRUE(r.seen == "old" || r.seen == "new") << matrix("mission complete", rows);
    // The last row is the run that finished. Without this check an event that wrote nothing
    // lasting would pass with "old" everywhere.
    EXPECT_EQ(rows.back().seen, "new");
}

TEST_F(CrashInjection, GunStringMigrationKeepsMarkerAndPaddedStringTogether) {
    const std::string old = "10100000000000000000000";
    // The store holds nothing but the short gun string, without marker or cash. Initializedata()
    // therefore has to pad the string, set the marker and seed the rest, and a kill must not
    // separate these.
    auto rows = killAtEveryWrite(
        dir, [&] { prefs::setString(Upgradepage::Gunsunlocked, old); }, [] { Upgradepage::Initializedata(); },
        [&] {
            const std::string guns = prefs::getString(Upgradepage::Gunsunlocked);
            const bool marker = prefs::hasKey(Upgradepage::Upgradesextended);
            const bool seeded = prefs::hasKey(Upgradepage::Totalcash);
            if (guns == old && !marker && !seeded) return std::string("old");
            // The new string is the old one with ten '0' added at the end, so guns 0 and 2 stay
            // unlocked and the added guns start locked.
            if (guns == old + std::string(10, '0') && marker && seeded) return std::string("new");
            return "PART(" + std::to_string(guns.size()) + " guns, marker " + (marker ? "yes" : "no") + ")";
        });
    std::printf("%s\n", matrix("gun-string migration", rows).c_str());
    ASSERT_GE(rows.size(), 2u);
    for (auto& r : rows) EXPECT_TRUE(r.seen == "old" || r.seen == "new") << matrix("gun-string migration", rows);
    EXPECT_EQ(rows.back().seen, "new");
}

// The harness itself: the same two writes as separate transactions (as mission
// completion wrote them before) must show a kill point that splits them.
TEST_F(CrashInjection, TwoSeparateTransactionsAreSeenSplit) {
    auto rows = killAtEveryWrite(
        dir,
        [] {
            Upgradepage::Initializedata();
            prefs::setInt(Upgradepage::Totalcash, 300);
        },
        [] {
            // A kill after the first line has been committed and before the second leaves 2
            // missions with 300 cash, which is neither the old state nor the new one.
            prefs::setInt(Upgradepage::Totalmissionsunlocked, 2);
            prefs::setInt(Upgradepage::Totalcash, 800);
        },
        [] {
            const int missions = prefs::getInt(Upgradepage::Totalmissionsunlocked);
            const int cash = prefs::getInt(Upgradepage::Totalcash);
            if (missions == 1 && cash == 300) return std::string("old");
            if (missions == 2 && cash == 800) return std::string("new");
            return std::string("PART");
        });
    std::printf("%s\n", matrix("two transactions", rows).c_str());
    // Counts the split rows. One is enough to show that the kill points fall finely enough for the
    // cases above to notice a broken transaction.
    int split = 0;
    for (auto& r : rows) split += r.seen == "PART";
    EXPECT_GT(split, 0) << matrix("two transactions", rows);
}
