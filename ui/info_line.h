#pragma once
// A line of explanation that a dialog adds below or beside its template's controls: as wide
// as it is given, as tall as its text needs (long paths and sentences wrap).

class QLabel;
class QWidget;

QLabel* MakeInfoLine(QWidget* parent);

// Places the label at (left, top) in `width` pixels, as tall as its text needs (nothing for
// no text); the bottom edge.
int PlaceInfoLine(QLabel* label, int left, int top, int width);
