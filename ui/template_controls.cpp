#include "ui/template_controls.h"

#include "ui/accessible_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The selection follows typing only as far as an exact item match: text that matches no
// item leaves no selection (index -1), yet the typed text stays. The selection change is
// signalled like one from the list, so what a dialog shows beside the box (the play list
// of a mode, the device of a port) always belongs to the selection that will be read.
void TrackTypedText(QComboBox* combo, const QString& text) {
    QLineEdit* edit = combo->lineEdit();
    const int cursor = edit->cursorPosition();
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (edit->text() != text)
        edit->setText(text);
    edit->setCursorPosition(cursor);
}

QComboBox* MakeCombo(QWidget* parent, bool sorted) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Enter in the edit field must never add the typed text to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                     [combo](const QString& text) { TrackTypedText(combo, text); });
    if (sorted) {
        // Sorted as text, so "COM10" stands before "COM2".
        QAbstractItemModel* model = combo->model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, combo,
                         [model] { model->sort(0); });
    }
    return combo;
}

// A Windows group box: the caption sits on the frame's top line, which runs at half the
// caption's height below the control's top, so controls placed for Windows fit inside.
QGroupBox* MakeGroupBox(QWidget* parent, const QString& text) {
    auto* box = new QGroupBox(text, parent);
    box->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 7px; padding: 0 2px; }"));
    return box;
}

QLabel* MakeText(const ControlTemplate& row, QWidget* parent, bool framed) {
    // Made before its text is set, so that its accessible interface is already a value's.
    QLabel* label = ShowsValue(row) ? new ValueLabel(parent) : new QLabel(parent);
    label->setText(QString::fromUtf8(row.text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (framed)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

} // namespace

QWidget* MakeStandardControl(const ControlTemplate& row, QWidget* parent) {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case ControlKind::PushButton:
        return new QPushButton(text, parent);
    case ControlKind::GroupBox:
        return MakeGroupBox(parent, text);
    case ControlKind::Text:
        return MakeText(row, parent, false);
    case ControlKind::FramedText:
        return MakeText(row, parent, true);
    case ControlKind::Edit:
        return new QLineEdit(text, parent);
    case ControlKind::ComboBox:
        return MakeCombo(parent, false);
    case ControlKind::SortedComboBox:
        return MakeCombo(parent, true);
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    }
    return new QWidget(parent);
}
