#include "platform/store/Prefs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace rl::prefs {
namespace {

// Value types stored in the `type` column.
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

struct Store {
    sqlite3* db = nullptr;
    std::string folder;
    std::string file;  // empty while in memory
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* has = nullptr;
};
Store g_store;

void finalizeAll(Store& s) {
    for (sqlite3_stmt** st : {&s.get, &s.put, &s.del, &s.delAll, &s.has}) {
        if (*st) sqlite3_finalize(*st);
        *st = nullptr;
    }
}

void closeDb(Store& s) {
    finalizeAll(s);
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

std::string defaultFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "ridgeline").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local" / "share" / "ridgeline").string();
    return {};
}

bool exec(sqlite3* db, const char* sql, std::string& err) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        err = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

/// Opens `path` (":memory:" for none) and prepares the schema and statements.
/// Touches the schema so a file that is not a database fails here, not later.
bool openAt(Store& s, const std::string& path, std::string& err) {
    if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        err = s.db ? sqlite3_errmsg(s.db) : "out of memory";
        closeDb(s);
        return false;
    }
    sqlite3_busy_timeout(s.db, 2000);
    bool ok = exec(s.db, "PRAGMA journal_mode=WAL;", err) && exec(s.db, "PRAGMA synchronous=NORMAL;", err) &&
              exec(s.db,
                   "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, int_value INTEGER NOT NULL DEFAULT 0,"
                   " string_value TEXT NOT NULL DEFAULT '', type INTEGER NOT NULL);",
                   err) &&
              exec(s.db, "SELECT count(*) FROM prefs;", err);
    // A damaged page may only show when the table is read through; quick_check walks it.
    if (ok) {
        sqlite3_stmt* qc = nullptr;
        if (sqlite3_prepare_v2(s.db, "PRAGMA quick_check;", -1, &qc, nullptr) == SQLITE_OK) {
            int rc = sqlite3_step(qc);
            if (rc == SQLITE_ROW) {
                const char* r = reinterpret_cast<const char*>(sqlite3_column_text(qc, 0));
                if (!r || std::string(r) != "ok") {
                    err = std::string("integrity check failed: ") + (r ? r : "?");
                    ok = false;
                }
            } else if (rc != SQLITE_DONE) {
                err = sqlite3_errmsg(s.db);
                ok = false;
            }
            sqlite3_finalize(qc);
        } else {
            err = sqlite3_errmsg(s.db);
            ok = false;
        }
    }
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
    if (!ok) closeDb(s);
    return ok;
}

void openInMemory(Store& s) {
    std::string err;
    s.file.clear();
    if (!openAt(s, ":memory:", err))
        logError("preference store: even the in-memory store failed (", err, "); nothing will be kept");
}

bool ensureOpen() {
    if (!g_store.db) open();
    return g_store.db != nullptr;
}

void bindKey(sqlite3_stmt* st, std::string_view key) {
    sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

// A single statement outside BEGIN is its own committed transaction.
void runWrite(sqlite3_stmt* st, std::string_view key) {
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) logError("preference store: writing \"", key, "\" failed: ", sqlite3_errmsg(g_store.db));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

}  // namespace

bool open(const std::string& folderIn) {
    close();
    std::string folder = folderIn.empty() ? defaultFolder() : folderIn;
    if (folder.empty()) {
        logError("preference store: neither XDG_DATA_HOME nor HOME is set; keeping preferences in memory for this run");
        openInMemory(g_store);
        return false;
    }
    std::error_code ec;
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
    if (openAt(g_store, file, err)) {
        g_store.file = file;
        return true;
    }
    // Keep the damaged file for inspection and start a fresh store beside it.
    std::string aside = file + ".corrupt-" + std::to_string(std::time(nullptr));
    for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n)
        aside = file + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    fs::rename(file, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ec2;
        if (fs::exists(file + suffix, ec2)) fs::rename(file + suffix, aside + suffix, ec2);
    }
    logError("preference store: \"", file, "\" is unreadable (", err, "); moved it to \"", aside,
             "\" and started a fresh store");
    if (openAt(g_store, file, err)) {
        g_store.file = file;
        return true;
    }
    logError("preference store: cannot start a fresh store at \"", file, "\" (", err,
             "); keeping preferences in memory for this run");
    g_store.folder.clear();
    openInMemory(g_store);
    return false;
}

void close() {
    closeDb(g_store);
    g_store.file.clear();
}

const std::string& folder() { return g_store.folder; }

std::int32_t getInt(std::string_view key, std::int32_t def) {
    if (!ensureOpen()) return def;
    sqlite3_stmt* st = g_store.get;
    bindKey(st, key);
    std::int32_t out = def;
    if (sqlite3_step(st) == SQLITE_ROW) {
        // A string stored under the key reads as the default, as a missing int would.
        if (sqlite3_column_int(st, 2) == kTypeInt) out = std::int32_t(sqlite3_column_int64(st, 0));
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
}

void setInt(std::string_view key, std::int32_t value) {
    if (!ensureOpen()) return;
    sqlite3_stmt* st = g_store.put;
    bindKey(st, key);
    sqlite3_bind_int64(st, 2, value);
    sqlite3_bind_text(st, 3, "", 0, SQLITE_STATIC);
    sqlite3_bind_int(st, 4, kTypeInt);
    runWrite(st, key);
}

std::string getString(std::string_view key, std::string_view def) {
    if (!ensureOpen()) return std::string(def);
    sqlite3_stmt* st = g_store.get;
    bindKey(st, key);
    std::string out(def);
    if (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_int(st, 2) == kTypeString) {
            const unsigned char* t = sqlite3_column_text(st, 1);
            int n = sqlite3_column_bytes(st, 1);
            out.assign(t ? reinterpret_cast<const char*>(t) : "", std::size_t(n));
        }
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
}

void setString(std::string_view key, std::string_view value) {
    if (!ensureOpen()) return;
    sqlite3_stmt* st = g_store.put;
    bindKey(st, key);
    sqlite3_bind_int64(st, 2, 0);
    sqlite3_bind_text(st, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, kTypeString);
    runWrite(st, key);
}

bool hasKey(std::string_view key) {
    if (!ensureOpen()) return false;
    sqlite3_stmt* st = g_store.has;
    bindKey(st, key);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return found;
}

void deleteKey(std::string_view key) {
    if (!ensureOpen()) return;
    bindKey(g_store.del, key);
    runWrite(g_store.del, key);
}

void deleteAll() {
    if (!ensureOpen()) return;
    runWrite(g_store.delAll, "(all keys)");
}

}  // namespace rl::prefs
