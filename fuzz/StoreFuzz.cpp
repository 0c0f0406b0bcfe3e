// The preference store opening whatever it finds: the input is a database file and
// a write-ahead log ([4-byte little-endian length of the database][database][log]).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Kept for the whole run (never destroyed), and removed when the fuzzer exits.
    static const fs::path& dir = *[] {
        rl::setLogQuiet(true);
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps fuzzers running side by side out of each other's files.
        static fs::path* d = new fs::path(base / ("rl_fuzz_store_" + std::to_string(::getpid())));
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*d, ec);
        });
        return d;
    }();
    std::error_code ec;
    // Each input starts from an empty directory, so no result depends on the one before.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    std::size_t dbLen = 0;
    // Masking the top bit keeps the length within 31 bits. Bytes 16, 1, 0, 0 give 16 + 256 = 272.
    // Shorter inputs leave both parts empty.
    if (size >= 4)
        dbLen = std::size_t(data[0]) | std::size_t(data[1]) << 8 | std::size_t(data[2]) << 16 |
                std::size_t(data[3] & 0x7f) << 24;
    const char* rest = reinterpret_cast<const char*>(data) + (size >= 4 ? 4 : size);
    std::size_t restLen = size >= 4 ? size - 4 : 0;
    // A length past the end is cut: 100 with 20 bytes left makes all 20 the database and writes no
    // log.
    if (dbLen > restLen) dbLen = restLen;
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the store opens.
    std::ofstream(dir / "prefs.sqlite", std::ios::binary).write(rest, std::streamsize(dbLen));
    if (restLen > dbLen)
        std::ofstream(dir / "prefs.sqlite-wal", std::ios::binary).write(rest + dbLen, std::streamsize(restLen - dbLen));

    rl::prefs::open(dir.string());
    const int cash = rl::prefs::getInt("Totalcash");
    const std::string guns = rl::prefs::getString("Gunsunlocked");
    rl::prefs::batch([&] {
        rl::prefs::setInt("Totalcash", cash / 2 + 1);
        rl::prefs::setString("Gunsunlocked", guns.substr(0, 40) + "1");
    });
    (void)rl::prefs::hasKey("Upgradesextended");
    // Closed before the next input deletes the files under it.
    rl::prefs::close();
    return 0;
}
