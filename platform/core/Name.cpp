/*
 * Interns strings in one process-wide table, giving out ids in order of arrival, with the empty
 * string in place from the start as id 0.
 */
#include "platform/core/Name.h"

#include <deque>
#include <unordered_map>

namespace rl {
namespace {
struct Table {
    // The map's keys are views into these strings, so the strings must not move; a deque that
    // grows at its end leaves existing elements in place.
    std::deque<std::string> names{std::string()};
    std::unordered_map<std::string_view, NameId> ids{{std::string_view(names.front()), 0}};
};
Table& table() {
    static Table t;
    return t;
}
}  // namespace

NameId intern(std::string_view s) {
    Table& t = table();
    auto it = t.ids.find(s);
    if (it != t.ids.end()) return it->second;
    t.names.emplace_back(s);
    NameId id = NameId(t.names.size() - 1);
    t.ids.emplace(std::string_view(t.names.back()), id);
    return id;
}

NameId findName(std::string_view s) {
    Table& t = table();
    auto it = t.ids.find(s);
    return it == t.ids.end() ? kNoName : it->second;
}

const std::string& nameOf(NameId id) {
    Table& t = table();
    return id < t.names.size() ? t.names[id] : t.names[0];
}

NameId nameCount() { return NameId(table().names.size()); }

}  // namespace rl
