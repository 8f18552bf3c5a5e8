// The plan generator: for each window of allowed reading lengths [shortest, 1.5 x shortest], a
// dynamic programme over the readings in turn, where reading d may only end within a band of
// verses around d times the mean. The band is a fixed number of mean readings wide, so each
// window costs a few passes over the verses whatever the count; the best reading to come before
// each verse is found on lower envelopes of lines in O(log n), not by trying every start.
#include <algorithm>
#include <cmath>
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
constexpr int MaxWindows = 40;
// How far, in mean readings, the end of reading d may stray from d times the mean; widened when
// no plan fits in it. Readings this far ahead of or behind the even pace would cost more than the
// plans kept in the band.
constexpr double BandReadings = 3;

// A reading from q seen from the verses p it may end before: with x = prefix[p] its cost so far
// is best[q] + (x - prefix[q] - mean)^2 = x^2 + slope x + intercept, so the cheapest start is the
// lowest line at x, x^2 being the same for all. x is taken from the start of the layer's band and
// best less the layer's cheapest, which keeps the terms small enough for doubles.
using Wide = double;
struct Line {
    Wide slope = 0;
    Wide intercept = 0;
    int q = 0;
};

Wide valueAt(const Line& l, Wide x) { return l.slope * x + l.intercept; }

// Whether `middle` is nowhere below both `outer` and `added`, their slopes in monotone order.
bool hidden(const Line& outer, const Line& middle, const Line& added) {
    const Wide across = outer.slope - added.slope;
    const Wide above = (middle.slope - outer.slope) * (added.intercept - outer.intercept) +
                       (middle.intercept - outer.intercept) * across;
    return across > 0 ? above >= 0 : above <= 0;
}

// The lower envelope of lines added with slopes in monotone order, each addition undoable: the
// position it took is found by binary search, so an undo only puts back the one line it replaced.
struct Envelope {
    std::vector<Line> lines;  // the envelope is lines[0, size)
    int size = 0;
    struct Undo {
        int at = -1;  // -1 when the line added was no use while the lines before it remain
        Line replaced;
        int size = 0;
        int q = 0;
    };
    std::vector<Undo> undo;
};

void add(Envelope& e, const Line& l) {
    Envelope::Undo record{-1, {}, e.size, l.q};
    int kept = e.size;
    const bool sameSlope = kept > 0 && e.lines[static_cast<std::size_t>(kept) - 1].slope == l.slope;
    if (sameSlope && e.lines[static_cast<std::size_t>(kept) - 1].intercept <= l.intercept) {
        e.undo.push_back(record);
        return;
    }
    if (sameSlope) --kept;
    // The lines hidden once l is in are a run at the end of the envelope.
    int low = 1, high = kept;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (hidden(e.lines[static_cast<std::size_t>(mid) - 1], e.lines[static_cast<std::size_t>(mid)], l)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    const int at = kept == 0 ? 0 : low;
    record.at = at;
    if (static_cast<std::size_t>(at) == e.lines.size()) {
        e.lines.push_back(l);
    } else {
        record.replaced = e.lines[static_cast<std::size_t>(at)];
        e.lines[static_cast<std::size_t>(at)] = l;
    }
    e.size = at + 1;
    e.undo.push_back(record);
}

void undoLast(Envelope& e) {
    const Envelope::Undo record = e.undo.back();
    e.undo.pop_back();
    if (record.at >= 0) e.lines[static_cast<std::size_t>(record.at)] = record.replaced;
    e.size = record.size;
}

void clear(Envelope& e) {
    e.lines.clear();
    e.size = 0;
    e.undo.clear();
}

// The lowest line at x, or nullptr; along an envelope the values at one x fall and then rise.
const Line* lowest(const Envelope& e, Wide x) {
    if (e.size == 0) return nullptr;
    int low = 0, high = e.size - 1;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (valueAt(e.lines[static_cast<std::size_t>(mid) + 1], x) >=
            valueAt(e.lines[static_cast<std::size_t>(mid)], x)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return &e.lines[static_cast<std::size_t>(low)];
}

// The lines of the starts q in a range whose both ends only move on. New starts go on the back
// envelope; the oldest leave from the front one, which holds its lines added newest first, so
// the oldest is always its last addition and leaves by an undo. When the front runs dry the back's
// lines are added to it afresh, each start at most once: O(log n) a start and a query.
struct SlidingLines {
    Envelope front;
    Envelope back;
    std::vector<Line> backLines;  // as added
};

void addLine(SlidingLines& s, const Line& l) {
    s.backLines.push_back(l);
    add(s.back, l);
}

void dropBefore(SlidingLines& s, int first) {
    for (;;) {
        if (!s.front.undo.empty()) {
            if (s.front.undo.back().q >= first) return;
            undoLast(s.front);
        } else if (!s.backLines.empty() && s.backLines.front().q < first) {
            for (auto it = s.backLines.rbegin(); it != s.backLines.rend(); ++it) add(s.front, *it);
            s.backLines.clear();
            clear(s.back);
        } else {
            return;
        }
    }
}

void clear(SlidingLines& s) {
    clear(s.front);
    clear(s.back);
    s.backLines.clear();
}

const Line* lowest(const SlidingLines& s, Wide x) {
    const Line* a = lowest(s.front, x);
    const Line* b = lowest(s.back, x);
    if (a == nullptr) return b;
    if (b == nullptr) return a;
    return valueAt(*b, x) < valueAt(*a, x) ? b : a;
}

struct Setup {
    std::vector<long long> prefix;  // prefix[p]: the weight of verses [0, p)
    // Where the book of verse p - 1 begins: a reading [q, p) from there on is inside one book,
    // and one book's reading always fits in 20 characters once abbreviated.
    std::vector<int> bookStart;
    // A reading [q, p) across books fits when startLength[q] + 1 + endLength[p] <= 20: written as a
    // span, abbreviated, it is its two ends and a dash, and its parts are never shorter.
    std::vector<int> startLength;
    std::vector<int> endLength;
    std::vector<double> cut;  // what ending a reading before verse p costs
    double mean = 0;
};

// The first q with prefix[q] >= weight.
int firstAtLeast(const std::vector<long long>& prefix, long long weight) {
    return static_cast<int>(std::lower_bound(prefix.begin(), prefix.end(), weight) - prefix.begin());
}
// The last q with prefix[q] <= weight, or -1.
int lastAtMost(const std::vector<long long>& prefix, long long weight) {
    return static_cast<int>(std::upper_bound(prefix.begin(), prefix.end(), weight) - prefix.begin()) - 1;
}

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

Setup makeSetup(const VerseTable& table, const std::vector<int>& weights, double mean) {
    Setup s;
    const int total = table.totalVerses;
    const std::size_t ends = static_cast<std::size_t>(total) + 1;
    s.prefix.assign(ends, 0);
    for (int v = 0; v < total; ++v)
        s.prefix[static_cast<std::size_t>(v) + 1] =
            s.prefix[static_cast<std::size_t>(v)] + weights[static_cast<std::size_t>(v)];
    s.bookStart.assign(ends, 0);
    for (const bible::Book& b : table.books) {
        const bible::Chapter& opening = table.chapters[static_cast<std::size_t>(b.firstChapter)];
        const bible::Chapter& closing = table.chapters[static_cast<std::size_t>(b.firstChapter + b.chapterCount - 1)];
        for (int p = opening.firstVerse + 1; p <= closing.firstVerse + closing.verses; ++p)
            s.bookStart[static_cast<std::size_t>(p)] = opening.firstVerse;
    }
    s.startLength.assign(ends, MaxReferenceLength);
    s.endLength.assign(ends, MaxReferenceLength);
    for (int v = 0; v < total; ++v) {
        s.startLength[static_cast<std::size_t>(v)] = abbreviatedSpanEnd(table, v, true);
        s.endLength[static_cast<std::size_t>(v) + 1] = abbreviatedSpanEnd(table, v, false);
    }
    s.cut = cutCosts(table, mean);
    s.mean = mean;
    return s;
}

// For reading d (1-based), the verses before which it may end are [first[d - 1], ...]; from[at[d - 1]
// + (p - first[d - 1])] is where it starts when it ends before p, -1 when it cannot end there.
struct Layers {
    std::vector<int> first;
    std::vector<std::size_t> at;
    std::vector<int> from;
};

// The cheapest plan of `count` readings that all weigh between `shortest` and `longest`, each
// ending within `band` words of its even place, or Infinity.
double solveWindow(const Setup& s, int count, int shortest, int longest, double band, Layers& out) {
    const int total = static_cast<int>(s.prefix.size()) - 1;
    const long long all = s.prefix.back();
    const double mean = s.mean;
    out.first.assign(static_cast<std::size_t>(count) + 1, 0);
    out.at.assign(static_cast<std::size_t>(count) + 1, 0);
    out.from.clear();
    // One set of lines for the starts inside the book of p, and one for each length of the start
    // of a span across books: a start before p's book may only be taken from the sets whose
    // length leaves room for p's end, so every line in a set that is asked is allowed. Splitting
    // the starts this way keeps the forbidden ones out of the envelopes rather than skipping them.
    SlidingLines sameBook;
    std::vector<SlidingLines> acrossBooks(static_cast<std::size_t>(MaxReferenceLength));
    std::vector<double> best{0.0}, next;
    int prevFirst = 0;
    for (int d = 1; d <= count; ++d) {
        const double even = mean * d;
        const double low =
            std::max({static_cast<double>(d) * shortest,
                      static_cast<double>(all - static_cast<long long>(count - d) * longest), even - band});
        const double high =
            std::min({static_cast<double>(d) * longest,
                      static_cast<double>(all - static_cast<long long>(count - d) * shortest), even + band});
        const int bandLow = d == count ? total : firstAtLeast(s.prefix, static_cast<long long>(std::ceil(low)));
        const int bandHigh =
            d == count ? total : std::min(total, lastAtMost(s.prefix, static_cast<long long>(std::floor(high))));
        if (bandLow > bandHigh) return Infinity;
        out.first[static_cast<std::size_t>(d)] = bandLow;
        out.at[static_cast<std::size_t>(d)] = out.from.size();
        out.from.resize(out.from.size() + static_cast<std::size_t>(bandHigh - bandLow + 1), -1);
        int* from = out.from.data() + out.at[static_cast<std::size_t>(d)];
        next.assign(static_cast<std::size_t>(bandHigh - bandLow + 1), Infinity);
        clear(sameBook);
        for (SlidingLines& set : acrossBooks) clear(set);
        const int prevLast = prevFirst + static_cast<int>(best.size()) - 1;
        int lo = prevFirst, nextSame = prevFirst, nextAcross = prevFirst;
        bool any = false;
        const long long origin = s.prefix[static_cast<std::size_t>(bandLow)];
        const double cheapest = *std::min_element(best.begin(), best.end());
        auto lineOf = [&](int q) {
            const Wide start = static_cast<Wide>(s.prefix[static_cast<std::size_t>(q)] - origin) + mean;
            return Line{-2 * start, start * start + (best[static_cast<std::size_t>(q - prevFirst)] - cheapest), q};
        };
        int hi = prevFirst - 1;
        for (int p = bandLow; p <= bandHigh; ++p) {
            const long long end = s.prefix[static_cast<std::size_t>(p)];
            while (lo <= prevLast && s.prefix[static_cast<std::size_t>(lo)] < end - longest) ++lo;
            while (hi < std::min(prevLast, p - 1) && s.prefix[static_cast<std::size_t>(hi) + 1] <= end - shortest) ++hi;
            const int inBook = s.bookStart[static_cast<std::size_t>(p)];
            for (; nextSame <= hi; ++nextSame) {
                if (nextSame >= inBook && best[static_cast<std::size_t>(nextSame - prevFirst)] < Infinity)
                    addLine(sameBook, lineOf(nextSame));
            }
            for (const int acrossTo = std::min(hi, inBook - 1); nextAcross <= acrossTo; ++nextAcross) {
                const int length = s.startLength[static_cast<std::size_t>(nextAcross)];
                if (length < MaxReferenceLength && best[static_cast<std::size_t>(nextAcross - prevFirst)] < Infinity)
                    addLine(acrossBooks[static_cast<std::size_t>(length)], lineOf(nextAcross));
            }
            const Wide x = static_cast<Wide>(end - origin);
            const Line* chosen = nullptr;
            auto consider = [&](SlidingLines& set, int first) {
                dropBefore(set, first);
                const Line* l = lowest(set, x);
                if (l != nullptr && (chosen == nullptr || valueAt(*l, x) < valueAt(*chosen, x))) chosen = l;
            };
            if (std::max(lo, inBook) <= hi) consider(sameBook, std::max(lo, inBook));
            if (lo < inBook && lo <= hi) {
                const int room = MaxReferenceLength - 1 - s.endLength[static_cast<std::size_t>(p)];
                for (int length = 0; length <= room; ++length)
                    consider(acrossBooks[static_cast<std::size_t>(length)], lo);
            }
            if (chosen == nullptr) continue;
            const int q = chosen->q;
            const double off = static_cast<double>(end - s.prefix[static_cast<std::size_t>(q)]) - mean;
            next[static_cast<std::size_t>(p - bandLow)] =
                best[static_cast<std::size_t>(q - prevFirst)] + off * off + s.cut[static_cast<std::size_t>(p)];
            from[p - bandLow] = q;
            any = true;
        }
        if (!any) return Infinity;
        best.swap(next);
        prevFirst = bandLow;
    }
    return best.front();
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
    const Setup setup = makeSetup(table, weights, mean);
    const int windows = std::min(MaxWindows, highest - lowest + 1);

    Layers bestLayers, scratch;
    double bestCost = Infinity;
    // The band only ever narrows the choice: widened until some window has a plan, up to the
    // whole table.
    for (double band = BandReadings * mean; bestCost == Infinity; band *= 2) {
        for (int w = 0; w < windows; ++w) {
            const int shortest = windows == 1 ? lowest : lowest + (highest - lowest) * w / (windows - 1);
            const int longest = static_cast<int>(std::floor(shortest * MaxLengthRatio));
            const double cost = solveWindow(setup, count, shortest, longest, band, scratch);
            if (cost < bestCost) {
                bestCost = cost;
                std::swap(bestLayers, scratch);
            }
        }
        if (band > static_cast<double>(all)) break;
    }
    if (bestCost == Infinity) return {};

    std::vector<Reading> readings(static_cast<std::size_t>(count));
    int p = total;
    for (int d = count; d >= 1; --d) {
        const std::size_t layer = static_cast<std::size_t>(d);
        const int q = bestLayers.from[bestLayers.at[layer] + static_cast<std::size_t>(p - bestLayers.first[layer])];
        readings[layer - 1] = {q, p - 1};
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
