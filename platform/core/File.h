#pragma once
// Reading whole files with a size cap, for every reader of outside files (scenes,
// tables, scripts): a device such as /dev/zero or a huge file is refused with one
// line instead of filling memory, and a folder is refused instead of reading as empty.
#include <cstddef>
#include <string>

namespace rl {

/// Reads `path` into `out`. False with `err` set ("cannot open ...", "... is a folder",
/// "... is larger than N bytes") when it cannot or when it holds more than `maxBytes`.
bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& err);

}  // namespace rl
