/*
 * Runs the preference store against real SQLite files, each test in a temporary folder of its own.
 * The prefs functions take no handle, so the tests work on one store shared by the whole process:
 * they open it, write, close it and open it again to see what reached the file. Several tests
 * prepare, damage or edit that file with raw SQLite calls or file streams while the store is
 * closed. Injected disk faults and captured log lines cover the failure paths, and a fault stays
 * in force until it is reset.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "tests/common/SqliteFaults.h"

namespace fs = std::filesystem;
using namespace rl;

namespace {
struct PrefsTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/rl_prefs_XXXXXX";
        // mkdtemp replaces the X's in the buffer it is given, so the template has to be a writable
        // array and not a string literal.
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // Some tests end with the store still open, so it is closed here, before its folder
        // disappears from under it.
        prefs::close();
        fs::remove_all(dir);
    }
    fs::path dbFile() const { return dir / "prefs.sqlite"; }
    // Counts the set-aside databases without their companions: prefs.sqlite.corrupt-17 counts,
    // prefs.sqlite.corrupt-17-wal and prefs.sqlite.corrupt-17-shm do not.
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
    // Passing a default must not store it: the key is still missing on the next line.
    EXPECT_EQ(prefs::getInt("Totalcash", 7), 7);
    EXPECT_FALSE(prefs::hasKey("Totalcash"));

    // The smallest int is spelled as a subtraction because 2147483648 by itself does not fit an
    // int.
    prefs::setInt("Totalcash", -2147483647 - 1);
    // The explicit length keeps the zero byte in the middle, where a plain C string would stop.
    // The 27 bytes are the 26 written characters plus the literal's own terminating zero. The
    // quote and the SQL text must come back as data.
    prefs::setString("Gunsunlocked", std::string("10\0\xff'; DROP TABLE prefs;--", 27));
    EXPECT_EQ(prefs::getInt("Totalcash"), -2147483647 - 1);
    EXPECT_EQ(prefs::getString("Gunsunlocked"), std::string("10\0\xff'; DROP TABLE prefs;--", 27));
    prefs::setInt("Totalcash", 2147483647);
    EXPECT_EQ(prefs::getInt("Totalcash"), 2147483647);

    // A key holds one type at a time; reading it as the other gives the default.
    prefs::setString("Totalcash", "lots");
    EXPECT_EQ(prefs::getInt("Totalcash", 5), 5);
    EXPECT_EQ(prefs::getString("Totalcash"), "lots");
    // Storing a number over the string drops the string, so the read below gives the empty default
    // and not "lots".
    prefs::setInt("Totalcash", 3);
    EXPECT_EQ(prefs::getString("Totalcash"), "");

    prefs::deleteKey("Totalcash");
    EXPECT_FALSE(prefs::hasKey("Totalcash"));
    EXPECT_TRUE(prefs::hasKey("Gunsunlocked"));
    prefs::deleteAll();
    EXPECT_FALSE(prefs::hasKey("Gunsunlocked"));
}

TEST_F(PrefsTest, WriteSurvivesAProcessThatNeverClosed) {
    // The fork comes before this process opens the store, because an SQLite connection must not be
    // carried over into a child process.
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
    // An assertion failing in the child would not reach this process, so the parent checks that
    // the child got as far as its _exit(0); a crash on the way fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(prefs::open(dir.string()));
    EXPECT_EQ(prefs::getInt("SessionCount"), 42);
    EXPECT_EQ(prefs::getString("LastShownMGIndex"), "3");
}

// A store as the game wrote it before the key became the table's own key: an
// ordinary table with a separate unique index, in the given journal mode.
void writeOldStore(const fs::path& f, const char* journal) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
    // In the rows below, type 1 goes with a text in string_value and type 0 with a number in
    // int_value.
    std::string sql = std::string("PRAGMA journal_mode=") + journal +
                      ";"
                      "CREATE TABLE prefs (key TEXT PRIMARY KEY, int_value INTEGER NOT NULL DEFAULT 0,"
                      " string_value TEXT NOT NULL DEFAULT '', type INTEGER NOT NULL);"
                      "INSERT INTO prefs VALUES ('Gunsunlocked', 0, '101000000000000000000000000000000', 1),"
                      " ('Totalcash', 500, '', 0), ('Totalmissionsunlocked', 4, '', 0), ('Upgradesextended', 0,"
                      " 'true', 1);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // In write-ahead mode, closing the last connection copies the log into the main file, so the
    // callers can read and damage that one file and find the rows in it. The mode itself stays
    // recorded in the file.
    sqlite3_close(db);
}

std::string bytesOf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Flips one bit of the key "Totalcash" inside the key index: the rows are intact,
// the quick check passes, but a look-up by key no longer finds the cash.
void damageCashIndexEntry(const fs::path& f) {
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    // SQLite gives this name to the index it builds for the table's TEXT PRIMARY KEY. Its root
    // page tells where in the file the index starts.
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1';", -1, &st,
                       nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const int page = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::string d = bytesOf(f);
    // Pages are numbered from 1 and are 4096 bytes long here, so page 3 starts at byte 8192.
    const std::size_t start = std::size_t(page - 1) * 4096;
    // The same key text is also stored in the table's row. Starting at the index page and checking
    // that the match lies within it makes sure the row itself is not the one changed.
    std::size_t at = d.find("Totalcash", start);
    ASSERT_TRUE(at != std::string::npos && at < start + 4096);
    // Offset 8 is the final h, which becomes i. "Totalcasi" has the same length and still sorts
    // between its neighbours, so the page keeps its form and only the look-up of "Totalcash" goes
    // wrong.
    d[at + 8] = char(d[at + 8] ^ 1);
    std::ofstream(f, std::ios::binary | std::ios::trunc) << d;
}

TEST_F(PrefsTest, OnlyADamagedFileIsSetAsideExactlyAsFoundAndItsRowsAreSaved) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
        int cashAfter;  // what the fresh store holds (the damaged file's rows that could be read)
        // Whether the log must also carry the findings of the integrity check, next to the line
        // about the move.
        bool reportLines;
    };
    const Case cases[] = {
        {"not a database",
         [](const fs::path& f) { std::ofstream(f) << "this is a text file, not a preference store\n"; }, 0, false},
        {"header damaged",
         [](const fs::path& f) {
             writeOldStore(f, "WAL");
             std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
             s.seekp(0);
             // The 32 bytes cover the 16-byte signature at the start of the file, without which
             // SQLite does not take it for a database. No row can be read from it then, hence 0
             // cash, although the rows further on are untouched.
             s.write("garbage garbage garbage garbage!", 32);
         },
         0, false},
        {"key index damaged (rollback journal)",
         [](const fs::path& f) {
             // The damage is in the index, while the table's row still says 500, so that is the
             // amount the fresh store must hold.
             writeOldStore(f, "DELETE");
             damageCashIndexEntry(f);
         },
         500, true},
        {"key index damaged (write-ahead log)",
         [](const fs::path& f) {
             writeOldStore(f, "WAL");
             damageCashIndexEntry(f);
         },
         500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(dbFile());
        // Taken before the store touches the file, so the comparison below shows whether opening
        // or moving it changed a byte.
        const std::string found = bytesOf(dbFile());

        LogCapture log;
        EXPECT_TRUE(prefs::open(dir.string()));
        EXPECT_TRUE(prefs::onDisk());
        ASSERT_EQ(log.count(LogLevel::Error, "moved it to"), 1);
        EXPECT_EQ(log.count(LogLevel::Error, "integrity: ") > 0, c.reportLines);
        ASSERT_EQ(corruptCopies(), 1);
        fs::path aside;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find("prefs.sqlite.corrupt-") == 0 &&
                e.path().string().find("-wal") == std::string::npos &&
                e.path().string().find("-shm") == std::string::npos)
                aside = e.path();
        // Compared inside EXPECT_TRUE so that a failure prints the message and not two whole
        // binary files.
        EXPECT_TRUE(bytesOf(aside) == found) << "the file set aside differs from the file found";
        EXPECT_EQ(prefs::getInt("Totalcash"), c.cashAfter);
        // Seeding after the repair finds the saved keys and writes no second row.
        if (!prefs::hasKey("Totalcash")) prefs::setInt("Totalcash", 0);
        // Gives 509 where the 500 was saved and 9 where nothing was. Reading the sum after a
        // reopen proves that the fresh store is on disk.
        prefs::setInt("Totalcash", prefs::getInt("Totalcash") + 9);
        prefs::close();
        ASSERT_TRUE(prefs::open(dir.string()));
        EXPECT_EQ(prefs::getInt("Totalcash"), c.cashAfter + 9);
        prefs::close();
        // Looks into the table directly, since a second row for the same key would not show
        // through prefs.
        sqlite3* db = nullptr;
        sqlite3_open(dbFile().c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs WHERE key = 'Totalcash';", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

TEST_F(PrefsTest, ADamagedFileThatCannotBeMovedStaysWholeAndTheLineSaysSo) {
    std::ofstream(dbFile()) << "not a preference store";
    std::ofstream(dir / "prefs.sqlite-wal") << "its log";
    // The log's new name is taken by a folder: the file moves, its log cannot, so the
    // file must come back rather than leave its log to the fresh store.
    const long now = long(std::time(nullptr));
    // The name of a set-aside file ends in the time in seconds. Three seconds are blocked so that
    // the clock may tick between here and the move.
    for (long t = now; t < now + 3; ++t)
        fs::create_directories(dir / ("prefs.sqlite.corrupt-" + std::to_string(t) + "-wal"));
    LogCapture log;
    EXPECT_FALSE(prefs::open(dir.string()));
    EXPECT_EQ(log.count(LogLevel::Error, "moved it to"), 0);
    EXPECT_EQ(log.count(LogLevel::Error, "could not be moved aside"), 1);
    // Both files must be back under their own names with their old content, since the database and
    // its log belong together.
    EXPECT_EQ(bytesOf(dbFile()), "not a preference store");
    EXPECT_EQ(bytesOf(dir / "prefs.sqlite-wal"), "its log");
    prefs::setInt("Totalcash", 3);  // this launch runs on memory
    EXPECT_EQ(prefs::getInt("Totalcash"), 3);
}

TEST_F(PrefsTest, AStoreThatCannotBeUsedNowIsLeftAloneAndReadAgainNextLaunch) {
    namespace faults = rltest::sqlitefaults;
    struct Case {
        const char* what;
        const char* reason;  // in the error line
        // Null for the case where a second connection holds the lock in place of an injected
        // fault.
        void (*fault)();
    };
    // SQLite answers a refused read-write open by trying a read-only one, so the third case fails
    // at its first write and its reason differs from the second's.
    const Case cases[] = {
        {"disk full", "disk", [] { faults::g.writeErrno = ENOSPC; }},
        {"no permission", "unable to open", [] { faults::g.openErrno = EACCES; }},
        {"read-only", "readonly", [] { faults::g.openRdwrErrno = EACCES; }},
        {"I/O error", "I/O error", [] { faults::g.readErrno = EIO; }},
        {"locked by another process", "locked", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // An older store: opening it moves its rows to the keyed table, so it must write.
        writeOldStore(dbFile(), "WAL");
        const std::string found = bytesOf(dbFile());
        sqlite3* other = nullptr;
        if (c.fault) {
            faults::reset();
            // Set only now, because writing the old store above needs a working disk.
            c.fault();
        } else {
            sqlite3_open(dbFile().c_str(), &other);
            // The transaction stays open and holds its lock until the connection is closed at the
            // end of the case.
            ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        {
            LogCapture log;
            EXPECT_FALSE(prefs::open(dir.string()));
            // The disk works again from here on, yet the store must stay in memory for the rest of
            // this launch.
            faults::reset();
            EXPECT_FALSE(prefs::onDisk());
            // One error in total, and one match for each text below, means that a single line
            // carries both the reason and the promise to leave the file alone.
            EXPECT_EQ(log.count(LogLevel::Error), 1);
            EXPECT_EQ(log.count(LogLevel::Error, "left it as it is"), 1);
            EXPECT_EQ(log.count(LogLevel::Error, c.reason), 1) << (log.entries().empty() ? "" : log.entries()[0].text);
            EXPECT_EQ(corruptCopies(), 0);
            EXPECT_TRUE(bytesOf(dbFile()) == found);
            // This launch runs on memory.
            prefs::setInt("Totalcash", 7);
            EXPECT_EQ(prefs::getInt("Totalcash"), 7);
            prefs::close();
        }
        if (other) sqlite3_close(other);
        ASSERT_TRUE(prefs::open(dir.string()));
        // The next launch reads the 500 of the file, not the 7 that was written to memory.
        EXPECT_EQ(prefs::getInt("Totalcash"), 500);
        EXPECT_EQ(prefs::getString("Gunsunlocked"), "101000000000000000000000000000000");
        prefs::close();
    }
}

TEST_F(PrefsTest, ValuesOutsideThirtyTwoBitsAreClampedOnRead) {
    ASSERT_TRUE(prefs::open(dir.string()));
    prefs::setInt("Totalcash", 1);
    prefs::close();
    // setInt takes an int, so such values can be put in place only by SQL, with the store closed.
    // The first two lie one step outside the range. The low 32 bits of 1LL << 40 are zero, so
    // cutting the value short would give 0, while clamping gives the largest int.
    const struct {
        long long stored;
        int read;
    } cases[] = {{2147483648LL, 2147483647}, {-2147483649LL, -2147483647 - 1}, {1LL << 40, 2147483647}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.stored);
        sqlite3* db = nullptr;
        sqlite3_open(dbFile().c_str(), &db);
        std::string sql = "UPDATE prefs SET int_value = " + std::to_string(c.stored) + " WHERE key = 'Totalcash';";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(prefs::open(dir.string()));
        LogCapture log;
        EXPECT_EQ(prefs::getInt("Totalcash"), c.read);
        EXPECT_EQ(log.count(LogLevel::Error, "outside the 32-bit range"), 1);
        prefs::close();
    }
}

TEST_F(PrefsTest, WritesThatFailStayPendingAndLandWithTheNextWrite) {
    namespace faults = rltest::sqlitefaults;
    ASSERT_TRUE(prefs::open(dir.string()));
    prefs::setInt("Totalcash", 100);
    faults::reset();
    // The fault begins after the 100 is on disk, so the writes below fail on a store that opened
    // normally.
    faults::g.writeErrno = ENOSPC;
    {
        LogCapture log;
        EXPECT_FALSE(prefs::batch([] {
            // Reads 100 and writes 600. The 600 must be visible below although the batch could not
            // be saved.
            prefs::setInt("Totalcash", prefs::getInt("Totalcash") + 500);
            prefs::setInt("Totalmissionsunlocked", 2);
        }));
        prefs::setString("Gunsunlocked", "11");
        // The run goes on with what it wrote; one line for the whole streak of failures.
        EXPECT_EQ(prefs::getInt("Totalcash"), 600);
        EXPECT_EQ(prefs::getString("Gunsunlocked"), "11");
        // Two writes from the batch and one after it, to three different keys.
        EXPECT_EQ(prefs::unsavedWrites(), 3);
        EXPECT_EQ(prefs::unsavedKeys(), 3);
        EXPECT_FALSE(prefs::flush());
        EXPECT_EQ(log.count(LogLevel::Error, "retried with every later write"), 1);
    }
    faults::reset();  // space is back
    // This one write succeeds and takes the three waiting ones with it, which brings the count to
    // zero.
    prefs::setInt("Sensitivityvalue", 5);
    EXPECT_EQ(prefs::unsavedWrites(), 0);
    prefs::close();
    ASSERT_TRUE(prefs::open(dir.string()));
    EXPECT_EQ(prefs::getInt("Totalcash"), 600);
    EXPECT_EQ(prefs::getInt("Totalmissionsunlocked"), 2);
    EXPECT_EQ(prefs::getString("Gunsunlocked"), "11");
    EXPECT_EQ(prefs::getInt("Sensitivityvalue"), 5);

    // Still failing at the end: the loss is said, with its size.
    faults::g.writeErrno = ENOSPC;
    prefs::setInt("Totalcash", 1);
    // Capturing starts after the failed write, so the line found below comes from closing. The
    // fault has to last until then, or the write could still be saved.
    LogCapture log;
    prefs::close();
    faults::reset();
    EXPECT_EQ(log.count(LogLevel::Error, "closing with 1 unsaved write(s) to 1 key(s); they are lost"), 1);
}

TEST_F(PrefsTest, DefaultFolderFollowsXdgDataHomeThenHome) {
    // The environment belongs to the whole process, so the old values are copied here and put back
    // at the end for the tests that follow.
    std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    // Neither folder exists yet, so opening has to create the whole path.
    EXPECT_TRUE(prefs::open());
    EXPECT_EQ(prefs::folder(), (dir / "xdg" / "ridgeline").string());
    EXPECT_TRUE(fs::exists(dir / "xdg" / "ridgeline" / "prefs.sqlite"));
    unsetenv("XDG_DATA_HOME");
    // Opened again without a close in between: the store has to move on to the new folder.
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
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user running the test has.
    std::ofstream(dir / "file") << "x";
    LogCapture log;
    EXPECT_FALSE(prefs::open((dir / "file" / "sub").string()));
    EXPECT_EQ(log.count(LogLevel::Error, "in memory"), 1);
    prefs::setInt("Totalcash", 12);
    EXPECT_EQ(prefs::getInt("Totalcash"), 12);
}
