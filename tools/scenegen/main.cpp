// scenegen: writes the mission scene (scenes/Ingame.json) and the menu scene
// (scenes/Menu.json, with its animations in anim/) from code and the designer's
// tables (content/tables).
//
//   scenegen <outdir> <tables>                the mission scene
//   scenegen <outdir> <tables> --preview N    also scenes/PreviewN.json: level set N alone, with a camera
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ids.h"
#include "Sections.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: scenegen <outdir> <tables folder>\n");
        return 2;
    }
    tables::Tables t;
    std::vector<std::string> errors;
    if (!tables::load(argv[2], t, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "scenegen: %s\n", e.c_str());
        std::fprintf(stderr, "scenegen: the tables in %s are wrong; no scene written\n", argv[2]);
        return 1;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "scenes";
    std::filesystem::create_directories(out);
    if (argc >= 5 && std::string(argv[3]) == "--preview") {
        const int n = std::atoi(argv[4]);
        if (n < 1 || n > kMissionCount) {
            std::fprintf(stderr, "scenegen: --preview takes a mission number 1..%d\n", kMissionCount);
            return 2;
        }
        sg::Scene p;
        buildLevelPreview(p, t, n);
        if (!p.write((out / ("Preview" + std::to_string(n) + ".json")).string())) return 1;
    }
    writeSoldierContent(argv[1], t);
    writeChopperContent(argv[1]);
    sg::Scene s;
    buildEnvironment(s);
    buildLevels(s, t);
    buildSoldiers(s, t);
    buildLevelVariants(s);
    buildChoppers(s, t);
    buildMissionController(s, t);
    buildHud(s);
    buildPages(s);
    buildPlayer(s, t);
    buildWeapons(s, t);
    buildFinalBullet(s);
    buildTargets(s);
    buildTutorial(s);
    if (!s.write((out / "Ingame.json").string())) return 1;
    return writeMenuScene(argv[1], t) ? 0 : 1;
}
