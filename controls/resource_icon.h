#pragma once
// The icons built into the program, by number. On Linux they are the SVG artwork
// (":/icons/<id>.svg", or a ".png" where no SVG is), drawn by Qt Svg at the size asked for;
// the Windows build has no Qt Svg and holds PNGs rendered from the artwork at build time.

#include <QIcon>
#include <QPixmap>

// The icon resource `id` at cx × cy (its own size when either side is not positive); a null
// pixmap when there is no such resource.
QPixmap RenderResourceIcon(unsigned id, int cx, int cy);

// The icon resource `id` as a window icon.
QIcon ResourceIcon(unsigned id);
