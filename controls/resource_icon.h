#pragma once
// The icons built into the program, by number: PNGs (":/icons/<id>.png") rendered from the
// SVG artwork at build time, so that no SVG engine is loaded at run time.

#include <QIcon>
#include <QPixmap>

// The icon resource `id` at cx × cy (its own size when either side is not positive); a null
// pixmap when there is no such resource.
QPixmap RenderResourceIcon(unsigned id, int cx, int cy);

// The icon resource `id` as a window icon.
QIcon ResourceIcon(unsigned id);
