// Templates 129 and 130 as built: tab order, controls inside their frames and the dialog,
// no control over another, and screenshots for a person to look at.

#include "tests/support/dialog_state.h"

#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QTest>

namespace {

// Controls that Tab visits, in the order of the template rows they come from.
QList<int> TabStops(std::initializer_list<std::initializer_list<int>> groups) {
    // Joins the groups into one flat list. The nesting at the call site has no effect on the
    // result and merely keeps the three boxes of an input together on a line.
    QList<int> ids;
    for (const auto& group : groups)
        ids.append(QList<int>(group));
    return ids;
}

// Returns the first frame with exactly this title, or nullptr. Callers must test the result before
// they ask for its geometry.
QGroupBox* GroupTitled(const QWidget& dialog, const QString& title) {
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
        if (group->title() == title)
            return group;
    return nullptr;
}

// Check boxes and texts paint only their contents: the rectangles of the switch boxes in
// template 130 share one unit, their contents do not.
QRect PaintedRect(const QWidget* control) {
    // The size hint is clipped to the real size, so a text longer than its control does not count
    // beyond the control's edge. The contents are taken to start at the top left corner.
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QLabel*>(control))
        return {control->pos(), control->sizeHint().boundedTo(control->size())};
    return control->geometry();
}

// Pairs of shown controls, frames aside, whose painted rectangles meet.
QStringList Overlaps(const TemplateDialog& dialog) {
    // Direct children share the dialog's coordinates, so their rectangles can be compared as they
    // are. Visibility counts, which means the dialog has to be shown first. Hidden controls may
    // lie under others.
    QList<QWidget*> controls;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !qobject_cast<QGroupBox*>(child))
            controls << child;
    QStringList overlaps;
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (PaintedRect(controls[i]).intersects(PaintedRect(controls[j])))
                overlaps << QStringLiteral("%1 and %2")
                                .arg(controls[i]->objectName(), controls[j]->objectName());
    return overlaps;
}

// Names each control after its template row, for readable failures.
void NameControls(TemplateDialog& dialog) {
    // Relies on the dialog creating its direct children in the order of the template rows. The
    // text is part of the name because labels share the id IDC_STATIC. Overlaps() reports these
    // names, so this has to run before it.
    const QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const auto rows = dialog.Template().controls;
    for (qsizetype i = 0; i < children.size() && i < qsizetype(rows.size()); ++i)
        children[i]->setObjectName(QStringLiteral("%1 '%2'")
                                       .arg(rows[std::size_t(i)].id)
                                       .arg(QString::fromUtf8(rows[std::size_t(i)].text)));
}

// Creates the folder if necessary and renders the dialog into a PNG. A failed QVERIFY here ends
// the helper and marks the test as failed, but the caller goes on to its next picture.
void Save(QWidget& dialog, const QString& name) {
    QDir().mkpath(ORVANTIS_SCREENSHOT_DIR);
    QVERIFY(dialog.grab().save(QDir(ORVANTIS_SCREENSHOT_DIR).filePath(name + ".png")));
}

} // namespace

// Checks the built dialogs without any device or port. Order and geometry are compared with fixed
// expectations, whereas the screenshots are just saved: nothing compares them, and the test fails
// there only if a picture cannot be written.
class SettingsLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void unifiedTabOrder();
    void channelTabOrder();
    void identifiersAreUnique_data();
    void identifiersAreUnique();
    void channelInputsLieInTheirGroups();
    void noControlCoversAnother();
    void screenshots();
};

// Tab follows the dialog as it is read: the inputs, then the communication and switch
// groups, then the buttons left to right, the unit's row before the file's.
void SettingsLayoutTest::unifiedTabOrder() {
    CUnifiedSetDlg dlg;
    dlg.show();
    // Keyboard focus belongs to the active window, so the first focused control can be relied on
    // only after the window has become active.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(ControlIdOf(dlg, dlg.focusWidget()), IDC_UNIFIED_INPUT_MODE);
    // Expected in visual order, not by number: 1027 comes before 1026 because its button stands
    // further left.
    QCOMPARE(TabOrder(dlg),
             (QList<int>{1030, 1064, 1024, 1025, 1077, 1078, 1079, 1027, 1026, 1080, 1081}));
    // Mode 1 brings in one more control, 1072. It must take its place straight after 1064, and the
    // rest of the order must stay as it was.
    dlg.Combo(IDC_UNIFIED_INPUT_MODE)->setCurrentIndex(1);
    QCOMPARE(TabOrder(dlg),
             (QList<int>{1030, 1064, 1072, 1024, 1025, 1077, 1078, 1079, 1027, 1026, 1080, 1081}));
}

void SettingsLayoutTest::channelTabOrder() {
    CChannelSetDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(ControlIdOf(dlg, dlg.focusWidget()), kChannelInputs[0].modeId);
    // Per input, column by column: mode box, play box, stop box.
    QCOMPARE(TabOrder(dlg), TabStops({{1071, 1063, 1022},
                                      {1031, 1065, 1023},
                                      {1033, 1066, 1024},
                                      {1035, 1067, 1025},
                                      {1037, 1068, 1026},
                                      {1039, 1069, 1027},
                                      {1041, 1070, 1028},
                                      {1044, 1045, 1043},
                                      {1047, 1048, 1046},
                                      {1050, 1051, 1049},
                                      {1053, 1054, 1052},
                                      {1056, 1057, 1055},
                                      {1064, 1072, 1062},
                                      {1074, 1075, 1073},
                                      {1077, 1078, 1076},
                                      {1083, 1084, 1082},
                                      {1058, 1059, 1079, 1080, 1081, 1061, 1060, 1085, 1086}}));
}

void SettingsLayoutTest::identifiersAreUnique_data() {
    QTest::addColumn<const DialogTemplate*>("dialog");
    QTest::addColumn<int>("controls");
    // The row counts are fixed on purpose, so a row lost from or added to a template is noticed.
    // Template 130 has six rows for each of its 16 inputs and 14 others: 16 * 6 + 14 = 110.
    QTest::newRow("129") << &kDialog129 << 19;
    QTest::newRow("130") << &kDialog130 << 16 * 6 + 14;
}

void SettingsLayoutTest::identifiersAreUnique() {
    QFETCH(const DialogTemplate*, dialog);
    QFETCH(int, controls);
    QCOMPARE(int(dialog->controls.size()), controls);
    QSet<int> ids;
    int withId = 0;
    for (const ControlTemplate& row : dialog->controls) {
        // Labels share this id and are not looked up by it, so they are left out of the count.
        if (row.id == IDC_STATIC)
            continue;
        ++withId;
        ids.insert(row.id);
    }
    // A set drops duplicates, so the sizes agree only if no id occurs twice in this template. The
    // same number in both templates is fine: 1064 occurs in each.
    QCOMPARE(ids.size(), withId);
}

void SettingsLayoutTest::channelInputsLieInTheirGroups() {
    CChannelSetDlg dlg;
    dlg.show();
    for (const ChannelInputControls& input : kChannelInputs) {
        const QGroupBox* group = GroupTitled(dlg, QString::fromUtf8(input.groupText));
        QVERIFY2(group, input.groupText);
        // Uses the full rectangles, a stricter test than the painted ones in Overlaps(). Frames
        // and boxes are measured in the same dialog coordinates.
        for (int id : {input.modeId, input.playId, input.stopId})
            QVERIFY2(group->geometry().contains(dlg.Control(id)->geometry()),
                     qPrintable(QStringLiteral("%1 outside %2").arg(id).arg(input.groupText)));
    }
    const QGroupBox* comm = GroupTitled(dlg, QStringLiteral("通讯设置"));
    const QGroupBox* special = GroupTitled(dlg, QStringLiteral("特殊控制"));
    // Has to precede the loops, which use both pointers.
    QVERIFY(comm && special);
    for (int id : {IDC_CHANNEL_BAUD, IDC_CHANNEL_DEV_ID})
        QVERIFY(comm->geometry().contains(dlg.Control(id)->geometry()));
    for (int id : {IDC_CHANNEL_485, IDC_CHANNEL_MP3, IDC_CHANNEL_SPARE})
        QVERIFY(special->geometry().contains(dlg.Control(id)->geometry()));
}

void SettingsLayoutTest::noControlCoversAnother() {
    CUnifiedSetDlg unified;
    unified.show();
    NameControls(unified);
    QCOMPARE(Overlaps(unified), QStringList{});
    // Mode 1 shows a control that is hidden at opening, so the check is repeated with it in place.
    unified.Combo(IDC_UNIFIED_INPUT_MODE)->setCurrentIndex(1);
    QCOMPARE(Overlaps(unified), QStringList{});

    CChannelSetDlg channel;
    channel.show();
    NameControls(channel);
    QCOMPARE(Overlaps(channel), QStringList{});

    // The casts give both list elements one type, which the loop needs to deduce it. Unlike
    // Overlaps(), this check covers frames and hidden controls too.
    for (TemplateDialog* dialog :
         {static_cast<TemplateDialog*>(&unified), static_cast<TemplateDialog*>(&channel)})
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(dialog->rect().contains(child->geometry()), qPrintable(child->objectName()));
}

void SettingsLayoutTest::screenshots() {
    CUnifiedSetDlg unified;
    unified.show();
    Save(unified, "unified_set_dlg");
    unified.Combo(IDC_UNIFIED_INPUT_MODE)->setCurrentIndex(3);
    unified.Check(IDC_UNIFIED_STOP_ON_OPEN)->setChecked(true);
    Save(unified, "unified_set_dlg_open_loop");

    CChannelSetDlg channel;
    channel.show();
    Save(channel, "channel_set_dlg");
    // Changes two of the sixteen inputs, so the picture shows inputs after a mode change next to
    // others still in their opening state.
    channel.Combo(kChannelInputs[4].modeId)->setCurrentIndex(4);
    channel.Combo(kChannelInputs[15].modeId)->setCurrentIndex(3);
    Save(channel, "channel_set_dlg_after_mode_changes");
}

QTEST_MAIN(SettingsLayoutTest)
#include "settings_layout_test.moc"
