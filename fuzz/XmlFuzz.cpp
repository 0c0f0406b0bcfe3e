// The XML reader (remote configuration documents): parsed and walked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/Xml.h"

namespace {
void walk(const rl::XmlNode& n, int depth) {
    // Bounds the recursion on deeply nested input; the root is depth 0, so nodes down to depth 64
    // are visited.
    if (depth > 64) return;
    (void)n.name();
    (void)n.text();
    for (const std::string& a : n.attributeNames()) (void)n.attribute(a);
    for (const rl::XmlNode& c : n.children()) walk(c, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rl::XmlDocument doc = rl::XmlDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // Only a document that parsed is walked.
    if (doc.ok()) walk(doc.root(), 0);
    return 0;
}
