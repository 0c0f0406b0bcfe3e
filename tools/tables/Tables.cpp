/*
 * Loads the game's design tables from JSON, checks them, and turns each problem into one line of
 * text. A list of named field readers per row type drives the work: one generic row loop looks up
 * each field in the JSON object and lets its reader check the value and store it through a member
 * pointer. Rejected fields keep their defaults, and several later checks read an empty text or
 * list as already reported. Reading goes on after an error, so one run gathers problems from all
 * five files. Order matters in the loader: themes and kinds are filled before the missions that
 * name them, and gun models before guns.
 */
#include "tables/Tables.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace tables {

namespace {

using json = nlohmann::json;

/// One named field of a row: how to read and check it into the row struct.
template <class Row>
struct Field {
    // Only the pointer is kept, so the text must outlive the field list; the lists below pass
    // string literals. The same name finds the field in a row, marks a key as known and appears in
    // the error line.
    const char* name;
    /// Reads `v` into `row`; false with the reason in `why` when the value is wrong.
    std::function<bool(const json& v, Row& row, std::string& why)> read;
};

// Gives a value as JSON text for an error line, cut so that a large list or object cannot flood
// it. A dump of 50 bytes becomes its first 37 plus three dots, 40 in all.
std::string shown(const json& v) {
    std::string s = v.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// A stream is used because it drops trailing zeros: bounds of 0.05 and 10 print as "0.05..10",
// where std::to_string would give "0.050000..10.000000".
std::string range(double lo, double hi) {
    std::ostringstream o;
    o << lo << ".." << hi;
    return o.str();
}

/// A whole number in lo..hi.
template <class Row, class T>
Field<Row> whole(const char* name, T Row::*member, long long lo, long long hi) {
    // The lambda captures the member pointer and the bounds by value, because it stays in a static
    // field list long after this call has returned. T is deduced from the member, so the same
    // helper fills int and unsigned fields.
    return {name, [=](const json& v, Row& row, std::string& why) {
                // The test goes by how the number is written: 3 passes, while 3.0 is parsed as
                // floating point and is refused.
                if (!v.is_number_integer()) {
                    why = "expected a whole number, got " + shown(v);
                    return false;
                }
                // The bounds are tested in the wide type before any narrowing. For an unsigned
                // seed, -1 is caught here by the lower bound 0; converted first, it would have
                // become 4294967295 and passed.
                const long long i = v.get<long long>();
                if (i < lo || i > hi) {
                    why = std::to_string(i) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
                    return false;
                }
                // The bounds in the field lists lie within the range of the member's type, so the
                // cast keeps the value unchanged.
                row.*member = T(i);
                return true;
            }};
}

/// A number in lo..hi.
template <class Row>
Field<Row> number(const char* name, float Row::*member, double lo, double hi) {
    // Integers count as numbers here too, so a fogStart may be written as 40 or 40.5.
    return {name, [=](const json& v, Row& row, std::string& why) {
                if (!v.is_number()) {
                    why = "expected a number, got " + shown(v);
                    return false;
                }
                // The check is made in double, before rounding to float, so that 0.05 in the file
                // compares equal to a bound of 0.05.
                const double d = v.get<double>();
                // A NaN would slip past both comparisons, since each is false for it, hence the
                // separate finite test. Both bounds are themselves allowed values.
                if (!std::isfinite(d) || d < lo || d > hi) {
                    why = shown(v) + " is outside " + range(lo, hi);
                    return false;
                }
                row.*member = float(d);
                return true;
            }};
}

/// A string that is not empty.
template <class Row>
Field<Row> text(const char* name, std::string Row::*member) {
    // Refusing empty text gives the empty string a fixed meaning in a finished row: the field was
    // missing or wrong and has been reported. The name checks in uniqueNames and load skip empty
    // strings on that ground.
    return {name, [=](const json& v, Row& row, std::string& why) {
                if (!v.is_string() || v.get<std::string>().empty()) {
                    why = "expected a text that is not empty, got " + shown(v);
                    return false;
                }
                row.*member = v.get<std::string>();
                return true;
            }};
}

/// One of a few words.
template <class Row>
Field<Row> choice(const char* name, std::string Row::*member, std::vector<std::string> words) {
    // The word list is copied into the lambda, so the caller's list may be a temporary. The match
    // is exact, including case: "Day" is refused where "day" is listed.
    return {name, [=](const json& v, Row& row, std::string& why) {
                if (v.is_string())
                    for (const std::string& w : words)
                        if (v.get<std::string>() == w) {
                            row.*member = w;
                            return true;
                        }
                // Reached for a value that is not a string as well as for an unlisted word; the
                // message spells out the whole list so the designer can pick from it.
                why = "expected one of";
                for (const std::string& w : words) why += " \"" + w + "\"";
                why += ", got " + shown(v);
                return false;
            }};
}

bool isColour(const json& v) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    // Seven characters are the hash and six digits, nine add two for alpha. "#1a2B3c" passes,
    // while the short form "#fff" has four and is refused. The length is tested first, so s[0] is
    // not read as a colour mark on an empty string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Starts at 1 to step over the hash. The cast to unsigned char is needed because std::isxdigit
    // is undefined for negative values, which a plain char may hold for bytes outside ASCII.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

/// "#rrggbb" or "#rrggbbaa".
template <class Row>
Field<Row> colour(const char* name, std::string Row::*member) {
    return {name, [=](const json& v, Row& row, std::string& why) {
                if (!isColour(v)) {
                    why = "expected a colour \"#rrggbb\", got " + shown(v);
                    return false;
                }
                row.*member = v.get<std::string>();
                return true;
            }};
}

/// Exactly `count` colours.
template <class Row>
Field<Row> colours(const char* name, std::vector<std::string> Row::*member, std::size_t count) {
    // The count is compared before any element is looked at, so a list that is too short or too
    // long gets one message about its length and none about its colours.
    return {name, [=](const json& v, Row& row, std::string& why) {
                if (!v.is_array() || v.size() != count) {
                    why = "expected a list of " + std::to_string(count) + " colours, got " + shown(v);
                    return false;
                }
                // Gathered in a local list and moved into the row only at the end, so the member
                // holds either the full list or nothing, even when a later colour is bad.
                std::vector<std::string> out;
                for (const json& c : v) {
                    if (!isColour(c)) {
                        why = "expected colours \"#rrggbb\", got " + shown(c);
                        return false;
                    }
                    out.push_back(c.get<std::string>());
                }
                row.*member = std::move(out);
                return true;
            }};
}

/// Exactly `count` whole numbers, each in lo..hi.
template <class Row>
Field<Row> wholes(const char* name, std::vector<int> Row::*member, std::size_t count, int lo, int hi) {
    // Has the same all-or-nothing result as colours(): a rejected list leaves the member empty,
    // and load relies on that when it adds up soldierMix.
    return {name, [=](const json& v, Row& row, std::string& why) {
                if (!v.is_array() || v.size() != count) {
                    why = "expected a list of " + std::to_string(count) + " whole numbers, got " + shown(v);
                    return false;
                }
                std::vector<int> out;
                for (const json& n : v) {
                    // The type test must come first, because get<long long>() throws on a value
                    // such as a string. Comparing as long long also keeps the later get<int>()
                    // from cutting off a large number.
                    if (!n.is_number_integer() || n.get<long long>() < lo || n.get<long long>() > hi) {
                        why = "expected whole numbers in " + std::to_string(lo) + ".." + std::to_string(hi) + ", got " +
                              shown(n);
                        return false;
                    }
                    out.push_back(n.get<int>());
                }
                row.*member = std::move(out);
                return true;
            }};
}

// The list is built once, on the first call, and handed out by reference. Its order is the order
// in which a row's missing and wrong fields are reported.
const std::vector<Field<Theme>>& themeFields() {
    static const std::vector<Field<Theme>> f = {
        text("name", &Theme::name),
        colour("groundLow", &Theme::groundLow),
        colour("groundHigh", &Theme::groundHigh),
        colour("rock", &Theme::rock),
        colour("fog", &Theme::fog),
        number("fogStart", &Theme::fogStart, 0, 5000),
        number("fogEnd", &Theme::fogEnd, 1, 5000),
        colour("skyTop", &Theme::skyTop),
        colour("skyHorizon", &Theme::skyHorizon),
        colour("skyGround", &Theme::skyGround),
        colour("ambient", &Theme::ambient),
        colour("sun", &Theme::sun),
        colours("walls", &Theme::walls, 3),
        colour("roof", &Theme::roof),
        colour("trunk", &Theme::trunk),
        colour("leaves", &Theme::leaves),
        whole("trees", &Theme::trees, 0, 200),
    };
    return f;
}

// The word list for generator is the full set the reader accepts, so a new generator needs its
// word added here. Here trees takes fractions because it is a multiplier, unlike the whole tree
// count of a theme.
const std::vector<Field<Kind>>& kindFields() {
    static const std::vector<Field<Kind>> f = {
        text("name", &Kind::name),
        choice("generator", &Kind::generator,
               {"village", "port", "desertbase", "forestcamp", "outpost", "town", "industrial"}),
        text("ambience", &Kind::ambience),
        whole("vehicles", &Kind::vehicles, 0, 20),
        whole("fences", &Kind::fences, 0, 30),
        whole("roads", &Kind::roads, 0, 10),
        whole("cover", &Kind::cover, 0, 6),
        number("trees", &Kind::trees, 0, 4),
        number("startcover", &Kind::startcover, 0, 2),
    };
    return f;
}

// theme and kind are checked here only for being non-empty text; whether such rows exist is
// settled in load. Likewise each soldierMix entry is held to 0..60 here, but the sum is compared
// with soldiers later. The seeds span the full 32-bit unsigned range.
const std::vector<Field<Mission>>& missionFields() {
    static const std::vector<Field<Mission>> f = {
        whole("mission", &Mission::mission, 1, kMissionCount),
        text("theme", &Mission::theme),
        text("kind", &Mission::kind),
        choice("look", &Mission::look, {"day", "dusk", "night"}),
        whole("reward", &Mission::reward, 0, 1000000),
        whole("soldierHealth", &Mission::soldierHealth, 1, 100000),
        whole("layoutSeed", &Mission::layoutSeed, 0, 0xFFFFFFFFll),
        whole("terrainSeed", &Mission::terrainSeed, 0, 0xFFFFFFFFll),
        number("hills", &Mission::hills, 0, 100),
        number("ridge", &Mission::ridge, 0, 200),
        whole("buildings", &Mission::buildings, 0, 30),
        whole("watchtowers", &Mission::watchtowers, 0, 10),
        number("sunPitch", &Mission::sunPitch, 5, 90),
        number("sunYaw", &Mission::sunYaw, 0, 360),
        whole("soldiers", &Mission::soldiers, 0, 60),
        whole("chargers", &Mission::chargers, 0, 60),
        whole("squadSize", &Mission::squadSize, 0, 10),
        whole("scriptedSoldiers", &Mission::scriptedSoldiers, 0, 10),
        whole("helicopterHealth", &Mission::helicopterHealth, 0, 10000),
        wholes("soldierMix", &Mission::soldierMix, kSoldierKindCount, 0, 60),
    };
    return f;
}

// These names are what a gun's model field refers to, so renaming a row means changing the guns
// that use it.
const std::vector<Field<GunModel>>& gunModelFields() {
    static const std::vector<Field<GunModel>> f = {
        text("name", &GunModel::name),
        colour("body", &GunModel::body),
        colour("metal", &GunModel::metal),
        colour("stock", &GunModel::stock),
        number("barrel", &GunModel::barrel, 0.1, 2),
        number("scopeLength", &GunModel::scopeLength, 0.05, 1),
    };
    return f;
}

// Guns count from 0, so the highest number is kGunCount - 1, which is 29 for 30 guns. The two
// magnifications share the range 1..40; that the least does not exceed the greatest depends on
// both fields, so load checks it.
const std::vector<Field<Gun>>& gunFields() {
    static const std::vector<Field<Gun>> f = {
        whole("gun", &Gun::gun, 0, kGunCount - 1),
        choice("type", &Gun::type, {"sniper", "assault"}),
        whole("damage", &Gun::damage, 1, 1000),
        whole("clip", &Gun::clip, 1, 100),
        whole("reserve", &Gun::reserve, 0, 10000),
        number("coolDown", &Gun::coolDown, 0.05, 10),
        number("spreadHip", &Gun::spreadHip, 0, 0.5),
        number("spreadAim", &Gun::spreadAim, 0, 0.5),
        text("sound", &Gun::sound),
        number("zoomFieldOfView", &Gun::zoomFieldOfView, 1, 60),
        number("minMagnification", &Gun::minMagnification, 1, 40),
        number("maxMagnification", &Gun::maxMagnification, 1, 40),
        text("scope", &Gun::scope),
        text("model", &Gun::model),
        text("name", &Gun::name),
        whole("price", &Gun::price, 0, 10000000),
        whole("power", &Gun::power, 0, 1000),
    };
    return f;
}

// kind counts from 1, so its upper bound is kSoldierKindCount itself. A row's place in this table
// matches the place of its count in a mission's soldierMix: the first entry counts soldiers of
// kind 1.
const std::vector<Field<SoldierKind>>& soldierKindFields() {
    static const std::vector<Field<SoldierKind>> f = {
        whole("kind", &SoldierKind::kind, 1, kSoldierKindCount),
        text("name", &SoldierKind::name),
        colour("uniform", &SoldierKind::uniform),
        colour("trousers", &SoldierKind::trousers),
        colour("helmet", &SoldierKind::helmet),
        colour("webbing", &SoldierKind::webbing),
        colour("skin", &SoldierKind::skin),
        choice("bullet", &SoldierKind::bullet, {"rifle", "smg", "sniper", "shotgun"}),
        whole("grenade", &SoldierKind::grenade, 1, 2),
        number("walkSpeed", &SoldierKind::walkSpeed, 0.2, 5),
        number("runSpeed", &SoldierKind::runSpeed, 0.5, 12),
        number("fireRate", &SoldierKind::fireRate, 0.1, 30),
        whole("volley", &SoldierKind::volley, 1, 100),
        number("volleyPause", &SoldierKind::volleyPause, 0, 10),
        whole("magazine", &SoldierKind::magazine, 1, 200),
        number("reloadTime", &SoldierKind::reloadTime, 0.2, 10),
        whole("pellets", &SoldierKind::pellets, 1, 12),
        number("inaccuracy", &SoldierKind::inaccuracy, 0, 10),
        number("accuracy", &SoldierKind::accuracy, 0, 1),
        number("falloffDistance", &SoldierKind::falloffDistance, 10, 2000),
        number("noticeTime", &SoldierKind::noticeTime, 0, 10),
        number("noticeRate", &SoldierKind::noticeRate, 1, 1000),
        number("grenadeRange", &SoldierKind::grenadeRange, 0, 100),
        number("grenadeInterval", &SoldierKind::grenadeInterval, 1, 120),
    };
    return f;
}

/// Reports into `errors` with the file's name in front of every line.
struct Report {
    std::string file;
    // A reference to the caller's list, so a Report must not outlive it. Reports for different
    // files share one list, and the lines stay in the order in which problems were found.
    std::vector<std::string>& errors;
    void operator()(const std::string& where, const std::string& what) const {
        // The parts are joined without adding punctuation, so `what` brings its own. "guns[3]" and
        // ", field \"damage\": missing" give: guns.json: guns[3], field "damage": missing.
        errors.push_back(file + ": " + where + what);
    }
};

/// Reads the array `key` of `doc` into `rows`, one row per element.
template <class Row>
void readRows(const json& doc, const char* key, const std::vector<Field<Row>>& fields, std::vector<Row>& rows,
              const Report& report) {
    // An absent key and a value that is not an array get the same message and leave `rows`
    // untouched. An empty array passes here; for the numbered tables inOrder then reports the
    // count.
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) {
        report(key, ": missing; expected a list of rows under \"" + std::string(key) + "\"");
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& r = (*it)[i];
        const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        if (!r.is_object()) {
            report(where, ": expected a row of named fields, got " + shown(r));
            // No row is added for such an element, so `rows` ends up shorter than the JSON array.
            continue;
        }
        // Starts from the member defaults in the struct, and a field that is missing or rejected
        // stays at its default.
        Row row;
        // Goes through the row's own keys to catch misspellings, which the loop over the field
        // list cannot see. A key "damge" yields two lines: "damge" is unknown, and "damage" is
        // missing.
        for (auto f = r.begin(); f != r.end(); ++f) {
            bool known = false;
            for (const Field<Row>& d : fields) known = known || f.key() == d.name;
            if (!known) report(where, ", field \"" + f.key() + "\": unknown field; README.md lists the fields");
        }
        for (const Field<Row>& d : fields) {
            auto v = r.find(d.name);
            // Fresh for each field, so a reason from one field cannot turn up in the message of
            // another.
            std::string why;
            if (v == r.end())
                report(where, ", field \"" + std::string(d.name) + "\": missing");
            else if (!d.read(*v, row, why))
                report(where, ", field \"" + std::string(d.name) + "\": " + why);
        }
        // Added even when fields were wrong, so that one bad field does not shift the rows after
        // it and set off false reports about their order.
        rows.push_back(std::move(row));
    }
}

// The caller must not use `doc` after false: if the file did not open, it still holds the previous
// file's contents.
bool readFile(const std::string& dir, const std::string& name, json& doc, const Report& report) {
    std::ifstream in(dir + "/" + name);
    if (!in) {
        report("", "cannot be read from " + dir);
        return false;
    }
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value,
    // tested next, and is reported like other problems.
    doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        report("", "is not a JSON object (a syntax error, or not a table file)");
        return false;
    }
    return true;
}

// Catches a misspelled list name at the top level. With "gunz" for "guns", this names the stray
// key and readRows then reports "guns" as missing.
void unknownKeys(const json& doc, std::initializer_list<const char*> keys, const Report& report) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) report(it.key(), ": unknown list; README.md lists the file's lists");
    }
}

/// Rows numbered 0.. or 1.. in order, as many as the game has.
template <class Row>
void inOrder(const std::vector<Row>& rows, int Row::*number, int first, int count, const char* key, const char* field,
             const Report& report) {
    // A wrong count gets one line, and the rows that are there are still compared with their
    // places.
    if (int(rows.size()) != count)
        report(key, ": " + std::to_string(rows.size()) + " rows; the game has " + std::to_string(count));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The number a row must carry follows from its place: rows[4] must be mission 5, as
        // missions start at 1, but gun 4, as guns start at 0.
        const int want = first + int(i);
        if (rows[i].*number != want && rows[i].*number != 0)
            report(std::string(key) + "[" + std::to_string(i) + "]",
                   ", field \"" + std::string(field) + "\": " + std::to_string(rows[i].*number) +
                       " is out of order; this row is " + std::to_string(want));
    }
}

template <class Row>
void uniqueNames(const std::vector<Row>& rows, const char* key, const Report& report) {
    // insert() reports through `second` whether the name was new, so the first user of a name is
    // accepted and each later one is reported. Uniqueness matters because the lookups by name
    // return the first match, which would leave a later row of the same name out of reach. Empty
    // names are skipped, as text() has already refused them.
    std::set<std::string> seen;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].name.empty() && !seen.insert(rows[i].name).second)
            report(std::string(key) + "[" + std::to_string(i) + "]",
                   ", field \"name\": \"" + rows[i].name + "\" is used by an earlier row");
}

}  // namespace

// Returns a pointer into the themes vector, so it stays valid only until that vector changes or
// the Tables object goes away; another load into the same object ends it. The comparison is exact,
// including case.
const Theme* Tables::theme(const std::string& name) const {
    for (const Theme& t : themes)
        if (t.name == name) return &t;
    return nullptr;
}

// Works as theme() does, on kinds; the returned pointer has the same limited life.
const Kind* Tables::kind(const std::string& name) const {
    for (const Kind& k : kinds)
        if (k.name == name) return &k;
    return nullptr;
}

// Searches the models, not the guns: the argument is the text of a gun's model field.
const GunModel* Tables::gunModel(const std::string& name) const {
    for (const GunModel& m : gunModels)
        if (m.name == name) return &m;
    return nullptr;
}

bool load(const std::string& dir, Tables& out, std::vector<std::string>& errors) {
    // The caller's list may already hold lines from elsewhere, so success is judged by whether the
    // list grew and not by whether it is empty.
    const std::size_t before = errors.size();
    // readRows appends, so without this reset a second load into the same object would double the
    // rows.
    out = Tables{};
    json doc;

    const Report themes{"themes.json", errors};
    // A file that fails is skipped and the next ones are still read. If this one fails, out.themes
    // stays empty, and each mission that names a theme is then reported as well.
    if (readFile(dir, "themes.json", doc, themes)) {
        unknownKeys(doc, {"themes"}, themes);
        readRows(doc, "themes", themeFields(), out.themes, themes);
        uniqueNames(out.themes, "themes", themes);
    }

    const Report kinds{"kinds.json", errors};
    if (readFile(dir, "kinds.json", doc, kinds)) {
        unknownKeys(doc, {"kinds"}, kinds);
        readRows(doc, "kinds", kindFields(), out.kinds, kinds);
        uniqueNames(out.kinds, "kinds", kinds);
    }

    const Report missions{"missions.json", errors};
    if (readFile(dir, "missions.json", doc, missions)) {
        unknownKeys(doc, {"missions"}, missions);
        readRows(doc, "missions", missionFields(), out.missions, missions);
        inOrder(out.missions, &Mission::mission, 1, kMissionCount, "missions", "mission", missions);
        // These checks need more than one field or another table, so they run after the rows are
        // read.
        for (std::size_t i = 0; i < out.missions.size(); ++i) {
            const std::string& t = out.missions[i].theme;
            // An empty name was already reported by the field reader, so it is not looked up.
            if (!t.empty() && !out.theme(t))
                missions("missions[" + std::to_string(i) + "]",
                         ", field \"theme\": no theme \"" + t + "\" in themes.json");
            const std::string& k = out.missions[i].kind;
            if (!k.empty() && !out.kind(k))
                missions("missions[" + std::to_string(i) + "]",
                         ", field \"kind\": no kind \"" + k + "\" in kinds.json");
            // Chargers are part of the soldiers and not extra to them, so 12 of 12 is allowed and
            // 13 of 12 is reported.
            if (out.missions[i].chargers > out.missions[i].soldiers)
                missions("missions[" + std::to_string(i) + "]",
                         ", field \"chargers\": " + std::to_string(out.missions[i].chargers) + " is more than its " +
                             std::to_string(out.missions[i].soldiers) + " soldiers");
            const std::vector<int>& mix = out.missions[i].soldierMix;
            int mixed = 0;
            for (int n : mix) mixed += n;
            // A mix of 4, 3, 2, 1, 0 adds up to 10, so soldiers must be 10; with 12 the line names
            // both figures. An empty mix means the list was missing or refused, which already has
            // its own line.
            if (!mix.empty() && mixed != out.missions[i].soldiers)
                missions("missions[" + std::to_string(i) + "]", ", field \"soldierMix\": " + std::to_string(mixed) +
                                                                    " soldiers, but \"soldiers\" is " +
                                                                    std::to_string(out.missions[i].soldiers));
        }
    }

    const Report soldiers{"soldiers.json", errors};
    if (readFile(dir, "soldiers.json", doc, soldiers)) {
        unknownKeys(doc, {"soldiers"}, soldiers);
        readRows(doc, "soldiers", soldierKindFields(), out.soldierKinds, soldiers);
        inOrder(out.soldierKinds, &SoldierKind::kind, 1, kSoldierKindCount, "soldiers", "kind", soldiers);
        uniqueNames(out.soldierKinds, "soldiers", soldiers);
    }

    const Report guns{"guns.json", errors};
    if (readFile(dir, "guns.json", doc, guns)) {
        // This file holds two lists, so both keys are known here.
        unknownKeys(doc, {"models", "guns"}, guns);
        // Models are read before guns because the loop below looks up each gun's model among them.
        readRows(doc, "models", gunModelFields(), out.gunModels, guns);
        uniqueNames(out.gunModels, "models", guns);
        readRows(doc, "guns", gunFields(), out.guns, guns);
        inOrder(out.guns, &Gun::gun, 0, kGunCount, "guns", "gun", guns);
        for (std::size_t i = 0; i < out.guns.size(); ++i) {
            // Equal values pass, which gives a scope with one fixed magnification. The test
            // applies to each gun, whatever its type.
            if (out.guns[i].minMagnification > out.guns[i].maxMagnification)
                guns("guns[" + std::to_string(i) + "]",
                     ", field \"minMagnification\": above maxMagnification; the slider's foot must be the lesser");
            const std::string& m = out.guns[i].model;
            if (!m.empty() && !out.gunModel(m))
                guns("guns[" + std::to_string(i) + "]", ", field \"model\": no model \"" + m + "\" under \"models\"");
        }
    }
    // On false, `out` still holds the rows that could be read, with defaults in the rejected
    // fields, so check the result before relying on the tables.
    return errors.size() == before;
}

}  // namespace tables
