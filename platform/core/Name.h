#pragma once
// Interned names: each distinct string gets a small dense id once; dispatch by
// name compares ids.
#include <cstdint>
#include <string>
#include <string_view>

namespace rl {

using NameId = std::uint32_t;
constexpr NameId kNoName = 0;  ///< the id of the empty string

/// Returns the id of `s`, interning it on first use.
NameId intern(std::string_view s);
/// Returns the id of `s` if it was interned, else kNoName (does not intern).
NameId findName(std::string_view s);
const std::string& nameOf(NameId id);
/// One more than the largest id handed out so far.
NameId nameCount();

}  // namespace rl
