// A set of screen pixels built from rectangles, held as horizontal bands of sorted
// column spans in storage sized once for the screen: adding to it and asking what of a
// rectangle it leaves uncovered never allocate. Internal to the sprite module.
#pragma once

#include "sprite/sprite_render_internal.h"

struct SpanSet;

// A set for rows [0, height) and columns [0, width); null if it cannot be allocated.
SpanSet *SpanSet_Create(int width, int height);
void SpanSet_Destroy(SpanSet *set);
// Empties the set; `bounds` (inside the size it was made for) holds everything added
// and asked until the next clear.
void SpanSet_Clear(SpanSet *set, const ScreenBox &bounds);
// Adds a non-empty box inside the bounds.
void SpanSet_Add(SpanSet *set, const ScreenBox &box);
// True when the set covers all of the bounds it was cleared with.
bool SpanSet_CoversAll(const SpanSet *set, const ScreenBox &bounds);
// Writes the parts of a non-empty box inside the bounds that the set does not cover, as
// disjoint boxes, top to bottom, and their bounding box to *extent; returns how many,
// or -1 when they need more than `capacity` boxes (nothing is then written).
int SpanSet_Uncovered(const SpanSet *set, const ScreenBox &box, ScreenBox *parts, int capacity, ScreenBox *extent);
// SpanSet_Uncovered of the box, then SpanSet_Add of it, in one walk down the bands: the
// parts are those the set left uncovered before the box went in. The box goes in also
// when the parts need more room than given.
int SpanSet_AddUncovered(SpanSet *set, const ScreenBox &box, ScreenBox *parts, int capacity, ScreenBox *extent);
