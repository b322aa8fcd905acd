/*
 * Turns a template dialog into text and identifiers that a test can compare, and drives it with
 * synthetic key events. Snapshot walks the template rows and describes the widget behind each.
 * ControlIdOf goes the other way, from a widget to its row, and TabOrder uses it both to pick a
 * starting control and to notice that Tab has come round.
 */
#include "tests/support/dialog_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

QStringList Snapshot(const TemplateDialog& dialog) {
    QStringList state;
    for (const ControlTemplate& row : dialog.Template().controls) {
        if (row.id == IDC_STATIC)
            continue;
        QString line =
            QString::number(row.id) + (dialog.Control(row.id)->isHidden() ? " hidden" : " shown");
        // The first matching type decides the suffix; a control of another type gets only its
        // visibility. A combo box with items a and b and the second selected adds " [a|b] 1".
        if (const QComboBox* box = dialog.Combo(row.id))
            line += QStringLiteral(" [%1] %2").arg(Items(box).join('|')).arg(box->currentIndex());
        else if (const QCheckBox* check = dialog.Check(row.id))
            line += check->isChecked() ? " checked" : " unchecked";
        else if (const QLineEdit* edit = dialog.Edit(row.id))
            line += " '" + edit->text() + "'";
        state << line;
    }
    return state;
}

void TypeInto(QComboBox* box, const QString& text) {
    QTest::keyClicks(box->lineEdit(), text);
}

void TypeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

int ControlIdOf(const TemplateDialog& dialog, const QWidget* widget) {
    for (const ControlTemplate& row : dialog.Template().controls) {
        const QWidget* control = dialog.Control(row.id);
        // The ancestor test matters for compound controls: the focus may sit in a combo box's
        // inner line edit, which has no row of its own.
        if (row.id != IDC_STATIC && control && (control == widget || control->isAncestorOf(widget)))
            return row.id;
    }
    return IDC_STATIC;
}

QList<int> TabOrder(TemplateDialog& dialog) {
    QList<int> order;
    // The first control of the focus chain that Tab stops at.
    QWidget* first = nullptr;
    // The focus chain is a ring, so coming back to the dialog means every widget was looked at.
    // The dialog must be shown, or no widget counts as visible and the result is empty.
    for (QWidget* widget = dialog.nextInFocusChain(); widget != &dialog;
         widget = widget->nextInFocusChain()) {
        if (ControlIdOf(dialog, widget) != IDC_STATIC && widget->isVisible() &&
            widget->focusPolicy() & Qt::TabFocus) {
            first = widget;
            break;
        }
    }
    if (!first)
        return order;
    first->setFocus(Qt::OtherFocusReason);
    // The bound ends the walk if Tab never returns to the first control, for example when it gets
    // trapped between two others.
    for (int step = 0; step < 500; ++step) {
        const int id = ControlIdOf(dialog, dialog.focusWidget());
        if (!order.isEmpty() && id == order.front())
            break;
        order << id;
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    }
    return order;
}
