#pragma once
// A modal dialog built from a DialogTemplate: its controls are made in template order (which
// is the tab order), placed at dialog units, and found by their identifiers.

#include "res/dialog_template.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Results of a modal run, as the Windows dialogs give them.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Dialog units at the fixed base units of "宋体" 9 pt: 6 × 12 pixels per 4 × 8 units.
constexpr int DluToPixelsX(int x) {
    return x * 6 / 4;
}
constexpr int DluToPixelsY(int y) {
    return y * 12 / 8;
}

class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    // Makes a control for a template row, or returns nullptr for the ordinary widget.
    using ControlFactory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;

    explicit TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr,
                            const ControlFactory& factory = {});

    // The control with this identifier, or nullptr.
    QWidget* Control(int id) const;
    // The control made for each template row, in template order (also those without an
    // identifier).
    const std::vector<QWidget*>& RowControls() const { return m_rowControls; }
    QPushButton* Button(int id) const;
    QComboBox* Combo(int id) const;
    QCheckBox* Check(int id) const;
    QLineEdit* Edit(int id) const;
    QLabel* Text(int id) const;

    // Runs the dialog until it is ended: modally, or for an application window as a normal
    // window. IDOK, IDCANCEL or what EndDialog was given.
    int DoModal();
    void EndDialog(int result) { done(result); }

    // The close box and the window menu's close end the run with IDCANCEL; so does Esc in a
    // dialog, but not in an application window.
    void reject() override;

    const DialogTemplate& Template() const { return m_template; }

protected:
    // Tab visits these controls in this order, as they stand on the screen; the template's
    // order is that of its making.
    void SetTabOrder(const std::vector<int>& ids);

    // Enter clicks the focused push button, else the one made default with setDefault(true),
    // else nothing: no button becomes default by itself (they are not auto-default). Esc
    // does nothing in an application window.
    void keyPressEvent(QKeyEvent* event) override;

    // Data exchange of the text members with their fields.
    virtual void Take() {}
    virtual void Push() {}

private:
    const DialogTemplate& m_template;
    QHash<int, QWidget*> m_controls;
    std::vector<QWidget*> m_rowControls;
};
