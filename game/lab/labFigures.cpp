/*
 * Builds the JSON figures of a report from event streams in three passes. First every line is read
 * into play and loss records grouped by level name; then each level's records become win rates,
 * quartiles and loss bins; last, the finished levels are compared in order and flagged. Levels and
 * bands come in the authored order, with those found only in the events added after them, so the
 * result does not depend on the order of the streams' first mentions.
 */
#include "game/lab/labFigures.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace game {
namespace {

using Json = nlohmann::ordered_json;

// One level_result event, with the band that was current in its stream. The finale fields count in
// the figures only when reachedFinish is set.
struct PlayRecord {
    std::string band;
    bool win = false;
    bool timedOut = false;
    double playSeconds = 0.0;
    bool reachedFinish = false;
    // Stays at -1 when the event carries no such value, which tells it from a finish with an empty
    // stack.
    int stackAtFinish = -1;
    double finaleSeconds = 0.0;
    int finaleSpent = 0;
    std::string finaleBought;
    int trackLength = 0;
};

// One level_loss event. A single play can yield several of these, or none.
struct LossRecord {
    std::string band;
    std::string object;
    std::string kind;
    int z = 0;
    bool inFinale = false;
};

struct LevelRecords {
    std::vector<PlayRecord> plays;
    std::vector<LossRecord> losses;
};

// Figures keep four decimals: enough to read, and the same text on every machine.
double tidy(double v) {
    // For example, 2 wins in 3 plays gives 0.6667.
    return std::round(v * 10000.0) / 10000.0;
}

// A missing key or a value of another type gives the fallback, so a malformed field never drops
// the event. A fractional number is cut to an integer.
int intOf(const nlohmann::json& p, const char* key, int fallback) {
    const auto it = p.find(key);
    return it != p.end() && it->is_number() ? it->get<int>() : fallback;
}
bool boolOf(const nlohmann::json& p, const char* key, bool fallback) {
    const auto it = p.find(key);
    return it != p.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
std::string textOf(const nlohmann::json& p, const char* key, const std::string& fallback) {
    const auto it = p.find(key);
    return it != p.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Median and quartiles (linear between the nearest values); null without values.
Json quartiles(std::vector<double> v) {
    if (v.empty()) return nullptr;
    std::sort(v.begin(), v.end());
    auto at = [&v](double p) {
        const double i = p * static_cast<double>(v.size() - 1);
        const auto lo = static_cast<std::size_t>(std::floor(i));
        // Keeps the upper neighbour inside the list, which matters with a single value.
        const std::size_t hi = std::min(lo + 1, v.size() - 1);
        return tidy(v[lo] + (v[hi] - v[lo]) * (i - static_cast<double>(lo)));
    };
    Json q = Json::object();
    q["count"] = v.size();
    q["q1"] = at(0.25);
    q["median"] = at(0.5);
    q["q3"] = at(0.75);
    q["min"] = tidy(v.front());
    q["max"] = tidy(v.back());
    return q;
}

// Reads one stream in order, since the band is state: a lab_player line sets it for the plays and
// losses after it, until the next such line. Streams without one count under "players". The band
// starts afresh with each stream.
void readStream(const labStream& s, std::map<std::string, LevelRecords>& levels, int& bad) {
    std::string band = "players";
    for (const std::string& line : s.lines) {
        // Exceptions are turned off, so broken text comes back as a discarded value. Only such
        // lines and non-objects count as bad; valid objects of other kinds are passed over
        // silently.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            ++bad;
            continue;
        }
        const auto ev = j.find("event");
        if (ev == j.end() || !ev->is_string()) continue;  // progression lines and others
        const auto pit = j.find("params");
        if (pit == j.end() || !pit->is_object()) continue;
        const nlohmann::json& p = *pit;
        const std::string& name = ev->get_ref<const std::string&>();
        if (name == "lab_player") {
            band = textOf(p, "band", band);
        } else if (name == "level_result") {
            PlayRecord r;
            r.band = band;
            r.win = boolOf(p, "win", false);
            r.timedOut = boolOf(p, "timed_out", false);
            // Whole milliseconds become seconds: 12500 gives 12.5.
            r.playSeconds = intOf(p, "play_ms", 0) / 1000.0;
            r.reachedFinish = boolOf(p, "reached_finish", false);
            r.stackAtFinish = intOf(p, "stack_at_finish", -1);
            r.finaleSeconds = intOf(p, "finale_ms", 0) / 1000.0;
            r.finaleSpent = intOf(p, "finale_spent", 0);
            r.finaleBought = textOf(p, "finale_bought", "");
            r.trackLength = intOf(p, "track_length", 0);
            // Events without a level name gather under "?", which then shows up as a level of its
            // own.
            levels[textOf(p, "level", "?")].plays.push_back(std::move(r));
        } else if (name == "level_loss") {
            LossRecord l;
            l.band = band;
            l.object = textOf(p, "object", "?");
            l.kind = textOf(p, "kind", "?");
            l.z = intOf(p, "z", 0);
            l.inFinale = boolOf(p, "in_finale", false);
            levels[textOf(p, "level", "?")].losses.push_back(std::move(l));
        }
    }
}

// Makes one level's figures from its records alone. With no plays the rates and quartiles are null
// rather than zero, so an unplayed level can't be taken for one nobody wins.
Json levelFigures(const std::string& name, bool pool, const LevelRecords& rec,
                  const std::vector<std::string>& bands, const labFigureSettings& settings) {
    Json f = Json::object();
    f["name"] = name;
    f["list"] = pool ? "pool" : "main";
    const std::size_t plays = rec.plays.size();
    std::size_t wins = 0;
    for (const PlayRecord& r : rec.plays) wins += r.win ? 1 : 0;
    f["plays"] = plays;
    f["wins"] = wins;
    const double rate = plays ? static_cast<double>(wins) / static_cast<double>(plays) : 0.0;
    f["winRate"] = plays ? Json(tidy(rate)) : Json(nullptr);
    f["difficulty"] = plays ? Json(tidy(1.0 - rate)) : Json(nullptr);
    Json byBand = Json::array();
    for (const std::string& b : bands) {
        std::size_t n = 0, w = 0;
        for (const PlayRecord& r : rec.plays)
            if (r.band == b) {
                ++n;
                w += r.win ? 1 : 0;
            }
        // Bands that never played this level are left out, which also avoids dividing by zero.
        if (n == 0) continue;
        byBand.push_back({{"band", b},
                          {"plays", n},
                          {"wins", w},
                          {"winRate", tidy(static_cast<double>(w) / static_cast<double>(n))}});
    }
    f["bands"] = std::move(byBand);

    std::vector<double> stack, finale, spent, play, winPlay;
    std::map<std::string, int> bought;
    int timedOut = 0;
    int trackLength = 0;
    for (const PlayRecord& r : rec.plays) {
        play.push_back(r.playSeconds);
        if (r.win) winPlay.push_back(r.playSeconds);
        timedOut += r.timedOut ? 1 : 0;
        trackLength = std::max(trackLength, r.trackLength);
        // Plays that never reached the finish stay out of the stack and finale figures; otherwise
        // their default values would pull the quartiles down.
        if (!r.reachedFinish) continue;
        stack.push_back(r.stackAtFinish);
        finale.push_back(r.finaleSeconds);
        spent.push_back(r.finaleSpent);
        ++bought[r.finaleBought.empty() ? "nothing" : r.finaleBought];
    }
    f["stackAtFinish"] = quartiles(stack);
    Json fin = Json::object();
    fin["reached"] = stack.size();
    fin["seconds"] = quartiles(finale);
    fin["spent"] = quartiles(spent);
    std::vector<std::pair<std::string, int>> boughtList(bought.begin(), bought.end());
    // The list comes from a map and the sort is stable, so equal counts stay in name order and the
    // top three are the same on every run.
    std::stable_sort(boughtList.begin(), boughtList.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Json boughtJson = Json::array();
    for (std::size_t i = 0; i < boughtList.size() && i < 3; ++i)
        boughtJson.push_back({{"what", boughtList[i].first}, {"plays", boughtList[i].second}});
    fin["bought"] = std::move(boughtJson);
    f["finale"] = std::move(fin);
    f["playSeconds"] = quartiles(play);
    f["winSeconds"] = quartiles(winPlay);
    f["timedOut"] = timedOut;

    // Where players lose: by object, and along the track.
    struct ObjectLosses {
        std::string kind;
        std::vector<double> z;
    };
    std::map<std::string, ObjectLosses> byObject;
    int length = trackLength;
    for (const LossRecord& l : rec.losses) {
        ObjectLosses& o = byObject[l.object];
        // The first known kind is kept; a later one replaces it only while it is empty or "?".
        if (o.kind.empty() || o.kind == "?") o.kind = l.kind;
        o.z.push_back(l.z);
        // The extra 1 gives a loss on a bin's edge a bin to fall in. With a width of 10 and a loss
        // at z = 30, length 31 makes 4 bins; length 30 would make 3 and leave that loss out.
        length = std::max(length, l.z + 1);
    }
    std::vector<std::pair<std::string, const ObjectLosses*>> objects;
    // The pointers stay valid because byObject is not changed after this.
    for (const auto& [obj, o] : byObject) objects.push_back({obj, &o});
    std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
        return a.second->z.size() > b.second->z.size();
    });
    Json losses = Json::object();
    losses["count"] = rec.losses.size();
    Json objs = Json::array();
    for (const auto& [obj, o] : objects) {
        Json q = quartiles(o->z);
        // The share is losses per play, so it can pass 1 when an object costs several losses in a
        // play. The divisor is at least 1 for levels that have losses but no recorded plays.
        objs.push_back({{"object", obj},
                        {"kind", o->kind},
                        {"losses", o->z.size()},
                        {"share", tidy(static_cast<double>(o->z.size()) /
                                       static_cast<double>(std::max<std::size_t>(plays, 1)))},
                        {"z", q.is_null() ? Json(nullptr) : q["median"]}});
    }
    losses["objects"] = std::move(objs);
    // A width below 1 is raised to 1, so a zero setting can't divide by zero.
    const double bin = std::max(1.f, settings.lossBin);
    const int binCount = std::max(1, static_cast<int>(std::ceil(std::max(length, 1) / bin)));
    losses["binWidth"] = tidy(bin);
    // This is the length reported by the plays; the bins may run past it when a loss lies further
    // on.
    losses["trackLength"] = trackLength;
    Json bins = Json::array();
    for (int i = 0; i < binCount; ++i) {
        const double from = i * bin, to = (i + 1) * bin;
        std::map<std::string, int> here;
        int n = 0;
        // Bins include their start and exclude their end, so each loss is counted once. Losses at
        // negative z go into the first bin.
        for (const LossRecord& l : rec.losses)
            if (l.z >= from && (l.z < to || (i == 0 && l.z < 0))) {
                ++here[l.object];
                ++n;
            }
        Json names = Json::array();
        std::vector<std::pair<std::string, int>> list(here.begin(), here.end());
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& [obj, c] : list) names.push_back({{"object", obj}, {"losses", c}});
        bins.push_back({{"from", tidy(from)}, {"to", tidy(to)}, {"losses", n}, {"objects", names}});
    }
    losses["bins"] = std::move(bins);
    f["losses"] = std::move(losses);
    // Left empty here because the flags need the neighbouring levels; labFigures fills them in.
    f["flags"] = Json::array();
    return f;
}

}  // namespace

// The order of lab.bands becomes the order of the bands in every level's figures.
labFigureSettings figureSettingsOf(const labSO& lab, std::vector<labLevel> levels) {
    labFigureSettings s;
    s.levels = std::move(levels);
    for (const skillBandSerialize& b : lab.bands) s.bandOrder.push_back(b.name);
    s.winRateFloor = lab.winRateFloor;
    s.easierBy = lab.easierBy;
    s.lossBin = lab.lossBin;
    return s;
}

// Joins the streams first, so a level's figures cover all devices together. badLines may be null
// when the caller doesn't need the count.
Json labFigures(const std::vector<labStream>& streams, const labFigureSettings& settings,
                int* badLines) {
    std::map<std::string, LevelRecords> records;
    int bad = 0;
    for (const labStream& s : streams) readStream(s, records, bad);
    if (badLines) *badLines = bad;

    // Bands in the authored order, then the others by name.
    std::vector<std::string> bands = settings.bandOrder;
    std::vector<std::string> others;
    // Only plays are searched for new bands, as the band figures are built from plays.
    for (const auto& [level, rec] : records)
        for (const PlayRecord& r : rec.plays)
            if (std::find(bands.begin(), bands.end(), r.band) == bands.end() &&
                std::find(others.begin(), others.end(), r.band) == others.end())
                others.push_back(r.band);
    std::sort(others.begin(), others.end());
    bands.insert(bands.end(), others.begin(), others.end());

    // Levels in the order of play, then those only the events know.
    std::vector<labLevel> order = settings.levels;
    // Levels the settings don't name are appended as main levels, so they take part in the
    // comparison of main levels below.
    for (const auto& [level, rec] : records)
        if (std::none_of(order.begin(), order.end(),
                         [&level = level](const labLevel& l) { return l.name == level; }))
            order.push_back({level, false});

    Json out = Json::object();
    out["bands"] = bands;
    out["winRateFloor"] = tidy(settings.winRateFloor);
    out["easierBy"] = tidy(settings.easierBy);
    std::size_t plays = 0;
    for (const auto& [level, rec] : records) plays += rec.plays.size();
    out["plays"] = plays;
    Json levels = Json::array();
    // Stands in for authored levels without events, so they still appear, with zero plays.
    const LevelRecords none;
    const Json* previousMain = nullptr;
    for (const labLevel& l : order) {
        const auto it = records.find(l.name);
        Json f =
            levelFigures(l.name, l.pool, it == records.end() ? none : it->second, bands, settings);
        levels.push_back(std::move(f));
    }
    // The ramp: a main level much easier than the main level before it, or any level below the
    // floor, breaks it.
    for (Json& f : levels) {
        // An unplayed level gets no flag and is not remembered, so the next main level is compared
        // with the last one that was played.
        if (f["winRate"].is_null()) continue;
        const double rate = f["winRate"].get<double>();
        if (rate < settings.winRateFloor) f["flags"].push_back("below the floor");
        if (f["list"] == "main") {
            // With easierBy at 0.25, a step from 0.5 to 0.8 is flagged and one from 0.5 to 0.7 is
            // not. The tiny margin keeps rounding in the subtraction from tipping an exact match.
            // Pool levels are neither compared nor remembered.
            if (previousMain && rate - (*previousMain)["winRate"].get<double>() >
                                    static_cast<double>(settings.easierBy) + 1e-9)
                f["flags"].push_back("much easier than the level before");
            previousMain = &f;
        }
    }
    out["levels"] = std::move(levels);
    return out;
}

}  // namespace game
