// confighost: a small configuration host for trying the game's online path.
// It serves the files of one folder over HTTP on 127.0.0.1, and can write a
// folder of sample documents and pictures to start from.
//
//   confighost --write-samples DIR          the sample documents and pictures
//   confighost --root DIR [--port N]        serve DIR on http://127.0.0.1:N/ (default 8089)
//
// Then run the game with   ./play --config-host http://127.0.0.1:8089/
#include <httplib.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The XML declaration follows the opening parenthesis directly because XML allows nothing, not
// even a line break, before it. This text holds no local picture addresses, so unlike the menu
// document it doesn't depend on the port.
const char* kCommon = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- The common configuration: prompts after missions, rewards, advert pacing. -->
<GameData>
  <PopUpLvls RateInLvls="1_3_6_10" ShareInLvls="2_5" Unlockupgradevideo="1_4_8"/>
  <Coins RateCoins="150" ShareCoins="100"/>
  <AdType RotationType="2" RotationRewardType="2"/>
  <Desc RateDesc="Five stars keep the missions coming." ShareDesc="Share Ridgeline and earn 100 coins."/>
  <Addelay lcaddelay="1" lfaddelay="1" prelfdelay="0.5" upldelay="1.5" Addelay="90" AdStartdelay="60"/>
  <shareLink urlFB="https://ridgeline.example/share"/>
  <AdIn pages="1_2_3_4_5_6" MenuAdInPages="1_1_0_1_1" startFrom="2" moregames="1" IsMenuAdOnlyOnce="1"/>
</GameData>
)";

// The port is written into every picture address, so samples made with --port 9000 must also be
// served with --port 9000. The picture names here must match the files writeSamples creates.
std::string menuAdDocument(int port) {
    const std::string p = "http://127.0.0.1:" + std::to_string(port) + "/pictures/";
    // Each raw string piece ends just after an attribute's opening quote, the prefix p is added,
    // and the next piece begins with the file name and the closing quote.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<!-- The menu adverts and the more-games list of action games. -->
<games>
  <common MgLink="https://ridgeline.example/more-games" exitLink="https://ridgeline.example/goodbye"/>
  <LandScape mimg1=")" +
           p + R"(advert_canyon.png" linkto1="market://details?id=com.ridgeline.canyonrun"
             mimg2=")" +
           p + R"(advert_harbour.png" linkto2="market://details?id=com.ridgeline.harbourstrike"
             mimg3=")" +
           p + R"(advert_canyon.png" linkto3="market://details?id=com.ridgeline.sniper"/>
  <Portrait mimg1=")" +
           p + R"(advert_canyon.png" linkto1="market://details?id=com.ridgeline.canyonrun"/>
  <moregames mgImgLink1=")" +
           p + R"(promo_canyon.png" mgLinkto1="market://details?id=com.ridgeline.canyonrun"
             mgImgLink2=")" +
           p + R"(promo_harbour.png" mgLinkto2="market://details?id=com.ridgeline.harbourstrike"
             mgImgLink3=")" +
           p + R"(promo_canyon.png" mgLinkto3="market://details?id=com.ridgeline.sniper"/>
</games>
)";
}

// Channels run from 0 to 1 and become bytes only when a pixel is stored.
struct Rgb {
    float r, g, b;
};

// A house advert picture: a sky-to-ground gradient with hills and a sun, banded
// so the two games look apart. Text is left to the game's own frame.
bool writePicture(const fs::path& file, int w, int h, Rgb sky, Rgb ground, Rgb sun) {
    // Widening w first keeps the whole product in size_t. A 960x540 picture takes 2,073,600 bytes.
    std::vector<unsigned char> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) / w, fy = float(y) / h;
            // The horizon as a fraction of the height, measured from the top: two waves move it
            // between 0.49 and 0.75. Pixels above it are sky, which pales downwards; those below
            // are ground, which darkens downwards.
            const float hill = 0.62f + 0.08f * std::sin(fx * 9.0f) + 0.05f * std::sin(fx * 23.0f + 1.3f);
            Rgb c = fy < hill ? Rgb{sky.r + (1 - sky.r) * fy * 0.5f, sky.g + (1 - sky.g) * fy * 0.4f, sky.b}
                              : Rgb{ground.r * (1.2f - fy * 0.4f), ground.g * (1.2f - fy * 0.4f), ground.b};
            // Scaling dy by h / w measures both offsets in picture widths, so the sun is round and
            // not stretched. Its radius is the square root of 0.006, about 0.077 of the width or
            // 74 pixels at 960.
            const float dx = fx - 0.72f, dy = (fy - 0.35f) * h / w;
            if (dx * dx + dy * dy < 0.006f) c = sun;
            // Painted last so that it covers the ground; it spans 0.84 to 0.92 of the height.
            if (std::fabs(fy - 0.88f) < 0.04f) c = {0.1f, 0.1f, 0.12f};  // a band for the title strip
            unsigned char* o = &px[(std::size_t(y) * w + x) * 4];
            // The cap matters because converting a float beyond the byte range to unsigned char is
            // undefined.
            o[0] = static_cast<unsigned char>(std::fmin(c.r, 1.0f) * 255);
            o[1] = static_cast<unsigned char>(std::fmin(c.g, 1.0f) * 255);
            o[2] = static_cast<unsigned char>(std::fmin(c.b, 1.0f) * 255);
            o[3] = 255;
        }
    // Rows are packed without padding, hence a stride of w * 4. The writer returns 0 on failure
    // and doesn't create folders, so the target folder must exist already.
    return stbi_write_png(file.string().c_str(), w, h, 4, px.data(), w * 4) != 0;
}

bool writeSamples(const fs::path& dir, int port) {
    std::error_code ec;
    // Creates dir as well as its subfolder, and must run first because file streams don't create
    // folders. This overload doesn't throw; a folder that could not be made shows up when the
    // pictures fail to write.
    fs::create_directories(dir / "pictures", ec);
    // The temporary stream closes at the end of the statement, which flushes the file.
    std::ofstream(dir / "allcomman.xml") << kCommon;
    const std::string menu = menuAdDocument(port);
    for (const char* doc : {"Action.xml", "Driving.xml", "Simulation.xml", "Racing.xml", "Casual.xml", "Tapping.xml",
                            "Match3.xml", "Innovative.xml"})
        std::ofstream(dir / doc) << menu;
    // The chain stops at the first picture that fails, leaving the later ones unwritten. Each
    // promo picture repeats the colours of its advert at a smaller size.
    bool ok = writePicture(dir / "pictures" / "advert_canyon.png", 960, 540, {0.95f, 0.55f, 0.25f},
                           {0.45f, 0.25f, 0.12f}, {1, 0.95f, 0.7f}) &&
              writePicture(dir / "pictures" / "advert_harbour.png", 960, 540, {0.2f, 0.4f, 0.75f}, {0.1f, 0.2f, 0.35f},
                           {0.95f, 0.95f, 1}) &&
              writePicture(dir / "pictures" / "promo_canyon.png", 460, 260, {0.95f, 0.55f, 0.25f},
                           {0.45f, 0.25f, 0.12f}, {1, 0.95f, 0.7f}) &&
              writePicture(dir / "pictures" / "promo_harbour.png", 460, 260, {0.2f, 0.4f, 0.75f}, {0.1f, 0.2f, 0.35f},
                           {0.95f, 0.95f, 1});
    if (!ok) std::fprintf(stderr, "confighost: could not write the pictures into %s\n", dir.string().c_str());
    return ok;
}

// Returns 2 so that main can return the call directly, keeping bad arguments apart from failed
// work, which exits with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: confighost --write-samples DIR [--port N]\n"
                 "       confighost --root DIR [--port N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, samples;
    int port = 8089;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes a value, so one in last place is incomplete. Checking here keeps every
        // argv[++i] below within range.
        if (i + 1 >= argc) return usage();
        if (a == "--root")
            root = argv[++i];
        else if (a == "--write-samples")
            samples = argv[++i];
        else if (a == "--port")
            port = std::atoi(argv[++i]);
        else
            return usage();
    }
    // atoi gives 0 for text that isn't a number, so "--port abc" is turned away here. This comes
    // before both modes because the samples contain the port too.
    if (port <= 0 || port > 65535) return usage();
    // Writing samples ends the run, so --root is ignored when both are given.
    if (!samples.empty()) return writeSamples(samples, port) ? 0 : 1;
    if (root.empty() || !fs::is_directory(root)) return usage();

    httplib::Server srv;
    // set_mount_point serves files under the folder only: ".." and absolute paths are refused.
    if (!srv.set_mount_point("/", root)) {
        std::fprintf(stderr, "confighost: cannot serve %s\n", root.c_str());
        return 1;
    }
    // Must be set before listen, which blocks. Each line is flushed so that it appears at once
    // even when output goes to a pipe or file.
    srv.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::printf("%d %s\n", res.status, req.path.c_str());
        std::fflush(stdout);
    });
    std::printf("confighost: serving %s on http://127.0.0.1:%d/\n", root.c_str(), port);
    std::fflush(stdout);
    // Blocks while serving and returns false if the port can't be bound, for instance when another
    // program holds it. The loopback address keeps the host reachable from this machine only.
    if (!srv.listen("127.0.0.1", port)) {
        std::fprintf(stderr, "confighost: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}
