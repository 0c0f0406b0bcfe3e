// What opening the preference store costs, and the share of it the full integrity
// check takes (beside the quick check it replaced), on a store holding the game's
// keys and the service layer's, as a player's store does after many launches.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;
using namespace rl;

namespace {

const fs::path& storeDir() {
    static const fs::path dir = [] {
        setLogQuiet(true);
        fs::path d = fs::temp_directory_path() / ("rl_bench_store_" + std::to_string(::getpid()));
        fs::create_directories(d);
        prefs::open(d.string());
        prefs::setString("Gunsunlocked", "1" + std::string(32, '0'));
        for (const char* k : {"Totalcash", "Totalmissionsunlocked", "Sensitivityvalue", "SessionCount", "IsRated",
                              "IsGotWelcomeGift", "IsFBShared", "Dailyrewardpopup", "LastShownMGIndex"})
            prefs::setInt(k, 7);
        for (int i = 0; i < 40; ++i) prefs::setInt("event_marker_" + std::to_string(i), 1);
        prefs::close();
        return d;
    }();
    return dir;
}

void BM_StoreOpenAndClose(benchmark::State& state) {
    const std::string dir = storeDir().string();
    for (auto _ : state) {
        prefs::open(dir);
        benchmark::DoNotOptimize(prefs::getInt("Totalcash"));
        prefs::close();
    }
}
BENCHMARK(BM_StoreOpenAndClose)->Unit(benchmark::kMicrosecond);

void pragma(benchmark::State& state, const char* sql) {
    const std::string file = (storeDir() / "prefs.sqlite").string();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}
void BM_IntegrityCheck(benchmark::State& state) { pragma(state, "PRAGMA integrity_check(100);"); }
void BM_QuickCheck(benchmark::State& state) { pragma(state, "PRAGMA quick_check;"); }
BENCHMARK(BM_IntegrityCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
