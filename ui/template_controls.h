#pragma once
// The ordinary Qt widget for each kind of template control.

#include "res/dialog_template.h"

class QWidget;

// A new widget for the row, a child of parent, not yet placed.
QWidget* MakeStandardControl(const ControlTemplate& row, QWidget* parent);
