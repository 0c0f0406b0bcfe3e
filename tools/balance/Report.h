#pragma once
// What the balancing bot writes: a Markdown table per mission and a plot of the
// cash curve against the gun prices.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/balance/Bot.h"

namespace balance {

struct Report {
    struct Row {
        int mission = 0;
        int attempts = 0;
        int gun = 0;         ///< the gun the mission was played with
        int bought = -1;     ///< the gun bought just before it, or -1
        int cashBefore = 0;  ///< after that purchase
        int cashAfter = 0;   ///< with the mission's reward
        MissionResult result;
    };
    std::string skill;
    std::string buying;  ///< how guns were chosen: "firepower" or "dearest"
    std::uint64_t seed = 0;
    int startCash = 0;  ///< in hand when the menu first opened (the welcome gift)
    std::vector<int> prices;
    std::vector<std::string> gunNames;
    std::vector<Row> rows;
    double wallSeconds = 0;

    int wins() const;
    bool writeMarkdown(const std::string& path) const;
    /// A PNG: cash after each mission, the price of the next better gun, and the buys.
    bool writePlot(const std::string& path) const;
};

}  // namespace balance
