#pragma once
// Names for screen readers and accessibility-based tests, one rule for every template.
// A control that holds a value (edit, combo box, check box, a text field with an
// identifier) is named by, in this order:
//   1. the template row's own name (a field that has no label beside it),
//   2. its caption (a check box),
//   3. its label: the static text nearest on its left in the same group, on its line,
//      without the colon,
//   4. the caption of the group box around it.
// A name that would occur more than once in a dialog is prefixed by the group's caption
// ("第一路 播放控制"). Push buttons keep their captions as their names.

#include "res/dialog_template.h"

#include <QLabel>

#include <span>

// A text field with an identifier: it shows a value (the reply, the connection status).
bool ShowsValue(const ControlTemplate& row);

// The widget of such a field. Qt would read a named label's name in place of its text; a
// screen reader gets the label beside it as the name and what it shows as the description.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(QWidget* parent);
};

// `controls` holds the widget of each template row, in template order.
void NameControls(const DialogTemplate& dialogTemplate, std::span<QWidget* const> controls);
