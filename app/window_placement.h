#pragma once
// Where a second window opens beside the main one.

#include <QRect>

// The frame of a window of frame size `size` beside the frame `owner`, `gap` pixels away,
// inside `available` (the screen less its panels): to the right where it fits, else to the
// left, below or above. Where it fits nowhere whole, it takes the side with the most room,
// made smaller to fit there, so that it neither leaves the screen nor covers the owner; only
// with no usable room at all it stays on the screen over the owner's edge.
QRect PlaceBeside(const QRect& owner, const QSize& size, const QRect& available, int gap);
