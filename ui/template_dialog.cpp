#include "ui/template_dialog.h"

#include "ui/accessible_names.h"
#include "ui/dialog_font.h"
#include "ui/resource_text.h"
#include "ui/template_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QRect PixelRect(const ControlTemplate& row, const QWidget* control) {
    int height = DluToPixelsY(row.cy);
    // A combo's template height includes its drop-down list; the closed box is one line.
    if (qobject_cast<const QComboBox*>(control))
        height = std::min(height, control->sizeHint().height());
    return {DluToPixelsX(row.x), DluToPixelsY(row.y), DluToPixelsX(row.cx), height};
}

// A caption with the window menu and the close box, no minimize or maximize box. A dialog
// without a parent would be made transient for Qt's hidden leader window, which task bars
// leave out; an application window is a normal window of its own.
Qt::WindowFlags FrameFlags(WindowKind kind) {
    const Qt::WindowType type = kind == WindowKind::ApplicationWindow ? Qt::Window : Qt::Dialog;
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

} // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent,
                               const ControlFactory& factory)
    : QDialog(parent, FrameFlags(dialogTemplate.kind)), m_template(dialogTemplate) {
    setWindowTitle(TemplateText(dialogTemplate, dialogTemplate.caption));
    setFont(DialogFont());
    setFixedSize(DluToPixelsX(dialogTemplate.cx), DluToPixelsY(dialogTemplate.cy));

    // Created in template order, so Qt's focus chain is the template's tab order.
    for (const ControlTemplate& row : dialogTemplate.controls) {
        QWidget* control = factory ? factory(row, this) : nullptr;
        if (!control)
            control = MakeStandardControl(dialogTemplate, row, this);
        control->setGeometry(PixelRect(row, control));
        // A frame drawn around controls made before it must not cover them.
        if (qobject_cast<QGroupBox*>(control))
            control->lower();
        // Qt would make the first button default when the dialog shows, and Enter typed
        // anywhere would then press it.
        if (auto* button = qobject_cast<QPushButton*>(control))
            button->setAutoDefault(false);
        if (row.id != IDC_STATIC)
            m_controls.insert(row.id, control);
        m_rowControls.push_back(control);
    }
    NameControls(dialogTemplate, m_rowControls);
}

QWidget* TemplateDialog::Control(int id) const {
    return m_controls.value(id);
}

QPushButton* TemplateDialog::Button(int id) const {
    return qobject_cast<QPushButton*>(Control(id));
}

QComboBox* TemplateDialog::Combo(int id) const {
    return qobject_cast<QComboBox*>(Control(id));
}

QCheckBox* TemplateDialog::Check(int id) const {
    return qobject_cast<QCheckBox*>(Control(id));
}

QLineEdit* TemplateDialog::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

QLabel* TemplateDialog::Text(int id) const {
    return qobject_cast<QLabel*>(Control(id));
}

void TemplateDialog::SetTabOrder(const std::vector<int>& ids) {
    QWidget* previous = nullptr;
    for (const int id : ids) {
        QWidget* control = Control(id);
        if (previous != nullptr)
            setTabOrder(previous, control);
        previous = control;
    }
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    // Esc must not end the program's main window (and close its port) by a stray key;
    // its close box, its window menu and Alt+F4 do.
    if (m_template.kind == WindowKind::ApplicationWindow && event->matches(QKeySequence::Cancel))
        return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
            focused->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

int TemplateDialog::DoModal() {
    if (m_template.kind == WindowKind::Dialog)
        return exec();
    // An application window has no window of its own program to block, and a modal one is
    // marked modal for the program's window group, which some desktops keep off their task
    // bars. Its run ends as a dialog's does, when the window is ended.
    QEventLoop run;
    connect(this, &QDialog::finished, &run, &QEventLoop::exit);
    show();
    return run.exec();
}

void TemplateDialog::reject() {
    done(IDCANCEL);
}
