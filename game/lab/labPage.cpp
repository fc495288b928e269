/*
 * Draws the lab's figures as one HTML string, without touching any file. labPage writes the style,
 * the legend, the difficulty curve and the list of flagged levels, then one card per level, for
 * which levelCard calls bandsSvg and lossSvg. A band's colour comes from its position in the
 * figures' "bands" list, so legend, curve and bars agree. Fields read with [] must be present,
 * since the JSON is const and cannot add a missing key; those read through number may be missing
 * or null. A win rate of -1 stands for no rate and draws no point or bar.
 */
#include "game/lab/labPage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using Json = nlohmann::ordered_json;

const char* const kBandColors[] = {"#d9534f", "#f0ad4e", "#5bc0de", "#5cb85c",
                                   "#9370db", "#8b6f47", "#777777"};

// Works character by character on the input, so an ampersand it has added itself is not escaped
// again. Bytes of UTF-8 text pass through unchanged.
std::string escaped(const std::string& s) {
    std::string out;
    for (const char c : s) switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    return out;
}

// Bands past the end of the list share its last colour: index 9 takes entry 6.
std::string bandColor(std::size_t i) {
    return kBandColors[std::min<std::size_t>(i, std::size(kBandColors) - 1)];
}

// Gives the fallback for a missing key and also for a null or any other value that is not a
// number, so callers can pass -1 to tell "no value" from a real 0.
double number(const Json& j, const char* key, double fallback = 0.0) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// A null means there was nothing to take quartiles of. Numbers keep four significant digits, so
// 12.3456 shows as 12.35.
std::string quartileText(const Json& q, const char* unit) {
    if (q.is_null()) return "-";
    return fmt::format("{:.4g}{} (quartiles {:.4g} to {:.4g})", number(q, "median"), unit,
                       number(q, "q1"), number(q, "q3"));
}

// Win rate over the level order: one line per band, the whole population thick, the floor
// dashed, flagged levels ringed.
std::string curveSvg(const Json& figures) {
    const Json& levels = figures["levels"];
    const std::vector<std::string> bands = figures["bands"];
    const std::size_t n = levels.size();
    // 22 pixels per level keep the slanted names apart, with a minimum width for short lists: 40
    // levels give 960, 10 levels give 640.
    const double w = std::max(640.0, 22.0 * static_cast<double>(n) + 80.0), h = 320.0;
    // The wide bottom margin is the room for the level names, leaving 194 of the 320 pixels for
    // the plot.
    const double left = 48, right = 16, top = 16, bottom = 110;
    const double pw = w - left - right, ph = h - top - bottom;
    // The first level sits on the left edge and the last on the right one. A single level is
    // centred, which also avoids dividing by n - 1 when that is 0.
    auto x = [&](std::size_t i) {
        return left + (n <= 1 ? pw / 2 : pw * static_cast<double>(i) / static_cast<double>(n - 1));
    };
    // SVG's y grows downwards, so the rate is turned over: 1 lies at 16, 0.5 at 113 and 0 at 210.
    auto y = [&](double rate) { return top + ph * (1.0 - rate); };
    std::string s = fmt::format(
        "<svg xmlns='http://www.w3.org/2000/svg' width='{:.0f}' height='{:.0f}' "
        "class='curve'>",
        w, h);
    // Five grid lines, at 0, 25, 50, 75 and 100 percent.
    for (int t = 0; t <= 4; ++t) {
        const double r = t / 4.0;
        s += fmt::format(
            "<line x1='{:.1f}' y1='{:.1f}' x2='{:.1f}' y2='{:.1f}' stroke='#ddd'/>"
            "<text x='{:.1f}' y='{:.1f}' font-size='11' text-anchor='end'>{:.0f}%</text>",
            left, y(r), w - right, y(r), left - 6, y(r) + 4, r * 100);
    }
    const double floor = number(figures, "winRateFloor");
    s += fmt::format(
        "<line x1='{:.1f}' y1='{:.1f}' x2='{:.1f}' y2='{:.1f}' stroke='#a00' "
        "stroke-dasharray='6 4'/><text x='{:.1f}' y='{:.1f}' font-size='11' fill='#a00' "
        "text-anchor='end'>floor</text>",
        left, y(floor), w - right, y(floor), w - right, y(floor) - 4);
    // An empty band name selects the level's own win rate, that of all its players, instead of one
    // from its "bands" list.
    auto line = [&](const std::string& band, const std::string& color, double width) {
        std::string pts;
        for (std::size_t i = 0; i < n; ++i) {
            double rate = -1;
            if (band.empty()) {
                rate = number(levels[i], "winRate", -1);
            } else {
                for (const Json& b : levels[i]["bands"])
                    if (b["band"] == band) rate = number(b, "winRate", -1);
            }
            // A level without a rate adds no point, so the line runs straight from its neighbour
            // before to its neighbour after.
            if (rate < 0) continue;
            pts += fmt::format("{:.1f},{:.1f} ", x(i), y(rate));
        }
        s += fmt::format(
            "<polyline fill='none' stroke='{}' stroke-width='{}' points='{}'><title>{}</title>"
            "</polyline>",
            color, width, pts, escaped(band.empty() ? "all players" : band));
    };
    for (std::size_t b = 0; b < bands.size(); ++b) line(bands[b], bandColor(b), 1.5);
    // Drawn after the bands so that it lies on top of them. The circles below come later still and
    // cover the lines.
    line("", "#222", 3);
    for (std::size_t i = 0; i < n; ++i) {
        const Json& l = levels[i];
        const double rate = number(l, "winRate", -1);
        const bool flagged = !l["flags"].empty();
        // A flagged level gets a larger white disc with a coloured rim, the others a small filled
        // dot. The title shows as a tooltip.
        if (rate >= 0)
            s += fmt::format(
                "<circle cx='{:.1f}' cy='{:.1f}' r='{}' fill='{}' stroke='{}' "
                "stroke-width='2'><title>{}: {:.0f}%</title></circle>",
                x(i), y(rate), flagged ? 6 : 3, flagged ? "#fff" : "#222",
                flagged ? "#d00" : "#222", escaped(l["name"].get<std::string>()), rate * 100);
        // Written for levels without a rate too, so the axis names every level. The text is
        // anchored at its end, so a name rises towards its point.
        s += fmt::format(
            "<text transform='translate({:.1f},{:.1f}) rotate(-60)' font-size='11' "
            "text-anchor='end' fill='{}'>{}</text>",
            x(i) + 3, h - bottom + 14, flagged ? "#d00" : (l["list"] == "pool" ? "#666" : "#222"),
            escaped(l["name"].get<std::string>()));
    }
    s += "</svg>";
    return s;
}

// Horizontal bars: the win rate of each band.
std::string bandsSvg(const Json& level, const std::vector<std::string>& bands) {
    // The 260 pixels split into 70 for the name, 146 for the bar and 44 for the percentage.
    const double w = 260, row = 20, labelW = 70;
    const double h = row * static_cast<double>(std::max<std::size_t>(bands.size(), 1)) + 4;
    std::string s = fmt::format(
        "<svg xmlns='http://www.w3.org/2000/svg' width='{:.0f}' height='{:.0f}'>", w, h);
    // Goes by the page's list of bands and not the level's, so a band has the same row and colour
    // on every card. One without a rate here keeps its grey track but gets no bar or number.
    for (std::size_t i = 0; i < bands.size(); ++i) {
        double rate = -1;
        for (const Json& b : level["bands"])
            if (b["band"] == bands[i]) rate = number(b, "winRate", -1);
        const double y = 2 + row * static_cast<double>(i);
        s += fmt::format("<text x='0' y='{:.1f}' font-size='12'>{}</text>", y + 14,
                         escaped(bands[i]));
        s += fmt::format("<rect x='{:.1f}' y='{:.1f}' width='{:.1f}' height='{:.1f}' fill='#eee'/>",
                         labelW, y + 2, w - labelW - 44, row - 6);
        if (rate >= 0) {
            // The grey track is 100 percent, so a rate of 0.5 fills 73 of its 146 pixels.
            s += fmt::format(
                "<rect x='{:.1f}' y='{:.1f}' width='{:.1f}' height='{:.1f}' fill='{}'/>", labelW,
                y + 2, (w - labelW - 44) * rate, row - 6, bandColor(i));
            s += fmt::format("<text x='{:.1f}' y='{:.1f}' font-size='12'>{:.0f}%</text>", w - 40,
                             y + 14, rate * 100);
        }
    }
    s += "</svg>";
    return s;
}

// Losses along the track: a bar per stretch, named by the object most lost to there.
std::string lossSvg(const Json& level) {
    const Json& losses = level["losses"];
    const Json& bins = losses["bins"];
    const double w = 520, h = 170, left = 30, bottom = 24, top = 34;
    const double pw = w - left - 8, ph = h - top - bottom;
    // Starts at 1 so that the bar heights never divide by zero when no stretch has losses.
    int most = 1;
    for (const Json& b : bins) most = std::max(most, b["losses"].get<int>());
    const double bw = pw / static_cast<double>(std::max<std::size_t>(bins.size(), 1));
    std::string s = fmt::format(
        "<svg xmlns='http://www.w3.org/2000/svg' width='{:.0f}' height='{:.0f}'>", w, h);
    s += fmt::format("<line x1='{:.1f}' y1='{:.1f}' x2='{:.1f}' y2='{:.1f}' stroke='#999'/>", left,
                     h - bottom, w - 8, h - bottom);
    // The axis has a single label, the count that the tallest bar stands for.
    s += fmt::format("<text x='{:.1f}' y='{:.1f}' font-size='10' text-anchor='end'>{}</text>",
                     left - 4, top + 8, most);
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const Json& b = bins[i];
        const int n = b["losses"].get<int>();
        const double x = left + bw * static_cast<double>(i);
        // Only every fifth stretch is labelled, at its start: with stretches 10 long, 0, 50, 100
        // and so on. This comes before the skip below, so empty stretches get their label too.
        if (i % 5 == 0)
            s += fmt::format(
                "<text x='{:.1f}' y='{:.1f}' font-size='10' text-anchor='middle'>{:g}</text>", x,
                h - bottom + 12, number(b, "from"));
        if (n == 0) continue;
        // Bars scale to the worst stretch: with 112 pixels of height and a maximum of 4, 3 losses
        // make a bar of 84.
        const double bh = ph * n / most;
        // Takes the first entry as the one most lost to, so the list has to come sorted by losses,
        // highest first.
        const std::string top1 =
            b["objects"].empty() ? std::string("?") : b["objects"][0]["object"].get<std::string>();
        // A pixel is left free on both sides of a bar, and the width never drops below 1, so bars
        // still show when there are many stretches.
        s += fmt::format(
            "<rect x='{:.1f}' y='{:.1f}' width='{:.1f}' height='{:.1f}' fill='#c9302c'>"
            "<title>{:g} to {:g}: {} losses, most to {}</title></rect>",
            x + 1, h - bottom - bh, std::max(1.0, bw - 2), bh, number(b, "from"), number(b, "to"),
            n, escaped(top1));
        // The slanted name starts just above its bar; the top margin of 34 leaves room for it over
        // the tallest one.
        s += fmt::format(
            "<text transform='translate({:.1f},{:.1f}) rotate(-45)' font-size='10'>{}</text>",
            x + bw / 2, h - bottom - bh - 3, escaped(top1));
    }
    s += fmt::format("<text x='{:.1f}' y='{:.1f}' font-size='10' text-anchor='end'>track</text>",
                     w - 8, h - 2);
    s += "</svg>";
    return s;
}

std::string levelCard(const Json& l, const std::vector<std::string>& bands) {
    const std::string name = l["name"].get<std::string>();
    // The id is the target of the links in labPage's list of flagged levels, so both must build it
    // from the name in the same way.
    std::string s = fmt::format("<section class='level{}' id='{}'><h2>{}{}</h2>",
                                l["flags"].empty() ? "" : " flagged", escaped(name), escaped(name),
                                l["list"] == "pool" ? " <small>pool</small>" : "");
    const double rate = number(l, "winRate", -1);
    s += fmt::format("<p class='sum'>{} plays, won {}</p>", l["plays"].get<int>(),
                     rate < 0 ? std::string("-") : fmt::format("{:.0f}%", rate * 100));
    for (const Json& f : l["flags"])
        s += "<p class='flag'>" + escaped(f.get<std::string>()) + "</p>";
    s += "<div class='row'><div><h3>Win rate by skill</h3>" + bandsSvg(l, bands) + "</div>";
    const Json& fin = l["finale"];
    // Collected before the table is written, so the heading for purchases appears only when there
    // are some.
    std::string bought;
    for (const Json& b : fin["bought"])
        bought += fmt::format("<li>{} <small>({} plays)</small></li>",
                              escaped(b["what"].get<std::string>()), b["plays"].get<int>());
    s += "<div><h3>At the finish</h3><table>";
    s += fmt::format("<tr><th>stack</th><td>{}</td></tr>", quartileText(l["stackAtFinish"], ""));
    s += fmt::format("<tr><th>finale</th><td>{}</td></tr>", quartileText(fin["seconds"], " s"));
    s += fmt::format("<tr><th>it took</th><td>{}</td></tr>",
                     quartileText(fin["spent"], " banknotes"));
    s += fmt::format("<tr><th>time to play</th><td>{}</td></tr>",
                     quartileText(l["playSeconds"], " s"));
    s += "</table>";
    if (!bought.empty()) s += "<h3>The finale bought</h3><ul>" + bought + "</ul>";
    s += "</div></div>";
    const Json& losses = l["losses"];
    s += fmt::format("<h3>Where players lose ({} losses)</h3>", losses["count"].get<int>());
    // Without losses the card keeps the heading with its 0 but gets neither plot nor table.
    if (losses["count"].get<int>() > 0) {
        s += lossSvg(l);
        s += "<table class='losses'><tr><th>object</th><th>kind</th><th>losses</th><th>of "
             "plays</th><th>at</th></tr>";
        int shown = 0;
        for (const Json& o : losses["objects"]) {
            // The table ends after six objects, in the order the figures list them.
            if (++shown > 6) break;
            // The share is a fraction of the level's plays, so 0.25 shows as 25%. An object
            // without a position shows a dash.
            s += fmt::format(
                "<tr><td>{}</td><td>{}</td><td>{}</td><td>{:.0f}%</td><td>{}</td></tr>",
                escaped(o["object"].get<std::string>()), escaped(o["kind"].get<std::string>()),
                o["losses"].get<int>(), number(o, "share") * 100,
                o["z"].is_null() ? std::string("-") : fmt::format("{:g}", number(o, "z")));
        }
        s += "</table>";
    }
    s += "</section>";
    return s;
}

}  // namespace

std::string labPage(const Json& figures, const std::string& subtitle) {
    const std::vector<std::string> bands = figures["bands"];
    // The grid's columns are at least 560 pixels wide, which holds the 520 pixel loss plot plus
    // the card's padding and border.
    std::string s =
        "<!DOCTYPE html><html lang='en'><head><meta charset='utf-8'>"
        "<title>stackrun lab</title><style>"
        "body{font-family:sans-serif;margin:16px;color:#222;background:#fafafa}"
        "h1{margin:0 0 4px}h2{margin:0 0 4px;font-size:18px}h3{margin:8px 0 4px;font-size:13px;"
        "color:#555}section.level{background:#fff;border:1px solid #ddd;border-radius:6px;"
        "padding:10px;margin:10px 0}section.flagged{border-color:#d00}.flag{color:#d00;"
        "margin:2px 0;font-weight:bold}.sum{margin:2px 0;color:#444}.row{display:flex;gap:24px;"
        "flex-wrap:wrap}table{border-collapse:collapse;font-size:12px}th,td{text-align:left;"
        "padding:1px 8px 1px 0}ul{margin:2px 0;font-size:12px}.legend span{margin-right:14px;"
        "font-size:12px}.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(560px,"
        "1fr));gap:0 12px}</style></head><body>";
    s += "<h1>stackrun lab</h1><p>" + escaped(subtitle) + "</p>";
    s += "<h2>Difficulty curve: win rate over the level order</h2><p class='legend'>";
    // Uses the same index as curveSvg and bandsSvg, which is what ties a colour to its band.
    for (std::size_t b = 0; b < bands.size(); ++b)
        s += fmt::format("<span style='color:{}'>&#9632; {}</span>", bandColor(b),
                         escaped(bands[b]));
    s += fmt::format(
        "<span>&#9632; all players</span><span style='color:#a00'>- - floor {:.0f}%</span>"
        "<span style='color:#d00'>&#9675; breaks the ramp</span></p>",
        number(figures, "winRateFloor") * 100);
    s += curveSvg(figures);
    // One entry per flag, so a level with two flags is listed twice, each time linking to its
    // card.
    std::string flagged;
    for (const Json& l : figures["levels"])
        for (const Json& f : l["flags"])
            flagged +=
                fmt::format("<li><a href='#{0}'>{0}</a>: {1}</li>",
                            escaped(l["name"].get<std::string>()), escaped(f.get<std::string>()));
    if (!flagged.empty()) s += "<h3>Levels that break the ramp</h3><ul>" + flagged + "</ul>";
    s += "<div class='grid'>";
    for (const Json& l : figures["levels"]) s += levelCard(l, bands);
    s += "</div></body></html>\n";
    return s;
}

}  // namespace game
