// scenegen: writes the mission scene (scenes/Ingame.json) from code.
//
//   scenegen <outdir>                  the mission scene
//   scenegen <outdir> --preview N      also scenes/PreviewN.json: level set N alone, with a camera
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Ids.h"
#include "Sections.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scenegen <outdir>\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "scenes";
    std::filesystem::create_directories(out);
    if (argc >= 4 && std::string(argv[2]) == "--preview") {
        const int n = std::atoi(argv[3]);
        if (n < 1 || n > kMissionCount) {
            std::fprintf(stderr, "scenegen: --preview takes a mission number 1..%d\n", kMissionCount);
            return 2;
        }
        sg::Scene p;
        buildLevelPreview(p, n);
        if (!p.write((out / ("Preview" + std::to_string(n) + ".json")).string())) return 1;
    }
    sg::Scene s;
    buildEnvironment(s);
    buildLevels(s);
    buildMissionController(s);
    buildHud(s);
    buildPages(s);
    buildPlayer(s);
    buildWeapons(s);
    buildTargets(s);
    return s.write((out / "Ingame.json").string()) ? 0 : 1;
}
