// The span set: screen pixels covered by rectangles, as horizontal bands of sorted column
// spans in storage sized once for the screen, for the visibility pass.
#include "sprite/span_set_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Columns [x1, x2) of one band; a band's spans are sorted, apart and not touching.
struct Span {
    std::uint16_t x1;
    std::uint16_t x2;
};

// A word of the bitmap of band starts.
using Word = unsigned long;
constexpr int WORD_BITS = static_cast<int>(sizeof(Word) * 8);

} // namespace

// The bands partition the rows of the bounds, top to bottom, and neighbours never have
// equal spans. A band is named by its first row: a bit of `starts` marks it, and the
// band's successor, span count, mark and spans sit at that row in arrays of one entry per
// row, so that splitting and joining bands moves no other band. A span and the gap after
// it take two columns, so a band has at most half as many spans as columns, rounded up.
struct SpanSet {
    int slotCapacity;
    int top;            // the bounds' rows [top, bottom)
    int bottom;
    int bandCount;
    unsigned additions; // since the last clear
    Word *starts;       // bit y: a band starts at row y
    int *nexts;         // the first row of the next band (the bottom for the last)
    int *counts;        // the spans of the band starting at each row
    unsigned *changed;  // the number of the last addition that changed that band's spans
    Span *spans;        // slotCapacity spans for each row
};

namespace {

Span *SpansAt(const SpanSet *set, int row)
{
    return set->spans + static_cast<std::ptrdiff_t>(row) * set->slotCapacity;
}

// The first row of the band that holds row y of the bounds.
int BandAt(const SpanSet *set, int y)
{
    int w = y / WORD_BITS;
    // The bits of rows y and above it in y's word.
    Word bits = set->starts[w] & (~Word(0) >> (WORD_BITS - 1 - y % WORD_BITS));
    // The bounds' top row always starts a band.
    while (bits == 0)
        bits = set->starts[--w];
    return w * WORD_BITS + (WORD_BITS - 1 - __builtin_clzl(bits));
}

// The first row of the band after the one starting at row y: the bounds' bottom if none.
int NextBand(const SpanSet *set, int y)
{
    return set->nexts[y];
}

// Splits the band starting at row b at row y, strictly inside it.
void SplitBand(SpanSet *set, int b, int y)
{
    set->starts[y / WORD_BITS] |= Word(1) << (y % WORD_BITS);
    set->nexts[y] = set->nexts[b];
    set->nexts[b] = y;
    const int count = set->counts[b];
    const Span *from = SpansAt(set, b);
    Span *to = SpansAt(set, y);
    for (int k = 0; k < count; k++)
        to[k] = from[k];
    set->counts[y] = count;
    set->changed[y] = set->changed[b];
    set->bandCount++;
}

// Joins the band starting at row b into the one above it, starting at row a, whose spans
// are the same. Against the band after them the joined band is what band b was, so it
// takes over band b's mark.
void JoinBands(SpanSet *set, int a, int b)
{
    set->starts[b / WORD_BITS] &= ~(Word(1) << (b % WORD_BITS));
    set->nexts[a] = set->nexts[b];
    set->changed[a] = set->changed[b];
    set->bandCount--;
}

bool SameSpans(const SpanSet *set, int a, int b)
{
    const int count = set->counts[a];
    if (count != set->counts[b])
        return false;
    const Span *x = SpansAt(set, a);
    const Span *y = SpansAt(set, b);
    for (int k = 0; k < count; k++)
        if (x[k].x1 != y[k].x1 || x[k].x2 != y[k].x2)
            return false;
    return true;
}

// True when one of the spans holds columns [x1, x2): the band leaves nothing of them.
// *from is then or otherwise the first span not left of x1. Inline in the walks: most
// bands they meet hide the box.
__attribute__((always_inline)) inline bool HidesColumns(const Span *span, const Span *spansEnd, int x1, int x2,
                                                        const Span **from)
{
    // Spans left of the box leave no gap in it.
    while (span != spansEnd && span->x2 <= x1)
        span++;
    *from = span;
    return span != spansEnd && span->x1 <= x1 && span->x2 >= x2;
}

// Joins the bands from the one starting at row firstChanged to the one starting at row
// lastChanged, which an addition changed, with neighbours whose spans came to be the same.
void JoinChangedBands(SpanSet *set, int firstChanged, int lastChanged, unsigned addition)
{
    int a = firstChanged > set->top ? BandAt(set, firstChanged - 1) : firstChanged;
    while (a <= lastChanged) {
        const int b = NextBand(set, a);
        if (b >= set->bottom)
            return;
        if ((set->changed[a] == addition || set->changed[b] == addition) && SameSpans(set, a, b))
            JoinBands(set, a, b);
        else
            a = b;
    }
}

} // namespace

SpanSet *SpanSet_Create(int width, int height)
{
    if (width < 1 || height < 1 || width > UINT16_MAX)
        return nullptr;
    SpanSet *set = static_cast<SpanSet *>(std::malloc(sizeof(SpanSet)));
    if (set == nullptr)
        return nullptr;
    set->slotCapacity = (width + 1) / 2;
    const std::size_t rows = static_cast<std::size_t>(height);
    const std::size_t words = (rows + WORD_BITS - 1) / WORD_BITS;
    set->starts = static_cast<Word *>(std::calloc(words, sizeof(Word)));
    set->nexts = static_cast<int *>(std::malloc(sizeof(int) * rows));
    set->counts = static_cast<int *>(std::malloc(sizeof(int) * rows));
    set->changed = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * rows));
    set->spans = static_cast<Span *>(std::malloc(sizeof(Span) * rows * static_cast<std::size_t>(set->slotCapacity)));
    if (set->starts == nullptr || set->nexts == nullptr || set->counts == nullptr || set->changed == nullptr ||
        set->spans == nullptr) {
        SpanSet_Destroy(set);
        return nullptr;
    }
    set->top = 0;
    set->bottom = 0;
    SpanSet_Clear(set, {0, 0, width, height});
    return set;
}

void SpanSet_Destroy(SpanSet *set)
{
    if (set == nullptr)
        return;
    std::free(set->starts);
    std::free(set->nexts);
    std::free(set->counts);
    std::free(set->changed);
    std::free(set->spans);
    std::free(set);
}

void SpanSet_Clear(SpanSet *set, const ScreenBox &bounds)
{
    // Only the words that the last bounds' rows used can hold bits.
    if (set->bottom > set->top) {
        for (int w = set->top / WORD_BITS; w <= (set->bottom - 1) / WORD_BITS; w++)
            set->starts[w] = 0;
    }
    set->additions = 0;
    // An empty clip rectangle may lie beyond the screen's rows; nothing is added or asked.
    if (bounds.y1 >= bounds.y2) {
        set->top = set->bottom = 0;
        set->bandCount = 0;
        return;
    }
    set->top = bounds.y1;
    set->bottom = bounds.y2;
    set->starts[bounds.y1 / WORD_BITS] = Word(1) << (bounds.y1 % WORD_BITS);
    set->nexts[bounds.y1] = bounds.y2;
    set->counts[bounds.y1] = 0;
    set->changed[bounds.y1] = 0;
    set->bandCount = 1;
}

void SpanSet_Add(SpanSet *set, const ScreenBox &box)
{
    // The walk that also asks, given no room for parts.
    ScreenBox extent;
    SpanSet_AddUncovered(set, box, nullptr, 0, &extent);
}

bool SpanSet_CoversAll(const SpanSet *set, const ScreenBox &bounds)
{
    if (set->bandCount != 1 || set->counts[set->top] != 1)
        return false;
    const Span &only = SpansAt(set, set->top)[0];
    return only.x1 <= bounds.x1 && only.x2 >= bounds.x2;
}

namespace {

// What a walk down the bands gathers of a box's uncovered parts: the parts of the last band
// that had any, so that a band whose gaps are the same extends them downwards instead of
// adding its own.
struct PartWriter {
    ScreenBox *parts;
    int capacity;
    int count;
    bool overflow;
    int groupFirst;
    int groupCount;
    int groupBottom;
};

// Ends the gaps just written at parts [first, w->count) of rows [top, bottom): where they
// are those of the band above, that group of parts grows down over them instead.
__attribute__((always_inline)) inline void GroupGaps(PartWriter *w, int first, int top, int bottom)
{
    ScreenBox *const parts = w->parts;
    const int added = w->count - first;
    bool same = added == w->groupCount && w->groupBottom == top;
    for (int g = 0; same && g < added; g++)
        same = parts[first + g].x1 == parts[w->groupFirst + g].x1 && parts[first + g].x2 == parts[w->groupFirst + g].x2;
    if (same) {
        for (int g = 0; g < added; g++)
            parts[w->groupFirst + g].y2 = bottom;
        w->count = first;
    } else {
        w->groupFirst = first;
        w->groupCount = added;
    }
    w->groupBottom = bottom;
}

// Writes the gaps that spans [span, spansEnd) leave in columns [x1, x2), rows [top,
// bottom), unless the room ran out before; `span` is the first span not left of x1.
__attribute__((always_inline)) inline void WriteGaps(PartWriter *w, const Span *span, const Span *spansEnd, int x1,
                                                     int x2, int top, int bottom)
{
    if (w->overflow)
        return;
    ScreenBox *const parts = w->parts;
    int count = w->count;
    const int first = count;
    for (int x = x1;; span++) {
        const int gapEnd = span != spansEnd ? std::min<int>(span->x1, x2) : x2;
        if (gapEnd > x) {
            if (count == w->capacity) {
                w->overflow = true;
                return;
            }
            parts[count++] = {x, top, gapEnd, bottom};
        }
        if (span == spansEnd || span->x2 >= x2)
            break;
        x = span->x2;
    }
    w->count = count;
    GroupGaps(w, first, top, bottom);
}

// Writes the gaps that a band's spans leave in columns [x1, x2) of rows [top, bottom),
// unless the room ran out before, and puts the columns into the spans in the same pass:
// the spans they overlap or touch become one. `from` is the first span not left of x1.
__attribute__((always_inline)) inline void FillGaps(PartWriter *w, Span *spans, int *countAt, Span *from, int x1,
                                                    int x2, int top, int bottom)
{
    const int count = *countAt;
    Span *const end = spans + count;
    // The spans the columns overlap or touch, [first, last): one that ends at x1 too.
    Span *const first = from != spans && from[-1].x2 == x1 ? from - 1 : from;
    Span *last = from;
    const int partsBefore = w->count;
    int x = x1;
    for (; last != end && last->x1 <= x2; last++) {
        if (last->x1 > x && !w->overflow) {
            if (w->count == w->capacity)
                w->overflow = true;
            else
                w->parts[w->count++] = {x, top, static_cast<int>(last->x1), bottom};
        }
        x = last->x2;
    }
    if (x < x2 && !w->overflow) {
        if (w->count == w->capacity)
            w->overflow = true;
        else
            w->parts[w->count++] = {x, top, x2, bottom};
    }
    if (!w->overflow)
        GroupGaps(w, partsBefore, top, bottom);

    const int removed = static_cast<int>(last - first);
    const int x1New = removed > 0 ? std::min<int>(x1, first->x1) : x1;
    const int x2New = removed > 0 ? std::max<int>(x2, last[-1].x2) : x2;
    // Spans [first, last) give way to the one new span.
    const int tail = static_cast<int>(end - last);
    if (removed > 1) {
        for (int k = 0; k < tail; k++)
            first[1 + k] = last[k];
    } else if (removed == 0) {
        for (int k = tail - 1; k >= 0; k--)
            first[1 + k] = last[k];
    }
    *countAt = count - removed + 1;
    *first = {static_cast<std::uint16_t>(x1New), static_cast<std::uint16_t>(x2New)};
}

// The walk's answer, as SpanSet_Uncovered returns it.
int FinishParts(const PartWriter &w, const ScreenBox &box, ScreenBox *extent)
{
    if (w.overflow) {
        *extent = box;
        return -1;
    }
    if (w.count > 0) {
        ScreenBox e = w.parts[0];
        for (int k = 1; k < w.count; k++) {
            e.x1 = std::min(e.x1, w.parts[k].x1);
            e.x2 = std::max(e.x2, w.parts[k].x2);
            e.y2 = std::max(e.y2, w.parts[k].y2);
        }
        *extent = e;
    }
    return w.count;
}

} // namespace

int SpanSet_Uncovered(const SpanSet *set, const ScreenBox &box, ScreenBox *parts, int capacity, ScreenBox *extent)
{
    PartWriter w = {parts, capacity, 0, false, 0, 0, 0};
    for (int b = BandAt(set, box.y1); b < box.y2 && !w.overflow;) {
        const int next = NextBand(set, b);
        const Span *const spans = SpansAt(set, b);
        const Span *const spansEnd = spans + set->counts[b];
        const Span *span;
        if (HidesColumns(spans, spansEnd, box.x1, box.x2, &span))
            w.groupCount = 0;
        else
            WriteGaps(&w, span, spansEnd, box.x1, box.x2, std::max(b, box.y1), std::min(next, box.y2));
        b = next;
    }
    return FinishParts(w, box, extent);
}

int SpanSet_AddUncovered(SpanSet *set, const ScreenBox &box, ScreenBox *parts, int capacity, ScreenBox *extent)
{
    PartWriter w = {parts, capacity, 0, false, 0, 0, 0};
    const unsigned addition = ++set->additions;
    int firstChanged = -1;
    int lastChanged = -1;
    // One walk: each band's gaps are written before the box goes into it. A band that
    // already hides the box's columns stays as it is, unsplit: only the others change, and
    // only they can come to equal a neighbour. (Such a band also ends a group of parts:
    // the next band's gaps start below the group's bottom.)
    const int x1 = box.x1;
    const int x2 = box.x2;
    const int y2 = box.y2;
    for (int b = BandAt(set, box.y1); b < y2;) {
        int next;
        const Span *spansEnd;
        const Span *span;
        // Most bands hide the box: a loop of their own passes them.
        for (;;) {
            next = NextBand(set, b);
            const Span *const spans = SpansAt(set, b);
            spansEnd = spans + set->counts[b];
            if (!HidesColumns(spans, spansEnd, x1, x2, &span))
                break;
            b = next;
            if (b >= y2)
                goto walked;
        }
        // The band's spans are copied into those that splitting it makes.
        const std::ptrdiff_t at = span - SpansAt(set, b);
        int changed = b;
        if (b < box.y1) {
            SplitBand(set, b, box.y1);
            changed = box.y1;
        }
        if (next > y2)
            SplitBand(set, changed, y2);
        Span *const spans = SpansAt(set, changed);
        FillGaps(&w, spans, &set->counts[changed], spans + at, x1, x2, changed, std::min(next, y2));
        set->changed[changed] = addition;
        if (firstChanged < 0)
            firstChanged = changed;
        lastChanged = changed;
        b = next;
    }
walked:
    if (firstChanged >= 0)
        JoinChangedBands(set, firstChanged, lastChanged, addition);
    return FinishParts(w, box, extent);
}
