#pragma once
// JSON text to rl::Value, for scene files, prefabs and content tables.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace rl::json {

/// Documents nested deeper than this (arrays and objects together) are refused:
/// no scene or table comes near it, and every reader of a Value may recurse this far.
constexpr int kMaxDepth = 256;
/// Files larger than this are refused (the largest generated scene is a few MB).
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

/// Parses JSON text. On a syntax error returns false and sets `err` to a message
/// with the line and column ("line 3, column 7: ...").
bool parse(std::string_view text, Value& out, std::string& err);
/// Reads and parses a file; `err` names the problem (missing file, too large, syntax, too deep).
bool readFile(const std::string& path, Value& out, std::string& err);
/// Reads a content file by content-relative path (through the asset roots).
bool readContent(std::string_view contentPath, Value& out, std::string& err);

}  // namespace rl::json
