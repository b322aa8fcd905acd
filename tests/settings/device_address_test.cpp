// The address commands go to is the unit's: the ID read from it, and only a read or a
// write that the unit answered changes it. Closing a dialog, however, changes nothing, and
// Enter in a dialog keeps it open with its edits.

#include "settings_kind.h"
#include "simulated_port.h"
#include "tests/support/dialog_state.h"

#include "app/voice_ctl_dlg.h"
#include "res/dialog_102.h"
#include "tests/support/modal_driver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

enum class Closing { CloseBox, Esc };

// What the operator does in the dialog, which read the unit as it opened.
struct Visit {
    QString typed; // typed into the device ID field; empty: nothing
    bool write = false;
    Closing closing = Closing::CloseBox;
};

void Operate(SettingsKind kind, TemplateDialog& dialog, const Visit& visit) {
    const SettingsIds ids = IdsOf(kind);
    QLineEdit* devId = dialog.Edit(ids.devId);
    if (!visit.typed.isEmpty()) {
        devId->setFocus();
        TypeInto(devId, visit.typed);
    }
    if (visit.write)
        dialog.Button(ids.write)->click();
    if (visit.closing == Closing::Esc)
        QTest::keyClick(devId, Qt::Key_Escape);
    else
        dialog.close();
}

struct Unit {
    uint8_t id = 7;
    bool silent = false;       // answers nothing
    bool forgetWrites = false; // acknowledges a write, keeps the old block
};

void AddBothKinds(const char* name, const Unit& unit, const Visit& visit, int address,
                  const QString& reminder) {
    for (SettingsKind kind : kBothKinds)
        QTest::addRow("%s, %s", KindName(kind), name)
            << kind << unit << visit << address << reminder;
}

} // namespace

Q_DECLARE_METATYPE(Visit)
Q_DECLARE_METATYPE(Unit)

class DeviceAddressTest : public QObject {
    Q_OBJECT
private slots:
    void addressIsTheUnits_data();
    void addressIsTheUnits();
    void enterKeepsTheDialogAndItsEdits_data();
    void enterKeepsTheDialogAndItsEdits();
};

void DeviceAddressTest::addressIsTheUnits_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<Visit>("visit");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("reminder"); // the red reminder's second line

    AddBothKinds("opened, close box", {}, {}, 7, {});
    AddBothKinds("type 9, Esc", {}, {"9", false, Closing::Esc}, 7, {});
    AddBothKinds("type 9, close box", {}, {"9", false, Closing::CloseBox}, 7, {});
    // The unit answers at its old ID until its power cycle; the reminder names the new one.
    AddBothKinds("type 9, write", {}, {"9", true, Closing::CloseBox}, 7, "重启后设备ID为9");
    AddBothKinds("type 7, write", {}, {"7", true, Closing::CloseBox}, 7, {});
    AddBothKinds("write that the unit does not keep", {7, false, true},
                 {"9", true, Closing::CloseBox}, 7, {});
    // Nothing read, nothing written: the address stays the window's.
    AddBothKinds("silent unit, type 9, Esc", {7, true, false}, {"9", false, Closing::Esc}, 1, {});
}

void DeviceAddressTest::addressIsTheUnits() {
    QFETCH(SettingsKind, kind);
    QFETCH(Unit, unit);
    QFETCH(Visit, visit);
    QFETCH(int, address);
    QFETCH(QString, reminder);

    ZarqOptions options;
    options.deviceId = unit.id;
    options.storedConfig = SealedBlock(kind == SettingsKind::Unified ? "B8 07 80" : "B8 07 00");
    options.faults.silent = unit.silent;
    options.faults.forgetWrites = unit.forgetWrites;
    SimulatedPort sim(options);
    QVERIFY(sim.Ready());
    CVoiceCtlDlg main;
    main.show();
    QCOMPARE(main.m_nDevAddr, 1);

    const ModalDriver driver(
        [&](QDialog& shown) { Operate(kind, static_cast<TemplateDialog&>(shown), visit); });
    (kind == SettingsKind::Unified ? main.m_btnUnifiedSet : main.m_btnChannelSet)->click();
    QVERIFY(driver.Seen());
    QCOMPARE(main.m_nDevAddr, address);
    QCOMPARE(main.PendingReminder(), reminder);
    if (unit.silent)
        return;

    sim.Device().ClearFrames();
    main.Button(IDC_VOLUME_UP)->click();
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    QCOMPARE(sim.Device().Frames().front().bytes.at(1), static_cast<uint8_t>(address));
    QVERIFY(!main.Text(IDC_REPLY)->text().isEmpty());
}

void DeviceAddressTest::enterKeepsTheDialogAndItsEdits_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<bool>("inBaudBox"); // else in the device ID field
    for (SettingsKind kind : kBothKinds) {
        QTest::addRow("%s, device ID field", KindName(kind)) << kind << false;
        QTest::addRow("%s, keypad Enter in the baud box", KindName(kind)) << kind << true;
    }
}

void DeviceAddressTest::enterKeepsTheDialogAndItsEdits() {
    QFETCH(SettingsKind, kind);
    QFETCH(bool, inBaudBox);
    const SettingsIds ids = IdsOf(kind);
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    TypeInto(dialog->Edit(ids.devId), QStringLiteral("9"));
    dialog->Combo(ids.baud)->setCurrentIndex(3);
    if (inBaudBox)
        QTest::keyClick(dialog->Combo(ids.baud)->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    else
        QTest::keyClick(dialog->Edit(ids.devId), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Edit(ids.devId)->text(), QStringLiteral("9"));
    QCOMPARE(dialog->Combo(ids.baud)->currentIndex(), 3);
}

QTEST_MAIN(DeviceAddressTest)
#include "device_address_test.moc"
