// The plan generator: dynamic programming over the verses at which readings may start.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tools/readingplan/plan.hpp"

namespace readingplan {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// A cut inside a chapter outweighs any evenness it buys: such cuts are kept to the fewest that the
// length ratio needs. Where one is made, a verse that opens a passage is preferred, and so is a
// cut that leaves more than a scrap of the chapter on either side; these are weighed against
// evenness, as fractions of the squared mean length.
constexpr double ChapterSplitCost = 1e11;
constexpr double NotAtOpeningShare = 0.1;
constexpr double ScrapShare = 0.2;
constexpr int ScrapVerses = 5;
// Windows of allowed reading lengths tried; each is [shortest, 1.5 x shortest].
constexpr int MaxWindows = 120;

struct Candidates {
    std::vector<int> prefix;  // prefix[p]: the weight of verses [0, p)
    // fits[offset[p] + (q - first[p])]: the reading [q, p) can be written in 20 characters.
    std::vector<int> first;
    std::vector<std::size_t> offset;
    std::vector<std::uint8_t> fits;
};

// The first q with prefix[q] >= weight.
int firstAtLeast(const std::vector<int>& prefix, long long weight) {
    return static_cast<int>(std::lower_bound(prefix.begin(), prefix.end(), weight) - prefix.begin());
}
// The last q with prefix[q] <= weight, or -1.
int lastAtMost(const std::vector<int>& prefix, long long weight) {
    return static_cast<int>(std::upper_bound(prefix.begin(), prefix.end(), weight) - prefix.begin()) - 1;
}

Candidates findCandidates(const VerseTable& table, const std::vector<int>& weights, int shortest, int longest) {
    Candidates c;
    const int total = table.totalVerses;
    c.prefix.assign(static_cast<std::size_t>(total) + 1, 0);
    for (int v = 0; v < total; ++v)
        c.prefix[static_cast<std::size_t>(v) + 1] =
            c.prefix[static_cast<std::size_t>(v)] + weights[static_cast<std::size_t>(v)];
    c.first.assign(c.prefix.size(), 0);
    c.offset.assign(c.prefix.size() + 1, 0);
    for (int p = 0; p <= total; ++p) {
        const long long end = c.prefix[static_cast<std::size_t>(p)];
        const int from = firstAtLeast(c.prefix, end - longest);
        const int to = std::min(p - 1, lastAtMost(c.prefix, end - shortest));
        c.first[static_cast<std::size_t>(p)] = from;
        c.offset[static_cast<std::size_t>(p)] = c.fits.size();
        for (int q = from; q <= to; ++q) {
            c.fits.push_back(formatReading(table, q, p - 1).size() <= static_cast<std::size_t>(MaxReferenceLength));
        }
    }
    c.offset[c.prefix.size()] = c.fits.size();
    return c;
}

bool fitsAt(const Candidates& c, int q, int p) {
    const int k = q - c.first[static_cast<std::size_t>(p)];
    const std::size_t at = c.offset[static_cast<std::size_t>(p)] + static_cast<std::size_t>(k);
    return k >= 0 && at < c.offset[static_cast<std::size_t>(p) + 1] && c.fits[at] != 0;
}

// What it costs to end a reading before verse p.
std::vector<double> cutCosts(const VerseTable& table, double mean) {
    std::vector<double> cost(static_cast<std::size_t>(table.totalVerses) + 1, 0.0);
    for (const bible::Chapter& c : table.chapters) {
        for (int before = 1; before < c.verses; ++before) {
            const int p = c.firstVerse + before;
            double here = ChapterSplitCost;
            if (!table.opensPassage.empty() && !table.opensPassage[static_cast<std::size_t>(p)]) {
                here += NotAtOpeningShare * mean * mean;
            }
            if (std::min(before, c.verses - before) < ScrapVerses) here += ScrapShare * mean * mean;
            cost[static_cast<std::size_t>(p)] = here;
        }
    }
    return cost;
}

struct Solution {
    double cost = Infinity;
    std::vector<std::uint16_t> choice;  // [(d - 1) * (total + 1) + p]: the length in verses of reading d
};

// The cheapest plan whose readings all weigh between `shortest` and `longest`.
void solveWindow(const Candidates& c, const std::vector<double>& cut, int count, double mean, int shortest, int longest,
                 Solution& scratch) {
    const int total = static_cast<int>(c.prefix.size()) - 1;
    const std::size_t width = static_cast<std::size_t>(total) + 1;
    const long long all = c.prefix.back();
    scratch.choice.assign(static_cast<std::size_t>(count) * width, 0);
    std::vector<double> best(width, Infinity), next(width, Infinity);
    best[0] = 0.0;
    for (int d = 1; d <= count; ++d) {
        std::fill(next.begin(), next.end(), Infinity);
        // Where reading d can end and still leave the rest a place in the window.
        const long long low = std::max<long long>(static_cast<long long>(d) * shortest,
                                                  all - static_cast<long long>(count - d) * longest);
        const long long high = std::min<long long>(static_cast<long long>(d) * longest,
                                                   all - static_cast<long long>(count - d) * shortest);
        for (int p = firstAtLeast(c.prefix, low); p <= total && c.prefix[static_cast<std::size_t>(p)] <= high; ++p) {
            const long long end = c.prefix[static_cast<std::size_t>(p)];
            const int from = firstAtLeast(c.prefix, end - longest);
            const int to = std::min(p - 1, lastAtMost(c.prefix, end - shortest));
            double bestHere = Infinity;
            int bestQ = -1;
            for (int q = from; q <= to; ++q) {
                if (best[static_cast<std::size_t>(q)] == Infinity || !fitsAt(c, q, p)) continue;
                const double off = static_cast<double>(end - c.prefix[static_cast<std::size_t>(q)]) - mean;
                const double here = best[static_cast<std::size_t>(q)] + off * off;
                if (here < bestHere) {
                    bestHere = here;
                    bestQ = q;
                }
            }
            if (bestQ < 0 || p - bestQ > std::numeric_limits<std::uint16_t>::max()) continue;
            next[static_cast<std::size_t>(p)] = bestHere + cut[static_cast<std::size_t>(p)];
            scratch.choice[static_cast<std::size_t>(d - 1) * width + static_cast<std::size_t>(p)] =
                static_cast<std::uint16_t>(p - bestQ);
        }
        best.swap(next);
    }
    scratch.cost = best[static_cast<std::size_t>(total)];
}

}  // namespace

std::vector<std::string> generatePlan(const VerseTable& table, int count, PlanStats* stats) {
    const int total = table.totalVerses;
    if (count <= 0 || total < count) return {};
    const std::vector<int> weights = verseWeights(table);
    long long all = 0;
    for (int w : weights) all += w;
    const double mean = static_cast<double>(all) / count;
    // The shortest reading is at most the mean, and 1.5 times it at least the mean.
    const int lowest = static_cast<int>(std::ceil(mean / MaxLengthRatio));
    const int highest = static_cast<int>(std::floor(mean));
    if (lowest > highest) return {};
    const Candidates candidates =
        findCandidates(table, weights, lowest, static_cast<int>(std::floor(highest * MaxLengthRatio)));
    const std::vector<double> cut = cutCosts(table, mean);

    Solution best;
    Solution scratch;
    const int windows = std::min(MaxWindows, highest - lowest + 1);
    for (int w = 0; w < windows; ++w) {
        const int shortest = windows == 1 ? lowest : lowest + (highest - lowest) * w / (windows - 1);
        const int longest = static_cast<int>(std::floor(shortest * MaxLengthRatio));
        solveWindow(candidates, cut, count, mean, shortest, longest, scratch);
        if (scratch.cost < best.cost) std::swap(best, scratch);
    }
    if (best.cost == Infinity) return {};

    const std::size_t width = static_cast<std::size_t>(total) + 1;
    std::vector<Reading> readings(static_cast<std::size_t>(count));
    int p = total;
    for (int d = count; d >= 1; --d) {
        const int q = p - best.choice[static_cast<std::size_t>(d - 1) * width + static_cast<std::size_t>(p)];
        readings[static_cast<std::size_t>(d - 1)] = {q, p - 1};
        p = q;
    }
    const BookStyle style = planStyle(table, readings);
    std::vector<std::string> plan;
    plan.reserve(readings.size());
    for (const Reading& r : readings) plan.push_back(formatReading(table, r.first, r.last, style));
    if (stats != nullptr) *stats = measurePlan(table, readings);
    return plan;
}

}  // namespace readingplan
