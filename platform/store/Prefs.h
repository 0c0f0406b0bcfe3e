#pragma once
// The preference store: 32-bit integers and strings under string keys, kept in
// one SQLite database in the user's data folder ($XDG_DATA_HOME/ridgeline/, else
// ~/.local/share/ridgeline/). Every write is its own committed transaction, so a
// crash loses nothing that was written. A missing key reads as 0 or "".
#include <cstdint>
#include <string>
#include <string_view>

namespace rl {

namespace prefs {
/// Opens (creating if needed) the store in `folder` (empty = the user's data folder).
/// A corrupt or unreadable database is moved aside with an error line and a fresh
/// one is started. Returns false only when no store could be opened at all; the
/// store then lives in memory for this run.
bool open(const std::string& folder = {});
void close();
/// Folder the store lives in (also where the log file goes).
const std::string& folder();

std::int32_t getInt(std::string_view key, std::int32_t def = 0);
void setInt(std::string_view key, std::int32_t value);
std::string getString(std::string_view key, std::string_view def = {});
void setString(std::string_view key, std::string_view value);
bool hasKey(std::string_view key);
void deleteKey(std::string_view key);
void deleteAll();
}  // namespace prefs

}  // namespace rl
