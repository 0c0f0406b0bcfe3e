// What the generators made of the tables, read back from the built content
// folder: every level set has a layout of its own, every gun a model of its own,
// every button of the mission and service pages clicks, and every sound the sound
// tool makes is named by some scene or prefab (and nothing names one it does not
// make).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const fs::path kContent = RL_TEST_CONTENT_DIR;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const json* childNamed(const json& node, const std::string& name) {
    if (!node.contains("children")) return nullptr;
    for (const json& c : node["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

/// "Cabin12" -> "Cabin": the numbering differs between sets, the kind of piece does not.
std::string stem(std::string name) {
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    return name;
}

/// Where a level set's buildings, walls, roads, vehicles and cover stand: each top
/// piece as its kind and its ground position on a 2 m grid.
std::set<std::string> placements(const json& level) {
    std::set<std::string> out;
    const json* buildings = childNamed(level, "Buildings");
    if (!buildings || !buildings->contains("children")) return out;
    for (const json& piece : (*buildings)["children"]) {
        const json p = piece.value("position", json::array({0, 0, 0}));
        out.insert(stem(piece.value("name", "")) + "@" + std::to_string(std::lround(p[0].get<double>() / 2)) + "," +
                   std::to_string(std::lround(p[2].get<double>() / 2)));
    }
    return out;
}

/// Every mesh under a node, in order, with its position: the model as drawn.
void meshes(const json& node, std::string& out) {
    if (node.contains("components"))
        for (const json& c : node["components"])
            if (c.contains("mesh")) out += c["mesh"].get<std::string>() + "|";
    if (node.contains("position")) out += node["position"].dump() + ";";
    if (node.contains("children"))
        for (const json& c : node["children"]) meshes(c, out);
}

struct Generated : ::testing::Test {
    static void SetUpTestSuite() {
        std::ifstream in(kContent / "scenes" / "Ingame.json");
        ASSERT_TRUE(in) << "no generated mission scene under " << kContent;
        mission = new json(json::parse(in));
    }
    static void TearDownTestSuite() {
        delete mission;
        mission = nullptr;
    }
    static const json& root(const std::string& name) {
        for (const json& o : (*mission)["objects"])
            if (o.value("name", "") == name) return o;
        static const json none = json::object();
        ADD_FAILURE() << "no root object " << name;
        return none;
    }
    static json* mission;
};
json* Generated::mission = nullptr;

TEST_F(Generated, NoTwoLevelSetsShareALayout) {
    const json& levels = root("Levels");
    ASSERT_EQ(levels["children"].size(), 35u);
    std::vector<std::set<std::string>> sets;
    for (const json& level : levels["children"]) {
        sets.push_back(placements(level));
        EXPECT_GE(sets.back().size(), 10u) << level["name"] << " has hardly anything standing in it";
    }
    // A kind keeps a few fixed pieces (a port's quay and bollards), so two sets of one
    // kind share some places; a layout copied with a handful of pieces moved shares
    // most of them.
    std::set<std::set<std::string>> distinct(sets.begin(), sets.end());
    double worst = 0;
    std::size_t wa = 0, wb = 0;
    for (std::size_t a = 0; a < sets.size(); ++a)
        for (std::size_t b = a + 1; b < sets.size(); ++b) {
            std::vector<std::string> common;
            std::set_intersection(sets[a].begin(), sets[a].end(), sets[b].begin(), sets[b].end(),
                                  std::back_inserter(common));
            const double share = double(common.size()) / double(std::min(sets[a].size(), sets[b].size()));
            if (share > worst) worst = share, wa = a + 1, wb = b + 1;
        }
    std::cout << distinct.size() << " distinct layouts in 35 level sets; the most alike, missions " << wa << " and "
              << wb << ", share " << std::lround(worst * 100) << " % of their places\n";
    EXPECT_EQ(distinct.size(), sets.size());
    EXPECT_LT(worst, 2.0 / 3.0) << "missions " << wa << " and " << wb;
}

TEST_F(Generated, EveryGunHasAModelOfItsOwn) {
    const json* node = &root("Player");
    for (const char* step : {"CameraRig", "Crouch", "Shake", "MainCamera", "WeaponRoot", "Bob"}) {
        node = childNamed(*node, step);
        ASSERT_NE(node, nullptr) << step;
    }
    std::set<std::string> models;
    for (int g = 0; g < 30; ++g) {
        const json* gun = childNamed(*node, "Gun" + std::to_string(g));
        ASSERT_NE(gun, nullptr) << "gun " << g;
        const json* model = childNamed(*gun, "Model");
        ASSERT_NE(model, nullptr) << "gun " << g;
        std::string drawn;
        meshes(*model, drawn);
        EXPECT_NE(drawn.find("shape:"), std::string::npos) << "gun " << g << " draws nothing";
        EXPECT_TRUE(models.insert(drawn).second) << "gun " << g << " looks like an earlier one";
    }
    std::cout << models.size() << " distinct gun models\n";
}

/// Every node of a scene by id.
void byId(const json& node, std::map<std::string, const json*>& out) {
    if (node.contains("id")) out[node["id"].get<std::string>()] = &node;
    if (node.contains("children"))
        for (const json& c : node["children"]) byId(c, out);
}

// The mission's pages and the service pages wire the click into each button; the
// zoom and crouch buttons play their own cues instead. (The menu pages click from
// their page code.)
TEST_F(Generated, EveryButtonOnTheMissionAndServicePagesClicks) {
    std::ifstream in(kContent / "scenes" / "Start.json");
    ASSERT_TRUE(in);
    const json start = json::parse(in);
    for (const json* scene : {static_cast<const json*>(mission), &start}) {
        std::map<std::string, const json*> nodes;
        for (const json& o : (*scene)["objects"]) byId(o, nodes);
        int buttons = 0;
        for (const auto& [id, node] : nodes) {
            if (!node->contains("components")) continue;
            for (const json& c : (*node)["components"]) {
                if (c.value("type", "") != "Button") continue;
                ++buttons;
                bool clicks = false, ownCue = false;
                for (const json& call : c.value("onClick", json::array())) {
                    const std::string method = call.value("method", "");
                    ownCue |= method == "CheckZoomstatus" || method == "CheckCrouchStatus";
                    if (method != "Play") continue;
                    const auto source = nodes.find(call["target"].value("ref", ""));
                    if (source == nodes.end()) continue;
                    for (const json& sc : (*source->second)["components"])
                        clicks |=
                            sc.value("type", "") == "AudioSource" && sc.value("clip", "") == "sounds/ui_click.wav";
                }
                EXPECT_TRUE(clicks || ownCue) << id << " makes no sound";
            }
        }
        EXPECT_GT(buttons, 5);
    }
}

TEST_F(Generated, EverySoundMadeIsNamedBySomeSceneOrPrefab) {
    std::string named;
    for (const char* dir : {"scenes", "resources"})
        for (const fs::directory_entry& e : fs::directory_iterator(kContent / dir))
            if (e.path().extension() == ".json") named += readAll(e.path());
    int made = 0, used = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(kContent / "sounds")) {
        if (e.path().extension() != ".wav") continue;  // the tool's build stamp
        ++made;
        const std::string path = "sounds/" + e.path().filename().string();
        if (named.find("\"" + path + "\"") != std::string::npos)
            ++used;
        else
            ADD_FAILURE() << path << " is made but nothing plays it";
    }
    std::cout << used << " of " << made << " generated sounds named by the scenes\n";
    EXPECT_GT(made, 0);
    // And the other way round: nothing names a sound that is not made.
    for (std::size_t at = named.find("\"sounds/"); at != std::string::npos; at = named.find("\"sounds/", at + 1)) {
        const std::size_t end = named.find('"', at + 1);
        ASSERT_NE(end, std::string::npos);
        const std::string path = named.substr(at + 1, end - at - 1);
        EXPECT_TRUE(fs::exists(kContent / path)) << path << " is named but not made";
    }
}

}  // namespace
