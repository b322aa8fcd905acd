#include "ui/template_controls.h"

#include "ui/accessible_names.h"
#include "ui/resource_text.h"
#include "ui/template_combo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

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

QLabel* MakeText(const ControlTemplate& row, const QString& text, QWidget* parent, bool framed) {
    // Made before its text is set, so that its accessible interface is already a value's.
    QLabel* label = ShowsValue(row) ? new ValueLabel(parent) : new QLabel(parent);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (framed)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

} // namespace

QWidget* MakeStandardControl(const DialogTemplate& dialogTemplate, const ControlTemplate& row,
                             QWidget* parent) {
    const QString text = TemplateText(dialogTemplate, row.text);
    switch (row.kind) {
    case ControlKind::PushButton:
        return new QPushButton(text, parent);
    case ControlKind::GroupBox:
        return MakeGroupBox(parent, text);
    case ControlKind::Text:
        return MakeText(row, text, parent, false);
    case ControlKind::FramedText:
        return MakeText(row, text, parent, true);
    case ControlKind::Edit:
        return new QLineEdit(text, parent);
    case ControlKind::ComboBox:
        return new TemplateCombo(parent, false);
    case ControlKind::SortedComboBox:
        return new TemplateCombo(parent, true);
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    }
    return new QWidget(parent);
}
