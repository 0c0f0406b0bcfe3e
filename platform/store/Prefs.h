#pragma once
// The preference store: 32-bit integers and strings under string keys, kept in
// one SQLite database in the user's data folder ($XDG_DATA_HOME/ridgeline/, else
// ~/.local/share/ridgeline/). A missing key reads as 0 or "".
//
// Writes: every write, or every batch of writes (see batch()), is one committed
// transaction, so a crash keeps either all of it or none of it. A write that
// cannot reach the disk (disk full, I/O error) stays pending in memory: reads see
// it, and every later write retries all pending values in one transaction along
// with its own, so progress made while the disk was full lands once space is back.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rl {

namespace prefs {
/// The folder the store (and the log) use for `folder`: itself, or the user's data
/// folder when empty. Empty when no folder can be named (no XDG_DATA_HOME nor HOME).
std::string resolveFolder(const std::string& folder);

/// Opens (creating if needed) the store in `folder` (empty = the user's data folder).
/// Only a file that really is damaged (SQLite reports it corrupt or not a database,
/// or the integrity check fails) is moved aside, byte for byte as found, with what
/// could still be read copied into the fresh store. A file that cannot be used for
/// another reason (locked by another process, disk full, read-only, I/O error) is
/// left where it is: the store then lives in memory for this run and the next
/// launch reads the file again. Returns false whenever the store is in memory.
bool open(const std::string& folder = {});
/// Retries pending writes once more, then closes.
void close();
/// Folder the store lives in (also where the log file goes); empty when none.
const std::string& folder();
/// True while the store runs on a file (false: in memory for this run).
bool onDisk();

std::int32_t getInt(std::string_view key, std::int32_t def = 0);
void setInt(std::string_view key, std::int32_t value);
std::string getString(std::string_view key, std::string_view def = {});
void setString(std::string_view key, std::string_view value);
bool hasKey(std::string_view key);
void deleteKey(std::string_view key);
void deleteAll();

/// Runs `writes` and stores everything it wrote in one transaction: after a crash
/// the store holds all of it or none of it. Reads inside see the batch's own
/// writes. Batches nest (an inner batch joins the outer one). True when the batch
/// reached the disk (false: it stays pending and is retried by later writes).
bool batch(const std::function<void()>& writes);

/// Tries to write the pending values now; true when nothing is left pending.
bool flush();
/// Write calls whose values have not reached the disk yet (0 when all are stored).
long unsavedWrites();
/// Number of keys those values belong to.
int unsavedKeys();
}  // namespace prefs

}  // namespace rl
