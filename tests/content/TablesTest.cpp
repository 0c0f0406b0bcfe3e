// The content validator over the designer's tables: the shipped tables are
// whole, and each kind of mistake is one line naming the file, row and field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tables/Tables.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Loads the tables with tables::load and compares the error list it fills with exact expected
// text. The shipped folder has to load without a complaint, and the pictures and sounds it names
// have to exist in the built content folder. Faulty input is made in a scratch folder under the
// system's temp directory, so the source tree stays as it is. For the table of mistakes,
// errorsAfter copies the files, edits one of them as parsed JSON, loads the result and hands back
// the lines to compare.
const std::string kTables = std::string(RL_SOURCE_DIR) + "/content/tables";

// Ends each error with a line break so that a failed load prints the whole list; an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(Tables, ShippedTablesAreWholeAndNameWhatExists) {
    tables::Tables t;
    std::vector<std::string> errors;
    // Fatal on failure, because the checks below read t and mean nothing if the tables were not
    // loaded. The errors are printed with it, so the bad row shows in the test log.
    ASSERT_TRUE(tables::load(kTables, t, errors)) << joined(errors);
    EXPECT_EQ(int(t.missions.size()), tables::kMissionCount);
    EXPECT_EQ(int(t.guns.size()), tables::kGunCount);
    for (const tables::Mission& m : t.missions) {
        // A null result means that no row carries the name the mission refers to. The same test
        // serves for kinds here and for gun models below.
        EXPECT_NE(t.theme(m.theme), nullptr) << "mission " << m.mission;
        ASSERT_NE(t.kind(m.kind), nullptr) << "mission " << m.mission;
    }
    // Paths in the tables are relative to the built content folder, not to the source folder the
    // tables come from, so the content has to be built before this can pass.
    for (const tables::Kind& k : t.kinds)
        EXPECT_TRUE(fs::exists(fs::path(RL_TEST_CONTENT_DIR) / k.ambience)) << "kind " << k.name << ": " << k.ambience;
    std::set<std::string> scopes;
    for (const tables::Gun& g : t.guns) {
        EXPECT_NE(t.gunModel(g.model), nullptr) << "gun " << g.gun;
        EXPECT_TRUE(fs::exists(fs::path(RL_TEST_CONTENT_DIR) / g.scope)) << "gun " << g.gun << ": " << g.scope;
        // insert() reports false when the picture is already in the set, so a picture used by two
        // guns is reported at the later gun.
        EXPECT_TRUE(scopes.insert(g.scope).second) << "gun " << g.gun << " shares its scope picture " << g.scope;
    }
}

/// Copies the shipped tables into a folder of its own, changes one file and
/// returns the errors of reading them.
std::vector<std::string> errorsAfter(const std::string& file, const std::function<void(json&)>& change) {
    // The process id keeps test programs running at the same time out of each other's folder.
    // Calls within one process share the path, so the folder is emptied first: copy_file, used
    // below without an overwrite option, throws if the target exists.
    const fs::path dir = fs::temp_directory_path() / ("ridgeline_tables_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"missions.json", "guns.json", "themes.json", "kinds.json", "soldiers.json"})
        fs::copy_file(kTables + "/" + f, dir / f);
    // All five files were copied although one is edited, because some checks cross files: a
    // mission's theme, for example, is looked up in themes.json. The edit works on the parsed
    // document, so the file stays valid JSON and just its content is wrong.
    std::ifstream in(dir / file);
    json doc = json::parse(in);
    in.close();
    change(doc);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load() reads it.
    std::ofstream(dir / file) << doc.dump(2);
    tables::Tables t;
    std::vector<std::string> errors;
    const bool ok = tables::load(dir.string(), t, errors);
    // The return value and the list have to agree: true exactly when no error was written.
    EXPECT_EQ(ok, errors.empty());
    fs::remove_all(dir);
    return errors;
}

// The edits and expected lines lean on the shipped rows, so changing those rows can mean changing
// the text here. Mission row 7 has the mix 4,0,1,1,0, which adds up to its 6 soldiers; putting 9
// in the first place gives 9+0+1+1+0 = 11, the number in the message. Likewise "themes[9]" for an
// appended copy of row 2 holds while nine themes are shipped and row 2 is "snow".
TEST(Tables, EachMistakeIsOneLineNamingTableRowAndField) {
    struct Case {
        const char* file;
        std::function<void(json&)> change;
        const char* line;
    } cases[] = {
        {"guns.json", [](json& d) { d["guns"][3]["damge"] = 40; },
         "guns.json: guns[3], field \"damge\": unknown field; README.md lists the fields"},
        {"guns.json", [](json& d) { d["guns"][3].erase("clip"); }, "guns.json: guns[3], field \"clip\": missing"},
        {"guns.json", [](json& d) { d["guns"][3]["damage"] = 5000; },
         "guns.json: guns[3], field \"damage\": 5000 is outside 1..1000"},
        {"guns.json", [](json& d) { d["guns"][0]["coolDown"] = 0; },
         "guns.json: guns[0], field \"coolDown\": 0 is outside 0.05..10"},
        {"guns.json", [](json& d) { d["guns"][2]["clip"] = "five"; },
         "guns.json: guns[2], field \"clip\": expected a whole number, got \"five\""},
        {"guns.json", [](json& d) { d["guns"][4]["type"] = "laser"; },
         "guns.json: guns[4], field \"type\": expected one of \"sniper\" \"assault\", got \"laser\""},
        {"guns.json", [](json& d) { d["guns"][5]["model"] = "rifle_z"; },
         "guns.json: guns[5], field \"model\": no model \"rifle_z\" under \"models\""},
        {"guns.json", [](json& d) { d["guns"][6]["minMagnification"] = 8; },
         "guns.json: guns[6], field \"minMagnification\": above maxMagnification; the slider's foot must be the "
         "lesser"},
        {"guns.json", [](json& d) { d["models"][1]["metal"] = "grey"; },
         "guns.json: models[1], field \"metal\": expected a colour \"#rrggbb\", got \"grey\""},
        {"missions.json", [](json& d) { d["missions"][6]["theme"] = "swamp"; },
         "missions.json: missions[6], field \"theme\": no theme \"swamp\" in themes.json"},
        {"missions.json", [](json& d) { d["missions"][6]["soldierHealth"] = 0; },
         "missions.json: missions[6], field \"soldierHealth\": 0 is outside 1..100000"},
        {"missions.json", [](json& d) { d["missions"][9]["helicopterHealth"] = -5; },
         "missions.json: missions[9], field \"helicopterHealth\": -5 is outside 0..10000"},
        {"missions.json", [](json& d) { d["missions"].erase(34); },
         "missions.json: missions: 34 rows; the game has 35"},
        {"missions.json", [](json& d) { std::swap(d["missions"][1]["mission"], d["missions"][2]["mission"]); },
         ""},  // two lines, checked below
        {"themes.json", [](json& d) { d["themes"][2]["walls"].erase(0); },
         "themes.json: themes[2], field \"walls\": expected a list of 3 colours, got [\"#9d968a\",\"#7b7468\"]"},
        {"themes.json", [](json& d) { d["themes"].push_back(d["themes"][2]); },
         "themes.json: themes[9], field \"name\": \"snow\" is used by an earlier row"},
        {"missions.json", [](json& d) { d["missions"][6]["kind"] = "swamp"; },
         "missions.json: missions[6], field \"kind\": no kind \"swamp\" in kinds.json"},
        {"missions.json", [](json& d) { d["missions"][3]["look"] = "noon"; },
         "missions.json: missions[3], field \"look\": expected one of \"day\" \"dusk\" \"night\", got \"noon\""},
        {"kinds.json", [](json& d) { d["kinds"][1]["generator"] = "volcano"; },
         "kinds.json: kinds[1], field \"generator\": expected one of \"village\" \"port\" \"desertbase\" "
         "\"forestcamp\" \"outpost\" \"town\" \"industrial\", got \"volcano\""},
        {"soldiers.json", [](json& d) { d["soldiers"][2]["firerate"] = 12; },
         "soldiers.json: soldiers[2], field \"firerate\": unknown field; README.md lists the fields"},
        {"soldiers.json", [](json& d) { d["soldiers"][0].erase("accuracy"); },
         "soldiers.json: soldiers[0], field \"accuracy\": missing"},
        {"soldiers.json", [](json& d) { d["soldiers"][4]["accuracy"] = 1.5; },
         "soldiers.json: soldiers[4], field \"accuracy\": 1.5 is outside 0..1"},
        {"soldiers.json", [](json& d) { d["soldiers"][3]["bullet"] = "laser"; },
         "soldiers.json: soldiers[3], field \"bullet\": expected one of \"rifle\" \"smg\" \"sniper\" \"shotgun\", got "
         "\"laser\""},
        {"soldiers.json", [](json& d) { d["soldiers"].erase(4); }, "soldiers.json: soldiers: 4 rows; the game has 5"},
        {"missions.json", [](json& d) { d["missions"][7]["soldierMix"][0] = 9; },
         "missions.json: missions[7], field \"soldierMix\": 11 soldiers, but \"soldiers\" is 6"},
        {"missions.json", [](json& d) { d["missions"][7]["soldierMix"].erase(4); },
         "missions.json: missions[7], field \"soldierMix\": expected a list of 5 whole numbers, got [4,0,1,1]"},
        {"themes.json", [](json& d) { d["colours"] = json::array(); },
         "themes.json: colours: unknown list; README.md lists the file's lists"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = errorsAfter(c.file, c.change);
        // An empty expected line marks the swap of two mission numbers, the one case with two
        // errors. Rows count from 0 and missions from 1: row 1 should hold mission 2 but now holds
        // 3, and row 2 should hold 3 but now holds 2.
        if (!*c.line) {
            EXPECT_EQ(errors, (std::vector<std::string>{
                                  "missions.json: missions[1], field \"mission\": 3 is out of order; this row is 2",
                                  "missions.json: missions[2], field \"mission\": 2 is out of order; this row is 3"}));
            continue;
        }
        // The whole list is compared, not just searched, so a mistake that sets off a second
        // complaint fails as well.
        EXPECT_EQ(errors, std::vector<std::string>{c.line}) << c.line;
    }
}

// Tries two ways for a file to be unusable: first text that breaks off in the middle of a list,
// then no file at all. The other four files are good copies, so guns.json alone can cause the
// error.
TEST(Tables, AFileThatIsNotATableIsOneLine) {
    const fs::path dir = fs::temp_directory_path() / ("ridgeline_tables_bad_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* f : {"missions.json", "themes.json", "kinds.json", "soldiers.json"})
        fs::copy_file(kTables + "/" + f, dir / f, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "guns.json") << "{\"guns\": [";
    tables::Tables t;
    std::vector<std::string> errors;
    EXPECT_FALSE(tables::load(dir.string(), t, errors));
    EXPECT_EQ(errors,
              std::vector<std::string>{"guns.json: is not a JSON object (a syntax error, or not a table file)"});
    fs::remove(dir / "guns.json");
    // Cleared so that the count below covers the second load alone.
    errors.clear();
    EXPECT_FALSE(tables::load(dir.string(), t, errors));
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests for a prefix. What follows "from " is left open, so it may
    // differ between runs.
    EXPECT_EQ(errors[0].rfind("guns.json: cannot be read from ", 0), 0u) << errors[0];
    fs::remove_all(dir);
}

}  // namespace
