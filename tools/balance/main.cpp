// The balancing bot: plays missions in order through the real game, headless, with a
// scripted player of a set skill, and writes what it took (time, shots, hits, damage,
// deaths) and what it paid (cash after each mission, the gun bought) as a Markdown
// table and a plot.
//
//   balance [--skill low|middle|high] [--seed N] [--from M] [--to M]
//           [--report FILE.md] [--plot FILE.png] [--attempts N] [--trace]
//           [--buy dearest|firepower] [--cash N]
//
// It starts at the start scene as a fresh install would (a store of its own in a
// temporary folder, removed at the end), takes the welcome gift, and between missions
// buys on the upgrade page the dearest gun it can afford past the one in hand, as a
// player saving for the next rifle would (with --buy firepower: the one with the most
// damage times clip that hits harder than the one in hand). Exit status: 0 when
// every mission was won, 1 when one was lost on every attempt, 2 for a bad option or
// a game that would not start.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Engine.h"
#include "app/Options.h"
#include "menus/Upgradepage.h"
#include "mission/UIcontrol.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"
#include "services/RatePopHandler.h"
#include "tools/balance/Bot.h"
#include "tools/balance/Report.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60;
// Game seconds one attempt may take before it counts as lost (a bot stuck behind a
// wall, a soldier out of reach).
constexpr double kAttemptSeconds = 420;

struct Args {
    std::string skill = "middle", report, plot;
    std::uint64_t seed = 1;
    int from = 1, to = 35, attempts = 3;
    long cash = 0;  ///< added to the welcome gift, to replay a stretch of the run with its savings
    bool trace = false;
    bool dearest = true;  ///< buy the dearest better gun rather than the most firepower
};

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](long lo, long hi, long& out) {
            if (!v) return false;
            char* end = nullptr;
            out = std::strtol(v, &end, 10);
            ++i;
            return end && *end == 0 && out >= lo && out <= hi;
        };
        long n = 0;
        if (k == "--trace") {
            a.trace = true;
        } else if (k == "--buy" && v && (std::string(v) == "dearest" || std::string(v) == "firepower")) {
            a.dearest = std::string(v) == "dearest", ++i;
        } else if (k == "--skill" && v) {
            a.skill = v, ++i;
        } else if (k == "--report" && v) {
            a.report = v, ++i;
        } else if (k == "--plot" && v) {
            a.plot = v, ++i;
        } else if (k == "--seed" && number(1, 1L << 40, n)) {
            a.seed = std::uint64_t(n);
        } else if (k == "--from" && number(1, 35, n)) {
            a.from = int(n);
        } else if (k == "--to" && number(1, 35, n)) {
            a.to = int(n);
        } else if (k == "--attempts" && number(1, 10, n)) {
            a.attempts = int(n);
        } else if (k == "--cash" && number(0, 10000000, n)) {
            a.cash = n;
        } else {
            std::fprintf(stderr, "balance: bad option %s\n", k.c_str());
            return false;
        }
    }
    return a.from <= a.to;
}

class Session {
public:
    Session(rl::app::Engine& engine) : m_engine(engine), m_world(engine.world()) {}

    void tick() {
        m_world.tick(kFrame);
        m_time += kFrame;
    }
    /// Runs frames until `done` or `seconds` of game time pass; false on the timeout.
    template <class F>
    bool until(F done, double seconds) {
        const double end = m_time + seconds;
        while (!done()) {
            if (m_time > end) return false;
            tick();
        }
        return true;
    }
    bool inScene(const char* name) const { return rl::SceneLoader::activeSceneName() == name; }
    double time() const { return m_time; }
    rl::World& world() { return m_world; }

private:
    rl::app::Engine& m_engine;
    rl::World& m_world;
    double m_time = 0;
};

/// Steps the upgrade page to gun `g` and presses its buy button; `g`, or -1 when the
/// purchase did not go through.
int buyThrough(Upgradepage& page, int g) {
    while (Upgradepage::Gunindexvalue < g) page.Nextbuttonclicked();
    while (Upgradepage::Gunindexvalue > g) page.Prevbuttonclicked();
    page.Purchasegunnow();
    return Upgradepage::checkGunlockstats(g) ? -1 : g;
}

/// What a gun does by the upgrade page's figures: damage a round times rounds a clip.
int firepower(const Upgradepage& page, int g) {
    if (g < 0 || g >= int(page.UpgradeWeapons.size())) return 0;
    const Upgradepage::Weapons& w = page.UpgradeWeapons[std::size_t(g)];
    return w.Damage * w.Bullets;
}

/// Of the guns the cash pays for that hit harder than the one in hand, the one with
/// the most firepower, bought through the upgrade page's own buttons; -1 when none.
/// With `dearest`, the dearest gun past the one in hand instead.
int buyBestGun(Upgradepage& page, int owned, bool dearest) {
    const int cash = Upgradepage::CheckCash();
    int pick = -1;
    if (dearest)
        for (int g = owned + 1; g < int(page.Bikescosts.size()); ++g)
            if (Upgradepage::checkGunlockstats(g) && page.Bikescosts[std::size_t(g)] <= cash) pick = g;
    if (dearest) return pick < 0 ? -1 : buyThrough(page, pick);
    const int damageNow = owned < int(page.UpgradeWeapons.size()) ? page.UpgradeWeapons[std::size_t(owned)].Damage : 0;
    for (int g = 0; g < int(page.Bikescosts.size()); ++g) {
        if (!Upgradepage::checkGunlockstats(g) || page.Bikescosts[std::size_t(g)] > cash) continue;
        if (g >= int(page.UpgradeWeapons.size()) || page.UpgradeWeapons[std::size_t(g)].Damage <= damageNow) continue;
        if (firepower(page, g) <= firepower(page, owned)) continue;
        if (pick < 0 || firepower(page, g) > firepower(page, pick)) pick = g;
    }
    return pick < 0 ? -1 : buyThrough(page, pick);
}

/// The owned gun the bot plays with: the one with the most firepower (the last one
/// bought with `dearest`).
int bestOwned(const Upgradepage& page, bool dearest) {
    int best = 0;
    for (int g = 0; g < int(page.Bikescosts.size()); ++g)
        if (!Upgradepage::checkGunlockstats(g) && (dearest || firepower(page, g) > firepower(page, best))) best = g;
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse(argc, argv, args)) {
        std::fputs(
            "usage: balance [--skill low|middle|high] [--seed N] [--from M] [--to M] [--attempts N]\n"
            "               [--report FILE.md] [--plot FILE.png] [--buy dearest|firepower] [--cash N]\n"
            "               [--trace]\n",
            stderr);
        return 2;
    }
    balance::Skill skill;
    if (!balance::skillByName(args.skill, skill)) {
        std::fprintf(stderr, "balance: no skill \"%s\" (low, middle, high)\n", args.skill.c_str());
        return 2;
    }
    std::error_code ec;
    const fs::path store = fs::temp_directory_path(ec) / ("ridgeline-balance-" + std::to_string(::getpid()));
    fs::remove_all(store, ec);

    rl::app::Options opt;
    opt.headless = true;
    opt.seed = args.seed;
    opt.dataDir = store.string();
    opt.scene = "Start";
    opt.configHost = "";  // offline configuration: the built-in one
    const auto wall0 = std::chrono::steady_clock::now();
    balance::Report report;
    report.skill = skill.name;
    report.seed = args.seed;
    report.buying = args.dearest ? "dearest" : "firepower";
    int status = 0;
    {
        rl::app::Engine engine(opt);
        if (!engine.start()) return 2;
        // The resume video needs an advert; the house adverts come with a network.
        rl::device::setReachabilityOverride(rl::device::NetworkReachability::ViaLocalAreaNetwork);
        Session s(engine);
        // The splash movie, then the welcome page of a first launch, accepted.
        s.until([&] { return s.world().find("WelcomePage") != nullptr || s.inScene("Menu"); }, 20);
        s.until([] { return false; }, 0.5);
        if (rl::GameObject* w = s.world().find("WelcomePage")) w->sendMessage("Acceptbuttonclicked");
        if (!s.until([&] { return s.inScene("Menu") && Upgradepage::Obj.get(); }, 30)) {
            std::fprintf(stderr, "balance: the menu never came\n");
            return 2;
        }
        if (args.cash > 0) Upgradepage::Addcash(int(args.cash));
        report.startCash = Upgradepage::CheckCash();
        Upgradepage* page = Upgradepage::Obj.get();
        report.prices = page->Bikescosts;
        report.gunNames = page->Gunnames;
        int owned = bestOwned(*page, args.dearest);
        for (int m = args.from; m <= args.to; ++m) {
            balance::Report::Row row;
            row.mission = m;
            page = Upgradepage::Obj.get();
            if (page) {
                if (const int g = buyBestGun(*page, owned, args.dearest); g >= 0) {
                    owned = g;
                    row.bought = g;
                }
                owned = bestOwned(*page, args.dearest);
                Upgradepage::Gunindexvalue = owned;
            }
            row.gun = owned;
            row.cashBefore = Upgradepage::CheckCash();
            // The mission list's choice, then the upgrade page's PLAY.
            UIcontrol::Levelselected = m;
            for (int a = 1; a <= args.attempts && !row.result.won; ++a) {
                row.attempts = a;
                if (page && s.inScene("Menu"))
                    page->Playbuttonclicked();
                else
                    rl::SceneLoader::loadScene("Ingame");
                if (!s.until([&] { return s.inScene("Ingame") && UIcontrol::Obj.get(); }, 60)) {
                    rl::SceneLoader::loadScene("Ingame");
                    s.until([&] { return s.inScene("Ingame") && UIcontrol::Obj.get(); }, 60);
                }
                const int unlockedBefore = rl::prefs::getInt(Upgradepage::Totalmissionsunlocked);
                balance::Bot bot(s.world(), skill, args.seed * 1000 + std::uint64_t(m) * 10 + std::uint64_t(a));
                bot.setTrace(args.trace);
                const double start = s.time();
                while (!bot.finished() && s.time() - start < kAttemptSeconds) {
                    bot.beforeFrame(s.time());
                    // A rating prompt over the result page is closed ("later").
                    if (RatePopHandler* r = RatePopHandler::instance.get(); r && r->gameObject()->activeInHierarchy())
                        r->Close();
                    s.tick();
                    bot.afterFrame(s.time());
                }
                balance::MissionResult r = bot.result();
                if (!bot.finished()) r.seconds = s.time() - start;
                // A mission that opened the next one was won, whatever the counters say
                // (a helicopter's fall completes it without a kill; the result page may
                // come late behind a rating prompt).
                r.won = r.won || rl::prefs::getInt(Upgradepage::Totalmissionsunlocked) > unlockedBefore;
                row.result.shots += r.shots;
                row.result.hits += r.hits;
                row.result.headShots += r.headShots;
                row.result.damageTaken += r.damageTaken;
                row.result.deaths += r.deaths;
                row.result.seconds += r.seconds;
                row.result.kills = r.kills;
                row.result.target = r.target;
                row.result.won = r.won;
                std::printf("mission %2d attempt %d: %s in %.0f s, %d/%d kills, %d shots, %d hits, %d deaths\n", m, a,
                            r.won ? "won" : "lost", r.seconds, r.kills, r.target, r.shots, r.hits, r.deaths);
                std::fflush(stdout);
                // Home through the menu scene (the result is stored already).
                rl::SceneLoader::loadScene("Menu");
                s.until([&] { return s.inScene("Menu") && Upgradepage::Obj.get(); }, 60);
                page = Upgradepage::Obj.get();
            }
            row.cashAfter = Upgradepage::CheckCash();
            std::printf("mission %2d: gun %d, cash %d\n", m, row.gun, row.cashAfter);
            if (!row.result.won) status = 1;
            report.rows.push_back(row);
        }
        report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    rl::device::setReachabilityOverride(std::nullopt);
    fs::remove_all(store, ec);
    if (!args.report.empty() && !report.writeMarkdown(args.report)) {
        std::fprintf(stderr, "balance: cannot write %s\n", args.report.c_str());
        status = 2;
    }
    if (!args.plot.empty() && !report.writePlot(args.plot)) {
        std::fprintf(stderr, "balance: cannot write %s\n", args.plot.c_str());
        status = 2;
    }
    std::printf("%s skill, seed %llu: %d of %d missions won in %.0f s of real time\n", skill.name.c_str(),
                static_cast<unsigned long long>(args.seed), report.wins(), int(report.rows.size()), report.wallSeconds);
    return status;
}
