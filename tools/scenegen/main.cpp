// scenegen: writes the mission scene (scenes/Ingame.json) from code.
//
//   scenegen <outdir>
#include <cstdio>
#include <filesystem>

#include "Sections.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scenegen <outdir>\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "scenes";
    std::filesystem::create_directories(out);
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
