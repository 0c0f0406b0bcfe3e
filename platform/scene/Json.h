#pragma once
// JSON text to rl::Value, for scene files, prefabs and content tables.
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace rl::json {

/// Parses JSON text. On a syntax error returns false and sets `err` to a message
/// with the line and column ("line 3, column 7: ...").
bool parse(std::string_view text, Value& out, std::string& err);
/// Reads and parses a file; `err` names the problem (missing file, syntax).
bool readFile(const std::string& path, Value& out, std::string& err);
/// Reads a content file by content-relative path (through the asset roots).
bool readContent(std::string_view contentPath, Value& out, std::string& err);

}  // namespace rl::json
