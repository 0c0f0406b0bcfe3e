/*
 * Keeps typed key/value settings in one SQLite file, with a write-behind map in front of it. A
 * setter stages its value in `pending` and, unless a batch is open, flushes the whole map in one
 * transaction; getters look at `pending` first, then at a waiting clear, then at the table.
 * Opening checks the file before writing to it, sets a damaged one aside and salvages its rows,
 * and falls back to an in-memory database when the file cannot be used. The state sits in the
 * single `g_store`, without locking, and the public calls open the default store on first use.
 */
#include "platform/store/Prefs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace rl::prefs {
namespace {

// Value types stored in the `type` column.
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;
// Lines of the integrity report written to the log after a damaged store's error line.
constexpr int kReportLines = 20;

// The key is the table's own b-tree key (no separate index that could disagree
// with the rows), so one key can never hold two rows.
constexpr const char* kSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER NOT NULL DEFAULT 0,"
    " string_value TEXT NOT NULL DEFAULT '', type INTEGER NOT NULL) WITHOUT ROWID;";

// A value the game wrote that is not on disk yet.
struct Pending {
    // Deleted is a tombstone: it hides a row still on disk from reads until the DELETE has been
    // committed.
    enum Kind { Int, String, Deleted } kind = Int;
    std::int32_t i = 0;
    std::string s;
};

struct Store {
    sqlite3* db = nullptr;
    std::string folder;
    std::string file;  // empty while in memory
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* has = nullptr;

    // At most one entry per key, the latest write. std::less<> lets find() take a string_view
    // without building a std::string.
    std::map<std::string, Pending, std::less<>> pending;
    bool pendingClear = false;  // deleteAll() waits to be written
    // Counts calls, not keys: setting one key twice inside a batch adds 2 here but leaves one
    // entry in `pending`.
    long unsaved = 0;           // write calls folded into `pending`
    bool failing = false;       // the last write attempt failed (logged once per streak)
    int depth = 0;              // open batch() calls
};
Store g_store;

// Walks the addresses of the members so that each can be reset to null, which makes a second call
// harmless.
void finalizeAll(Store& s) {
    for (sqlite3_stmt** st : {&s.get, &s.put, &s.del, &s.delAll, &s.has}) {
        if (*st) sqlite3_finalize(*st);
        *st = nullptr;
    }
}

// Statements go first: sqlite3_close_v2 keeps a connection alive behind the scenes until its last
// statement is finalized. The null `db` is what ensureOpen() and flushNow() test for.
void closeDb(Store& s) {
    finalizeAll(s);
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// `err` is written on failure only, so in a chain of exec() calls joined with && it holds the
// message of the step that broke the chain.
bool exec(sqlite3* db, const char* sql, std::string& err) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        // Copied before the free below, because SQLite allocated the message and it has to go back
        // through sqlite3_free.
        err = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// What opening a file found.
enum class Found { Ok, Damaged, Unusable };

// Decides whether open() may move the file away, so a code that is not listed falls on the side
// that leaves the file in place.
Found classify(int rc) {
    // The low byte is the primary code; extended codes add detail above it. For example 267
    // (SQLITE_CORRUPT_VTAB) & 0xff gives 11, SQLITE_CORRUPT.
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_ERROR:  // the file holds a database of another shape
            return Found::Damaged;
        default:  // busy, locked, full, read-only, I/O, permission, out of memory
            return Found::Unusable;
    }
}

/// Runs the full integrity check (quick_check does not compare indexes with rows).
/// Nothing is written before it, so a damaged file is still as it was found.
Found checkIntegrity(sqlite3* db, std::string& err, std::vector<std::string>& report) {
    sqlite3_stmt* st = nullptr;
    // Stops after 100 problems, which bounds the time and the size of `report` on a badly damaged
    // file.
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(100);", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        return classify(sqlite3_extended_errcode(db));
    }
    bool ok = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string line = r ? r : "?";
        // A sound database yields the single row "ok". Other text, or an "ok" after a problem
        // line, goes into the report; `report` must therefore be empty on entry.
        if (line == "ok" && report.empty())
            ok = true;
        else
            report.push_back(std::move(line));
    }
    Found out = Found::Ok;
    // The loop ended on an error instead of the end of the rows, so the error code decides: a lock
    // or I/O error gives Unusable, corruption gives Damaged.
    if (rc != SQLITE_DONE) {
        err = sqlite3_errmsg(db);
        out = classify(sqlite3_extended_errcode(db));
    } else if (!ok || !report.empty()) {
        err = "the integrity check failed";
        out = Found::Damaged;
    }
    sqlite3_finalize(st);
    return out;
}

/// Older stores kept the key in an ordinary table with a separate unique index;
/// their rows move to the keyed table in one transaction (the later row of a key wins).
bool ensureSchema(sqlite3* db, std::string& err) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs';", -1, &st,
                           nullptr) != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(st);
    // Copied into a std::string because the column's text is gone once the statement is finalized.
    std::string sql =
        rc == SQLITE_ROW && sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        err = sqlite3_errmsg(db);
        return false;
    }
    // No row means there is no `prefs` table yet, as in a new file or in memory: create it and
    // finish.
    if (rc == SQLITE_DONE) return exec(db, kSchema, err);
    // sqlite_master keeps the CREATE text, so the clause itself tells the keyed table from the
    // older one. The text survives the rename below, so the move runs once per file.
    if (sql.find("WITHOUT ROWID") != std::string::npos) return true;
    std::string keyed = kSchema;
    // Replaces the first "prefs" in the text, the table name, giving "CREATE TABLE prefs_keyed
    // (...)". Rewording kSchema must keep the table name as its first "prefs".
    keyed.replace(keyed.find("prefs"), 5, "prefs_keyed");
    bool ok = exec(db, "BEGIN IMMEDIATE;", err) && exec(db, keyed.c_str(), err) &&
              exec(db,
                   "INSERT OR REPLACE INTO prefs_keyed (key, int_value, string_value, type)"
                   " SELECT key, int_value, string_value, type FROM prefs NOT INDEXED ORDER BY rowid;",
                   err) &&
              exec(db, "DROP TABLE prefs;", err) && exec(db, "ALTER TABLE prefs_keyed RENAME TO prefs;", err) &&
              exec(db, "COMMIT;", err);
    // Autocommit is off only while a transaction is open. It is on if BEGIN failed or SQLite has
    // already rolled back by itself, and a ROLLBACK would then be an error.
    if (!ok && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return ok;
}

/// Opens `path` (":memory:" for none): checks it, then prepares the schema and statements.
Found openAt(Store& s, const std::string& path, std::string& err, std::vector<std::string>& report) {
    // SQLite reads the file lazily, so a damaged file usually opens without complaint here and is
    // found out by checkIntegrity().
    int rc = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open normally still hands back a connection, which carries the message and has
        // to be closed; it is null when there was no memory for it.
        err = s.db ? sqlite3_errmsg(s.db) : "out of memory";
        closeDb(s);
        return classify(rc);
    }
    sqlite3_extended_result_codes(s.db, 1);
    // Waits up to 2 seconds for another process's lock before giving up with SQLITE_BUSY. Set
    // before the integrity check, since that is the first real read of the file.
    sqlite3_busy_timeout(s.db, 2000);
    Found f = checkIntegrity(s.db, err, report);
    if (f != Found::Ok) {
        // Closing must not fold a write-ahead log into the file being set aside.
        sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        closeDb(s);
        return f;
    }
    // These steps write to the file, so they come after the check. With WAL and NORMAL a commit
    // survives a crash of the program, while a power cut may lose the latest commits but not the
    // file's consistency. An in-memory database keeps its own journal mode without reporting an
    // error.
    bool ok = exec(s.db, "PRAGMA journal_mode=WAL;", err) && exec(s.db, "PRAGMA synchronous=NORMAL;", err) &&
              ensureSchema(s.db, err);
    // Once a step has failed the remaining calls do nothing, so `err` keeps the first message. The
    // PERSISTENT flag tells SQLite that these statements live as long as the connection.
    auto prep = [&](const char* sql, sqlite3_stmt** st) {
        if (!ok) return;
        if (sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) != SQLITE_OK) {
            err = sqlite3_errmsg(s.db);
            ok = false;
        }
    };
    prep("SELECT int_value, string_value, type FROM prefs WHERE key = ?1;", &s.get);
    prep(
        "INSERT INTO prefs (key, int_value, string_value, type) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(key) DO UPDATE SET int_value = excluded.int_value,"
        " string_value = excluded.string_value, type = excluded.type;",
        &s.put);
    prep("DELETE FROM prefs WHERE key = ?1;", &s.del);
    prep("DELETE FROM prefs;", &s.delAll);
    prep("SELECT 1 FROM prefs WHERE key = ?1;", &s.has);
    if (ok) return Found::Ok;
    f = classify(sqlite3_extended_errcode(s.db));
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeDb(s);
    return f;
}

// Clearing `file` is what makes onDisk() answer false. If this fails too, `db` stays null and the
// next call that goes through ensureOpen() tries open() again from the start.
void openInMemory(Store& s) {
    std::string err;
    std::vector<std::string> report;
    s.file.clear();
    if (openAt(s, ":memory:", err, report) != Found::Ok)
        logError("preference store: even the in-memory store failed (", err, "); nothing will be kept");
}

// Opens the default folder on first use, so a caller who wants another folder must call open()
// before reading or writing.
bool ensureOpen() {
    if (!g_store.db) open();
    return g_store.db != nullptr;
}

// The key is parameter 1 in the get, put, del and has statements. The length is passed because a
// string_view need not end in a zero, and SQLITE_TRANSIENT makes SQLite take its own copy.
void bindKey(sqlite3_stmt* st, std::string_view key) {
    sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

// For statements that return no rows. Resetting on failure as well matters: binding to a statement
// that is still mid-run is refused. Clearing the bindings drops the copied key and text.
bool runStmt(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

/// Copies every row that can still be read from the damaged file set aside at
/// `aside` into the fresh store (the table is read row by row, past its index).
int salvage(Store& s, const std::string& aside) {
    sqlite3* src = nullptr;
    int copied = 0;
    // Opened read-only so that the copying does not alter the rows of the file kept for
    // inspection.
    if (sqlite3_open_v2(aside.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // Rows of the older table come in the order they were written, so a key's later row wins.
        if (sqlite3_prepare_v2(src, "SELECT key, int_value, string_value, type FROM prefs NOT INDEXED ORDER BY rowid;",
                               -1, &st, nullptr) != SQLITE_OK)
            sqlite3_prepare_v2(src, "SELECT key, int_value, string_value, type FROM prefs NOT INDEXED;", -1, &st,
                               nullptr);
        std::string err;
        if (st && exec(s.db, "BEGIN IMMEDIATE;", err)) {
            // Ends at the first result that is not a row, be it the end of the table or a damaged
            // page; rows copied up to then are kept.
            while (sqlite3_step(st) == SQLITE_ROW) {
                int type = sqlite3_column_int(st, 3);
                const unsigned char* key = sqlite3_column_text(st, 0);
                // A row with no key or with a type the getters do not know could not be read back,
                // so it is left out.
                if (!key || (type != kTypeInt && type != kTypeString)) continue;
                const unsigned char* str = sqlite3_column_text(st, 2);
                sqlite3_bind_text(s.put, 1, reinterpret_cast<const char*>(key), sqlite3_column_bytes(st, 0),
                                  SQLITE_TRANSIENT);
                // Carried over as 64 bits without a range check; getInt() clamps when the value is
                // read.
                sqlite3_bind_int64(s.put, 2, sqlite3_column_int64(st, 1));
                sqlite3_bind_text(s.put, 3, str ? reinterpret_cast<const char*>(str) : "",
                                  str ? sqlite3_column_bytes(st, 2) : 0, SQLITE_TRANSIENT);
                sqlite3_bind_int(s.put, 4, type);
                // The upsert lets a later row of the same key overwrite an earlier one. A row that
                // fails is skipped and does not stop the rest.
                if (runStmt(s.put)) ++copied;
            }
            // The rows count once they are committed; a failed commit takes them all back, hence
            // the zero.
            if (!exec(s.db, "COMMIT;", err)) {
                sqlite3_exec(s.db, "ROLLBACK;", nullptr, nullptr, nullptr);
                copied = 0;
            }
        }
        if (st) sqlite3_finalize(st);
    }
    if (src) sqlite3_close_v2(src);
    return copied;
}

/// Writes every pending value in one transaction. False leaves them pending.
bool flushNow() {
    Store& s = g_store;
    // Nothing to write counts as success, even with no database open.
    if (s.pending.empty() && !s.pendingClear) return true;
    if (!s.db) return false;
    std::string err;
    // IMMEDIATE takes the write lock up front, so a lock held by another process shows here and
    // not halfway through the values.
    bool ok = exec(s.db, "BEGIN IMMEDIATE;", err);
    // The clear must come first: deleteAll() empties `pending`, so whatever is in the map was
    // written after it. For setInt("a", 1), deleteAll(), setInt("b", 2) in one batch, the table
    // ends with just "b".
    if (ok && s.pendingClear) ok = runStmt(s.delAll);
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
        const Pending& p = it->second;
        sqlite3_stmt* st = p.kind == Pending::Deleted ? s.del : s.put;
        bindKey(st, it->first);
        if (p.kind != Pending::Deleted) {
            // The column the value does not use gets its neutral content: 0 beside a string, an
            // empty text beside an int. A tombstone binds its key alone.
            sqlite3_bind_int64(st, 2, p.kind == Pending::Int ? p.i : 0);
            sqlite3_bind_text(st, 3, p.s.data(), int(p.s.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 4, p.kind == Pending::Int ? kTypeInt : kTypeString);
        }
        ok = runStmt(st);
    }
    if (ok) ok = exec(s.db, "COMMIT;", err);
    if (!ok) {
        // runStmt() gives no message, so for a failed row it is fetched from the connection,
        // before the ROLLBACK replaces it.
        if (err.empty()) err = sqlite3_errmsg(s.db);
        if (!sqlite3_get_autocommit(s.db)) sqlite3_exec(s.db, "ROLLBACK;", nullptr, nullptr, nullptr);
        if (!s.failing) {
            std::string keys;
            // Builds a quoted list: keys a and b become "a", "b". The map is empty when just a
            // clear is waiting, which is logged as (all keys).
            for (auto& [k, _] : s.pending) keys += (keys.empty() ? "\"" : ", \"") + k + "\"";
            logError("preference store: writing ", keys.empty() ? std::string("(all keys)") : keys, " failed (", err,
                     "); kept in memory and retried with every later write");
        }
        s.failing = true;
        return false;
    }
    // After a streak of failures, tells the log that the kept values have landed; must run before
    // `unsaved` is reset.
    if (s.failing) logInfo("preference store: ", s.unsaved, " pending write(s) saved");
    s.failing = false;
    s.pending.clear();
    s.pendingClear = false;
    s.unsaved = 0;
    return true;
}

// Common path of the setters and deleteKey(). A new value replaces the pending one of the same
// key, whatever its kind. Inside a batch it stays in the map until the outermost batch ends.
void stage(std::string_view key, Pending p) {
    if (!ensureOpen()) return;
    g_store.pending.insert_or_assign(std::string(key), std::move(p));
    ++g_store.unsaved;
    if (g_store.depth == 0) flushNow();
}

/// The value the game last wrote under `key` when it is not on disk yet.
const Pending* pendingFor(std::string_view key) {
    // The pointer refers into the map, so use it before the next write or flush.
    auto it = g_store.pending.find(key);
    return it == g_store.pending.end() ? nullptr : &it->second;
}

/// True when the key's stored row is found; the statement is left on that row (reset it after).
bool readRow(std::string_view key) {
    // Pair with doneRow() whether or not a row was found: a statement left unreset refuses the
    // next bind and holds its read transaction open.
    bindKey(g_store.get, key);
    return sqlite3_step(g_store.get) == SQLITE_ROW;
}

void doneRow() {
    sqlite3_reset(g_store.get);
    sqlite3_clear_bindings(g_store.get);
}

}  // namespace

std::string resolveFolder(const std::string& folder) {
    if (!folder.empty()) return folder;
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "ridgeline").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local" / "share" / "ridgeline").string();
    return {};
}

bool open(const std::string& folderIn) {
    // Gives the pending writes of a store already open a last try at their own database before
    // switching.
    close();
    std::string folder = resolveFolder(folderIn);
    if (folder.empty()) {
        logError("preference store: neither XDG_DATA_HOME nor HOME is set; keeping preferences in memory for this run");
        openInMemory(g_store);
        return false;
    }
    std::error_code ec;
    // An existing folder is no error here, so the is_directory test is left to catch a plain file
    // of that name.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        logError("preference store: cannot make folder \"", folder, "\" (", ec ? ec.message() : "not a folder",
                 "); keeping preferences in memory for this run");
        g_store.folder.clear();
        openInMemory(g_store);
        return false;
    }
    g_store.folder = folder;
    std::string file = (fs::path(folder) / "prefs.sqlite").string();
    std::string err;
    std::vector<std::string> report;
    Found found = openAt(g_store, file, err, report);
    if (found == Found::Ok) {
        g_store.file = file;
        return true;
    }
    if (found == Found::Unusable) {
        logError("preference store: cannot use \"", file, "\" (", err,
                 "); left it as it is and keeping preferences in memory for this launch");
        openInMemory(g_store);
        return false;
    }

    // Damaged: keep the file, exactly as found, for inspection and start a fresh store beside it.
    std::string stamp = std::to_string(std::time(nullptr));
    std::string aside = file + ".corrupt-" + stamp;
    // Several damaged files within one second would share a stamp; the suffix -1, -2 and so on
    // keeps their names apart.
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n)
        aside = file + ".corrupt-" + stamp + "-" + std::to_string(n);
    std::string moveErr;
    fs::rename(file, aside, ec);
    if (ec) moveErr = ec.message();
    std::vector<std::string> moved;
    // SQLite finds a log by appending -wal to the database's name, so the companions take the new
    // base name and still belong to the file set aside.
    for (const char* suffix : {"-wal", "-shm"}) {
        if (!moveErr.empty() || !fs::exists(file + suffix, ec)) continue;
        fs::rename(file + suffix, aside + suffix, ec);
        if (ec) {
            // A log left behind would be read into the fresh store: put everything back.
            moveErr = ec.message();
            // Undoing the moves uses its own error code, and `moveErr` has already been filled, so
            // the log reports the move that failed.
            std::error_code back;
            for (const std::string& m : moved) fs::rename(aside + m, file + m, back);
            fs::rename(aside, file, back);
        } else {
            moved.push_back(suffix);
        }
    }
    if (!moveErr.empty()) {
        logError("preference store: \"", file, "\" is damaged (", err, ") but could not be moved aside (", moveErr,
                 "); left it as it is and keeping preferences in memory for this launch");
    } else {
        logError("preference store: \"", file, "\" is damaged (", err, "); moved it to \"", aside,
                 "\" and started a fresh store");
    }
    // Prints the first 20 lines and sums up the rest: a report of 100 lines ends with "80 more
    // problem(s)".
    for (std::size_t i = 0; i < report.size() && i < std::size_t(kReportLines); ++i)
        logError("preference store: integrity: ", report[i]);
    if (report.size() > std::size_t(kReportLines))
        logError("preference store: integrity: ", report.size() - std::size_t(kReportLines), " more problem(s)");
    if (!moveErr.empty()) {
        openInMemory(g_store);
        return false;
    }
    // Required before the second open: checkIntegrity() takes leftover lines as problems and would
    // call the fresh file damaged.
    report.clear();
    if (openAt(g_store, file, err, report) == Found::Ok) {
        g_store.file = file;
        // Needs the fresh store open, since it writes through its `put` statement. Recovering
        // nothing is not a failure; the store then simply starts empty.
        if (int n = salvage(g_store, aside); n > 0)
            logWarning("preference store: recovered ", n, " key(s) from the damaged file");
        return true;
    }
    logError("preference store: cannot start a fresh store at \"", file, "\" (", err,
             "); keeping preferences in memory for this launch");
    openInMemory(g_store);
    return false;
}

void close() {
    Store& s = g_store;
    // The values live nowhere else, so this is their last chance; after a failure they are counted
    // in the log and dropped below.
    if (s.db && !flushNow())
        logError("preference store: closing with ", s.unsaved, " unsaved write(s) to ",
                 s.pending.size() + (s.pendingClear ? 1 : 0), " key(s); they are lost");
    s.pending.clear();
    s.pendingClear = false;
    s.unsaved = 0;
    s.failing = false;
    s.depth = 0;
    closeDb(s);
    s.file.clear();
}

const std::string& folder() { return g_store.folder; }

// `file` is filled in after the disk store has opened successfully, so a non-empty name stands for
// a working file.
bool onDisk() { return g_store.db && !g_store.file.empty(); }

std::int32_t getInt(std::string_view key, std::int32_t def) {
    if (!ensureOpen()) return def;
    // A pending entry settles the answer even if it is a string or a tombstone; the row on disk is
    // older and must not show through.
    if (const Pending* p = pendingFor(key)) return p->kind == Pending::Int ? p->i : def;
    // The rows on disk are waiting to be deleted, so they already read as missing.
    if (g_store.pendingClear) return def;
    std::int32_t out = def;
    // A string stored under the key reads as the default, as a missing int would.
    if (readRow(key) && sqlite3_column_int(g_store.get, 2) == kTypeInt) {
        std::int64_t v = sqlite3_column_int64(g_store.get, 0);
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        // The column holds 64 bits. A stored 3000000000 reads as 2147483647, where a plain cast
        // would wrap to a negative number. The row itself is not changed.
        if (v < lo || v > hi) {
            std::int64_t c = v < lo ? lo : hi;
            logError("preference store: \"", key, "\" holds ", v, ", outside the 32-bit range; read as ", c);
            v = c;
        }
        out = std::int32_t(v);
    }
    doneRow();
    return out;
}

void setInt(std::string_view key, std::int32_t value) { stage(key, Pending{Pending::Int, value, {}}); }

std::string getString(std::string_view key, std::string_view def) {
    if (!ensureOpen()) return std::string(def);
    if (const Pending* p = pendingFor(key)) return p->kind == Pending::String ? p->s : std::string(def);
    if (g_store.pendingClear) return std::string(def);
    std::string out(def);
    if (readRow(key) && sqlite3_column_int(g_store.get, 2) == kTypeString) {
        // The text belongs to the statement and is gone after doneRow(), so it is copied into
        // `out` first. Using the byte count keeps zero bytes inside a string.
        const unsigned char* t = sqlite3_column_text(g_store.get, 1);
        int n = sqlite3_column_bytes(g_store.get, 1);
        out.assign(t ? reinterpret_cast<const char*>(t) : "", std::size_t(n));
    }
    doneRow();
    return out;
}

void setString(std::string_view key, std::string_view value) {
    stage(key, Pending{Pending::String, 0, std::string(value)});
}

bool hasKey(std::string_view key) {
    if (!ensureOpen()) return false;
    // The kind of value does not matter here, so a key can exist and still give getInt() its
    // default because it holds a string.
    if (const Pending* p = pendingFor(key)) return p->kind != Pending::Deleted;
    if (g_store.pendingClear) return false;
    sqlite3_stmt* st = g_store.has;
    bindKey(st, key);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return found;
}

void deleteKey(std::string_view key) { stage(key, Pending{Pending::Deleted, 0, {}}); }

void deleteAll() {
    if (!ensureOpen()) return;
    // Earlier pending values would be wiped by the clear anyway. `unsaved` goes on counting them:
    // after three failed writes to three keys and this call failing too, it is 4 while
    // unsavedKeys() is 1.
    g_store.pending.clear();
    g_store.pendingClear = true;
    ++g_store.unsaved;
    if (g_store.depth == 0) flushNow();
}

bool batch(const std::function<void()>& writes) {
    if (!ensureOpen()) {
        // With no store at all the callback still runs, so the caller's own logic goes ahead.
        writes();
        return false;
    }
    // A guard object, so the depth also drops back when `writes` throws. What was staged by then
    // stays pending and goes out with the next flush.
    struct Depth {
        Depth() { ++g_store.depth; }
        ~Depth() { --g_store.depth; }
    };
    {
        Depth d;
        writes();
    }
    // The guard's scope has ended, so depth is 0 for the outermost batch, which flushes. An inner
    // batch returns true without writing: it has joined the outer one, whose result tells whether
    // the values were stored.
    return g_store.depth > 0 || flushNow();
}

// Does not look at the depth, so a call inside batch() commits what has been staged so far as a
// transaction of its own.
bool flush() { return flushNow(); }

long unsavedWrites() { return g_store.unsaved; }

// A waiting clear counts as one, since the keys it will remove are not known here.
int unsavedKeys() { return int(g_store.pending.size()) + (g_store.pendingClear ? 1 : 0); }

}  // namespace rl::prefs
