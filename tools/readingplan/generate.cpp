// The plan generator: dynamic programming over the verses at which readings may start, one window
// of allowed lengths at a time, with every part plan dropped that can no longer beat the best in hand.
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
    // Where the book of verse p - 1 begins: a reading [q, p) from there on is inside one book,
    // and one book's reading always fits in 20 characters once abbreviated.
    std::vector<int> bookStart;
    // fits[offset[p] + (q - first[p])] for first[p] <= q < bookStart[p]: the reading [q, p)
    // across books can be written in 20 characters.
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
    c.bookStart.assign(c.prefix.size(), 0);
    for (const bible::Book& b : table.books) {
        const bible::Chapter& opening = table.chapters[static_cast<std::size_t>(b.firstChapter)];
        const bible::Chapter& closing = table.chapters[static_cast<std::size_t>(b.firstChapter + b.chapterCount - 1)];
        for (int p = opening.firstVerse + 1; p <= closing.firstVerse + closing.verses; ++p)
            c.bookStart[static_cast<std::size_t>(p)] = opening.firstVerse;
    }
    c.first.assign(c.prefix.size(), 0);
    c.offset.assign(c.prefix.size() + 1, 0);
    for (int p = 0; p <= total; ++p) {
        const long long end = c.prefix[static_cast<std::size_t>(p)];
        const int from = firstAtLeast(c.prefix, end - longest);
        const int to =
            std::min({p - 1, lastAtMost(c.prefix, end - shortest), c.bookStart[static_cast<std::size_t>(p)] - 1});
        c.first[static_cast<std::size_t>(p)] = from;
        c.offset[static_cast<std::size_t>(p)] = c.fits.size();
        for (int q = from; q <= to; ++q) {
            c.fits.push_back(formatReading(table, q, p - 1).size() <= static_cast<std::size_t>(MaxReferenceLength) ? 1
                                                                                                                   : 0);
        }
    }
    c.offset[c.prefix.size()] = c.fits.size();
    return c;
}

bool fitsAt(const Candidates& c, int q, int p) {
    if (q >= c.bookStart[static_cast<std::size_t>(p)]) return true;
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

constexpr int Unreachable = std::numeric_limits<int>::max();

// For each verse p, the fewest cuts inside a chapter that readings from p to the end need when
// every one weighs between `shortest` and `longest`, however many there are.
std::vector<int> splitsToEnd(const Candidates& c, const std::vector<double>& cut, int shortest, int longest) {
    const int total = static_cast<int>(c.prefix.size()) - 1;
    std::vector<int> splits(c.prefix.size(), Unreachable);
    splits[static_cast<std::size_t>(total)] = 0;
    int low = total + 1, high = total;  // the ends [low, high] of a reading from p
    for (int p = total - 1; p >= 0; --p) {
        const long long start = c.prefix[static_cast<std::size_t>(p)];
        while (low > p + 1 && c.prefix[static_cast<std::size_t>(low - 1)] - start >= shortest) --low;
        while (high > p && c.prefix[static_cast<std::size_t>(high)] - start > longest) --high;
        int fewest = Unreachable;
        for (int e = low; e <= high; ++e) {
            const int after = splits[static_cast<std::size_t>(e)];
            if (after == Unreachable) continue;
            fewest = std::min(fewest, after + (cut[static_cast<std::size_t>(e)] >= ChapterSplitCost ? 1 : 0));
        }
        splits[static_cast<std::size_t>(p)] = fewest;
    }
    return splits;
}

struct Solution {
    double cost = Infinity;
    int window = -1;
    // For reading d, the verses before which it may end form a band starting at layerFirst[d - 1];
    // choice[layerOffset[d - 1] + (p - layerFirst[d - 1])] is its length in verses when it ends before p.
    std::vector<int> layerFirst;
    std::vector<std::size_t> layerOffset;
    std::vector<std::uint16_t> choice;
    std::vector<double> best, next;  // the cheapest way to reach each verse, this reading and the next
};

// The cheapest plan whose readings all weigh between `shortest` and `longest`, when it beats the
// plan in hand: a part plan that already costs as much can never win, so it is dropped early.
// An equal cost wins only for an earlier window, which is the one a plain sweep would keep.
void solveWindow(const Candidates& c, const std::vector<double>& cut, const std::vector<int>& splits, int count,
                 double mean, int shortest, int longest, const Solution& rival, int window, Solution& out) {
    const int total = static_cast<int>(c.prefix.size()) - 1;
    const std::size_t width = static_cast<std::size_t>(total) + 1;
    const long long all = c.prefix.back();
    const double bound = rival.cost;
    const bool keepEqual = rival.window < 0 || window < rival.window;
    auto beaten = [&](double cost) { return keepEqual ? cost > bound : cost >= bound; };
    // The readings after d cost at least what they would if all were as long as each other, and
    // at least the cuts inside chapters that any readings of the window need to reach the end; a
    // little is taken off so that rounding never drops a plan that ties.
    auto restAtLeast = [&](int p, int d) {
        if (d == count) return 0.0;
        const double left = count - d;
        const double off = static_cast<double>(all - c.prefix[static_cast<std::size_t>(p)]) / left - mean;
        const double even = std::max(0.0, left * off * off * (1 - 1e-9) - 1.0);
        const int needed = splits[static_cast<std::size_t>(p)];
        return needed == Unreachable ? Infinity : even + needed * ChapterSplitCost * (1 - 1e-9);
    };
    out.cost = Infinity;
    out.window = window;
    out.layerFirst.assign(static_cast<std::size_t>(count), 0);
    out.layerOffset.assign(static_cast<std::size_t>(count) + 1, 0);
    out.choice.clear();
    out.best.assign(width, Infinity);
    out.next.assign(width, Infinity);
    out.best[0] = 0.0;
    int lastLow = 0, lastHigh = 0;  // where the readings so far can end
    for (int d = 1; d <= count; ++d) {
        // Where reading d can end and still leave the rest a place in the window.
        const long long low = std::max<long long>(static_cast<long long>(d) * shortest,
                                                  all - static_cast<long long>(count - d) * longest);
        const long long high = std::min<long long>(static_cast<long long>(d) * longest,
                                                   all - static_cast<long long>(count - d) * shortest);
        const int bandLow = firstAtLeast(c.prefix, low);
        const int bandHigh = std::min(total, lastAtMost(c.prefix, high));
        if (bandLow > bandHigh) return;
        out.layerFirst[static_cast<std::size_t>(d - 1)] = bandLow;
        out.layerOffset[static_cast<std::size_t>(d - 1)] = out.choice.size();
        out.choice.resize(out.choice.size() + static_cast<std::size_t>(bandHigh - bandLow + 1), 0);
        std::uint16_t* choice = out.choice.data() + out.layerOffset[static_cast<std::size_t>(d - 1)];
        // The readings that end before p start in [from, reach - 1]; both only move on as p does.
        int from = 0, reach = 0;
        int reachedLow = total + 1, reachedHigh = -1;
        for (int p = bandLow; p <= bandHigh; ++p) {
            const long long end = c.prefix[static_cast<std::size_t>(p)];
            while (c.prefix[static_cast<std::size_t>(from)] < end - longest) ++from;
            while (reach < p && c.prefix[static_cast<std::size_t>(reach)] <= end - shortest) ++reach;
            double bestHere = Infinity;
            int bestQ = -1;
            const int inBook = c.bookStart[static_cast<std::size_t>(p)];
            const double* best = out.best.data();
            const int* prefix = c.prefix.data();
            for (int q = std::max(from, lastLow), to = std::min(reach - 1, lastHigh); q <= to; ++q) {
                if (best[q] == Infinity || (q < inBook && !fitsAt(c, q, p))) continue;
                const double off = static_cast<double>(end - prefix[q]) - mean;
                const double here = best[q] + off * off;
                if (here < bestHere) {
                    bestHere = here;
                    bestQ = q;
                }
            }
            if (bestQ < 0 || p - bestQ > std::numeric_limits<std::uint16_t>::max()) continue;
            const double cost = bestHere + cut[static_cast<std::size_t>(p)];
            if (beaten(cost + restAtLeast(p, d))) continue;
            out.next[static_cast<std::size_t>(p)] = cost;
            choice[p - bandLow] = static_cast<std::uint16_t>(p - bestQ);
            reachedLow = std::min(reachedLow, p);
            reachedHigh = p;
        }
        std::fill(out.best.begin() + lastLow, out.best.begin() + lastHigh + 1, Infinity);
        out.best.swap(out.next);
        if (reachedHigh < 0) return;
        lastLow = reachedLow;
        lastHigh = reachedHigh;
    }
    out.cost = out.best[static_cast<std::size_t>(total)];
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

    // The windows that need the fewest cuts inside chapters are solved first, so that the plan in
    // hand soon rules out most of every other window.
    const int windows = std::min(MaxWindows, highest - lowest + 1);
    struct Window {
        int shortest = 0;
        int longest = 0;
        std::vector<int> splits;
    };
    std::vector<Window> window(static_cast<std::size_t>(windows));
    std::vector<int> order;
    for (int w = 0; w < windows; ++w) {
        Window& it = window[static_cast<std::size_t>(w)];
        it.shortest = windows == 1 ? lowest : lowest + (highest - lowest) * w / (windows - 1);
        it.longest = static_cast<int>(std::floor(it.shortest * MaxLengthRatio));
        it.splits = splitsToEnd(candidates, cut, it.shortest, it.longest);
        if (it.splits[0] != Unreachable) order.push_back(w);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return window[static_cast<std::size_t>(a)].splits[0] < window[static_cast<std::size_t>(b)].splits[0];
    });
    Solution best;
    Solution scratch;
    for (int w : order) {
        const Window& it = window[static_cast<std::size_t>(w)];
        solveWindow(candidates, cut, it.splits, count, mean, it.shortest, it.longest, best, w, scratch);
        if (scratch.cost < best.cost || (scratch.cost == best.cost && scratch.cost != Infinity && w < best.window)) {
            std::swap(best, scratch);
        }
    }
    if (best.cost == Infinity) return {};

    std::vector<Reading> readings(static_cast<std::size_t>(count));
    int p = total;
    for (int d = count; d >= 1; --d) {
        const std::size_t layer = static_cast<std::size_t>(d - 1);
        const int q = p - best.choice[best.layerOffset[layer] + static_cast<std::size_t>(p - best.layerFirst[layer])];
        readings[layer] = {q, p - 1};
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
