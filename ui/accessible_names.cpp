/*
 * NameControls works on two parallel lists: the template's rows give positions and kinds, the
 * widgets give texts. One pass chooses a name for each value-holding row and counts how often each
 * name occurs; a second prefixes repeated names, ties labels to their controls and sets the
 * results. For a ValueLabel, the accessible interface defined here reads the name set that way and
 * moves the shown text to description and value.
 */
#include "ui/accessible_names.h"

#include "ui/resource_text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kNone = -1;

// With no accessible name set, the shown text serves as the name and description and value stay
// empty, so it is not reported twice.
class ValueText : public QAccessibleWidget {
public:
    explicit ValueText(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const QString shown = static_cast<const QLabel*>(widget())->text();
        const bool named = !widget()->accessibleName().isEmpty();
        if (t == QAccessible::Description || t == QAccessible::Value)
            return named ? shown : QString();
        if (t == QAccessible::Name && !named)
            return shown;
        return QAccessibleWidget::text(t);
    }
};

// Qt asks with each class name up the object's inheritance chain; nullptr leaves the object to
// other factories. The cast relies on the name matching exactly.
QAccessibleInterface* ValueTextFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("ValueLabel"))
        return nullptr;
    return new ValueText(static_cast<ValueLabel*>(object));
}

// Rows that get false here are never named by NameControls and do not count as uses of a name.
bool HoldsValue(const ControlTemplate& row) {
    switch (row.kind) {
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::SortedComboBox:
    case ControlKind::CheckBox:
        return true;
    case ControlKind::Text:
    case ControlKind::FramedText:
        return ShowsValue(row);
    case ControlKind::PushButton:
    case ControlKind::GroupBox:
        return false;
    }
    return false;
}

// Tests only the row's top-left corner, and the far edges are exclusive: a group with x 10 and cx
// 50 takes x from 10 to 59.
bool Contains(const ControlTemplate& group, const ControlTemplate& row) {
    return row.x >= group.x && row.x < group.x + group.cx && row.y >= group.y &&
           row.y < group.y + group.cy;
}

// The smallest group box around the row's top-left corner.
int GroupOf(std::span<const ControlTemplate> rows, std::size_t index) {
    int found = kNone;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlTemplate& group = rows[i];
        if (group.kind != ControlKind::GroupBox || !Contains(group, rows[index]))
            continue;
        // Compares areas, so the inner of two nested boxes wins; on equal areas the earlier row
        // stays.
        if (found == kNone || group.cx * group.cy < rows[found].cx * rows[found].cy)
            found = static_cast<int>(i);
    }
    return found;
}

// A label stands on a control's line when their tops differ by less than the label's
// height; of those ending left of the control in its group, the nearest one.
int LabelOf(std::span<const ControlTemplate> rows, std::size_t index) {
    const ControlTemplate& control = rows[index];
    const int group = GroupOf(rows, index);
    int found = kNone;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlTemplate& label = rows[i];
        // Rows outside any group box match each other too, since both give kNone. For a control at
        // x 60, y 20, a label at x 10, y 22 with cx 40, cy 8 qualifies: the tops differ by 2 and
        // it ends at 50.
        const bool candidate = label.kind == ControlKind::Text && label.id == IDC_STATIC &&
                               std::abs(label.y - control.y) < label.cy &&
                               label.x + label.cx <= control.x && GroupOf(rows, i) == group;
        if (candidate && (found == kNone || label.x + label.cx > rows[found].x + rows[found].cx))
            found = static_cast<int>(i);
    }
    return found;
}

// Trims first so that a colon before trailing blanks is found; both the ASCII and the full-width
// colon go.
QString LabelText(const QLabel* label) {
    QString text = label->text().trimmed();
    while (text.endsWith(u':') || text.endsWith(u'：'))
        text.chop(1);
    return text;
}

QString GroupTitle(std::span<QWidget* const> controls, int group) {
    const auto* box = group == kNone ? nullptr : qobject_cast<const QGroupBox*>(controls[group]);
    return box ? box->title() : QString();
}

} // namespace

bool ShowsValue(const ControlTemplate& row) {
    return (row.kind == ControlKind::Text || row.kind == ControlKind::FramedText) &&
           row.id != IDC_STATIC;
}

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent) {
    // The static's initialiser runs once per process, so the factory is installed by the first
    // ValueLabel and not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ValueTextFactory);
        return true;
    }();
    (void)factoryInstalled;
}

// `controls` must have an entry for every row, as it is indexed by row number without a check.
void NameControls(const DialogTemplate& dialogTemplate, std::span<QWidget* const> controls) {
    const std::span<const ControlTemplate> rows = dialogTemplate.controls;
    std::vector<QString> names(rows.size());
    std::vector<QLabel*> labels(rows.size());
    QHash<QString, int> uses;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!HoldsValue(rows[i]))
            continue;
        const auto* captioned = qobject_cast<const QAbstractButton*>(controls[i]);
        if (rows[i].name) {
            names[i] = TemplateText(dialogTemplate, rows[i].name);
        } else if (captioned) {
            names[i] = captioned->text();
        } else {
            const int label = LabelOf(rows, i);
            labels[i] = label == kNone ? nullptr : qobject_cast<QLabel*>(controls[label]);
            names[i] = labels[i] ? LabelText(labels[i]) : GroupTitle(controls, GroupOf(rows, i));
        }
        if (!names[i].isEmpty())
            ++uses[names[i]];
    }

    // Needs the finished counts: prefixing during the first pass would miss the first of two equal
    // names.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        const QString group = GroupTitle(controls, GroupOf(rows, i));
        // Two fields called "音量" in groups "第一路" and "第二路" become "第一路 音量" and "第二路 音量"; without a
        // group caption the name stays as it is.
        const bool shared = uses.value(names[i]) > 1 && !group.isEmpty();
        const QString name = shared ? group + u' ' + names[i] : names[i];
        // Qt on Linux names a combo box by its text and finds its label through the label's
        // buddy, so the label is made the buddy of what it names. A box named by its group's
        // caption or by the template gets a label of that text that is never shown.
        if (!labels[i] && qobject_cast<QComboBox*>(controls[i])) {
            labels[i] = new QLabel(name, controls[i]->parentWidget());
            labels[i]->hide();
        }
        if (labels[i])
            labels[i]->setBuddy(controls[i]);
        controls[i]->setAccessibleName(name);
    }
}
