#pragma once
// Reading and driving the controls of a template dialog the way an operator sees them.

#include "tests/support/widget_text.h"
#include "ui/template_dialog.h"

#include <QString>
#include <QStringList>

class QComboBox;

// The visible state of every control with an identifier: list items and selection, check
// states, texts and visibility; two equal snapshots mean nothing an operator sees changed.
QStringList Snapshot(const TemplateDialog& dialog);

// Types into a combo box's edit field as a user would.
void TypeInto(QComboBox* box, const QString& text);

// Replaces the text of an edit field as a user would (select all, type).
void TypeInto(QLineEdit* edit, const QString& text);

// The identifier of the control that is or holds `widget`; IDC_STATIC for none.
int ControlIdOf(const TemplateDialog& dialog, const QWidget* widget);

// The template identifiers of the controls that Tab visits, from the first, once round.
QList<int> TabOrder(TemplateDialog& dialog);

inline const QStringList kPlayItems{"队列播放", "抢先播放", "播放不采样"};
inline const QStringList kLoopPlayItems{"抢先播放", "播放不采样"};
