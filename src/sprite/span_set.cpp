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

// Rows [y1, y2), whose spans are the first `count` of a storage slot.
struct Band {
    int y1;
    int y2;
    int count;
    unsigned changed; // the number of the last addition that changed the spans
    Span *spans;
};

} // namespace

// The bands partition the rows of the bounds, top to bottom, and neighbours never have
// equal spans. A band has at least one row, so there are at most as many bands as rows,
// and a span and the gap after it take two columns, so a band has at most half as many
// spans as columns: storage of one slot per row, plus one, always suffices.
struct SpanSet {
    int slotCapacity;
    int slotCount;
    int bandCount;
    Band *bands;
    Span **freeSlots; // slots given back by joined bands
    int freeCount;
    int unusedSlot;   // slots from here on have not been used since the last clear
    unsigned additions; // since the last clear
    Span *spans;
};

namespace {

Span *SlotSpans(const SpanSet *set, int slot)
{
    return set->spans + static_cast<std::ptrdiff_t>(slot) * set->slotCapacity;
}

Span *TakeSlot(SpanSet *set)
{
    return set->freeCount > 0 ? set->freeSlots[--set->freeCount] : SlotSpans(set, set->unusedSlot++);
}

// Bands hold a few spans and the band list is short: plain loops beat library calls.
template <typename T> void CopyUp(T *to, const T *from, int count)
{
    for (int k = 0; k < count; k++)
        to[k] = from[k];
}

template <typename T> void CopyDown(T *to, const T *from, int count)
{
    for (int k = count - 1; k >= 0; k--)
        to[k] = from[k];
}

// The band that holds row y of the bounds.
int FindBand(const SpanSet *set, int y)
{
    int low = 0;
    int high = set->bandCount - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (set->bands[middle].y1 <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// Splits band i at row y, strictly inside it: band i keeps the rows above y.
void SplitBand(SpanSet *set, int i, int y)
{
    Span *slot = TakeSlot(set);
    const Band old = set->bands[i];
    CopyUp(slot, old.spans, old.count);
    CopyDown(&set->bands[i + 2], &set->bands[i + 1], set->bandCount - i - 1);
    set->bands[i].y2 = y;
    set->bands[i + 1] = {y, old.y2, old.count, old.changed, slot};
    set->bandCount++;
}

// Joins band i + 1 into band i, whose spans are the same. Against band i + 2 the joined
// band is what band i + 1 was, so it takes over band i + 1's mark.
void JoinBands(SpanSet *set, int i)
{
    set->freeSlots[set->freeCount++] = set->bands[i + 1].spans;
    set->bands[i].y2 = set->bands[i + 1].y2;
    set->bands[i].changed = set->bands[i + 1].changed;
    CopyUp(&set->bands[i + 1], &set->bands[i + 2], set->bandCount - i - 2);
    set->bandCount--;
}

bool SameSpans(const Band &a, const Band &b)
{
    if (a.count != b.count)
        return false;
    const Span *x = a.spans;
    const Span *y = b.spans;
    for (int k = 0; k < a.count; k++)
        if (x[k].x1 != y[k].x1 || x[k].x2 != y[k].x2)
            return false;
    return true;
}

// True when one span of the band holds columns [x1, x2): the band leaves nothing of them.
// *from is then or otherwise the band's first span not left of x1. Inline in the walks:
// most bands they meet hide the box.
__attribute__((always_inline)) inline bool HidesColumns(const Band &band, int x1, int x2, const Span **from)
{
    const Span *span = band.spans;
    const Span *const spansEnd = span + band.count;
    // Spans left of the box leave no gap in it.
    while (span != spansEnd && span->x2 <= x1)
        span++;
    *from = span;
    return span != spansEnd && span->x1 <= x1 && span->x2 >= x2;
}

// Adds columns [x1, x2) to a band; spans it overlaps or touches become one.
void AddSpan(Band *band, int x1, int x2)
{
    Span *spans = band->spans;
    int first = 0;
    while (first < band->count && spans[first].x2 < x1)
        first++;
    int last = first;
    while (last < band->count && spans[last].x1 <= x2)
        last++;
    if (first < last) {
        x1 = std::min<int>(x1, spans[first].x1);
        x2 = std::max<int>(x2, spans[last - 1].x2);
    }
    // Spans [first, last) give way to the one new span.
    const int tail = band->count - last;
    if (last > first + 1)
        CopyUp(spans + first + 1, spans + last, tail);
    else if (last == first)
        CopyDown(spans + first + 1, spans + last, tail);
    band->count = first + 1 + tail;
    spans[first] = {static_cast<std::uint16_t>(x1), static_cast<std::uint16_t>(x2)};
}

// Joins the bands [firstChanged, lastChanged] that an addition changed with neighbours
// whose spans came to be the same.
void JoinChangedBands(SpanSet *set, int firstChanged, int lastChanged, unsigned addition)
{
    int j = std::max(firstChanged - 1, 0);
    int end = std::min(lastChanged + 1, set->bandCount - 1);
    while (j < end) {
        const Band &a = set->bands[j];
        const Band &b = set->bands[j + 1];
        if ((a.changed == addition || b.changed == addition) && SameSpans(a, b)) {
            JoinBands(set, j);
            end--;
        } else {
            j++;
        }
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
    set->slotCount = height + 1;
    set->bands = static_cast<Band *>(std::malloc(sizeof(Band) * static_cast<std::size_t>(set->slotCount)));
    set->freeSlots = static_cast<Span **>(std::malloc(sizeof(Span *) * static_cast<std::size_t>(set->slotCount)));
    set->spans = static_cast<Span *>(
        std::malloc(sizeof(Span) * static_cast<std::size_t>(set->slotCount) * static_cast<std::size_t>(set->slotCapacity)));
    if (set->bands == nullptr || set->freeSlots == nullptr || set->spans == nullptr) {
        SpanSet_Destroy(set);
        return nullptr;
    }
    SpanSet_Clear(set, {0, 0, width, height});
    return set;
}

void SpanSet_Destroy(SpanSet *set)
{
    if (set == nullptr)
        return;
    std::free(set->bands);
    std::free(set->freeSlots);
    std::free(set->spans);
    std::free(set);
}

void SpanSet_Clear(SpanSet *set, const ScreenBox &bounds)
{
    set->bandCount = 1;
    set->bands[0] = {bounds.y1, bounds.y2, 0, 0, SlotSpans(set, 0)};
    set->freeCount = 0;
    set->unusedSlot = 1;
    set->additions = 0;
}

void SpanSet_Add(SpanSet *set, const ScreenBox &box)
{
    // The walk that also asks, given no room for parts.
    ScreenBox extent;
    SpanSet_AddUncovered(set, box, nullptr, 0, &extent);
}

bool SpanSet_CoversAll(const SpanSet *set, const ScreenBox &bounds)
{
    if (set->bandCount != 1 || set->bands[0].count != 1)
        return false;
    const Span &only = set->bands[0].spans[0];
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

// Writes the gaps that spans [span, spansEnd) leave in columns [x1, x2), rows [top,
// bottom), unless the room ran out before; `span` is the first span not left of x1.
void WriteGaps(PartWriter *w, const Span *span, const Span *spansEnd, int x1, int x2, int top, int bottom)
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
    const int added = count - first;
    bool same = added == w->groupCount && w->groupBottom == top;
    for (int g = 0; same && g < added; g++)
        same = parts[first + g].x1 == parts[w->groupFirst + g].x1 && parts[first + g].x2 == parts[w->groupFirst + g].x2;
    if (same) {
        for (int g = 0; g < added; g++)
            parts[w->groupFirst + g].y2 = bottom;
        count = first;
    } else {
        w->groupFirst = first;
        w->groupCount = added;
    }
    w->groupBottom = bottom;
    w->count = count;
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
    const Band *band = set->bands + FindBand(set, box.y1);
    const Band *const bandsEnd = set->bands + set->bandCount;
    for (; band != bandsEnd && band->y1 < box.y2 && !w.overflow; band++) {
        const Span *span;
        if (HidesColumns(*band, box.x1, box.x2, &span)) {
            w.groupCount = 0;
            continue;
        }
        WriteGaps(&w, span, band->spans + band->count, box.x1, box.x2, std::max(band->y1, box.y1),
                  std::min(band->y2, box.y2));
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
    // only they can come to equal a neighbour.
    for (int k = FindBand(set, box.y1); k < set->bandCount && set->bands[k].y1 < box.y2; k++) {
        const Band &band = set->bands[k];
        const Span *span;
        if (HidesColumns(band, box.x1, box.x2, &span)) {
            w.groupCount = 0;
            continue;
        }
        WriteGaps(&w, span, band.spans + band.count, box.x1, box.x2, std::max(band.y1, box.y1),
                  std::min(band.y2, box.y2));
        if (set->bands[k].y1 < box.y1) {
            SplitBand(set, k, box.y1);
            k++;
        }
        if (set->bands[k].y2 > box.y2)
            SplitBand(set, k, box.y2);
        AddSpan(&set->bands[k], box.x1, box.x2);
        set->bands[k].changed = addition;
        if (firstChanged < 0)
            firstChanged = k;
        lastChanged = k;
    }
    if (firstChanged >= 0)
        JoinChangedBands(set, firstChanged, lastChanged, addition);
    return FinishParts(w, box, extent);
}
