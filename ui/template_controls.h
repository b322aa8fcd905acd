#pragma once
// The ordinary Qt widget for each kind of template control.

#include "res/dialog_template.h"

class QWidget;

// A new widget for a row of the template, a child of parent, not yet placed.
QWidget* MakeStandardControl(const DialogTemplate& dialogTemplate, const ControlTemplate& row,
                             QWidget* parent);
