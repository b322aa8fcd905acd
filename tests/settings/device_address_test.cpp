// The device ID of a settings dialog becomes the main window's device address when the
// dialog closes, however it was closed; Enter takes the field first, Esc and the close box
// do not.

#include "dialog_state.h"
#include "settings_kind.h"
#include "simulated_port.h"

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

// Runs a settings dialog modally, lets a driver play the operator inside it, and checks which
// device ID comes out once it has closed. A Visit says what is done, Operate() carries it out, and
// each row is run for both kinds of dialog. One test goes through the main window and proves the
// new address with a command to the device; the other looks at the dialog's own result and
// variable. Reading, writing and Enter update that variable, while typing alone does not.
enum class Closing { CloseBox, Esc, Enter, EnterInBaudBox, EnterOnRead };

// What the operator does in the dialog before closing it.
struct Visit {
    // The data rows fill these members by position, so their order must not change.
    bool readFirst = false;
    QString typed; // typed into the device ID field; empty: nothing
    bool writeAfterTyping = false;
    Closing closing = Closing::CloseBox;
};

// Returns whether the closing step ended the run.
bool Operate(SettingsKind kind, TemplateDialog& dialog, const Visit& visit) {
    const SettingsIds ids = IdsOf(kind);
    if (visit.readFirst)
        dialog.Button(ids.read)->click();
    QLineEdit* devId = dialog.Edit(ids.devId);
    if (!visit.typed.isEmpty()) {
        // The field gets the focus first, as it would from an operator; the keys sent below go to
        // the widgets directly.
        devId->setFocus();
        TypeInto(devId, visit.typed);
    }
    if (visit.writeAfterTyping)
        dialog.Button(ids.write)->click();
    switch (visit.closing) {
    case Closing::CloseBox:
        dialog.close();
        break;
    case Closing::Esc:
        QTest::keyClick(devId, Qt::Key_Escape);
        break;
    case Closing::Enter:
        QTest::keyClick(devId, Qt::Key_Return);
        break;
    case Closing::EnterInBaudBox:
        dialog.Combo(ids.baud)->setFocus();
        // The key goes to the line edit inside the combo box, where typing lands, and is the
        // keypad's Enter, a different key code from Return.
        QTest::keyClick(dialog.Combo(ids.baud)->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Closing::EnterOnRead: {
        QPushButton* read = dialog.Button(ids.read);
        read->setFocus();
        QTest::keyClick(read, Qt::Key_Return);
        // Enter on this button must press it and leave the dialog open. If the dialog closed all
        // the same, true is returned and the caller's comparison fails; otherwise it is closed
        // here so that the modal run can end.
        if (!dialog.isVisible())
            return true;
        dialog.close();
        return false;
    }
    }
    return !dialog.isVisible();
}

// The values must match the four columns of the calling table in order and type. The last one is
// an address in one table and a dialog result in the other.
void AddBothKinds(const char* name, const Visit& visit, const QStringList& messages, int address) {
    for (SettingsKind kind : kBothKinds)
        QTest::addRow("%s, %s", KindName(kind), name) << kind << visit << messages << address;
}

} // namespace

// Needed for the Visit column, at global scope and ahead of its first use.
Q_DECLARE_METATYPE(Visit)

class DeviceAddressTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowTakesDeviceId_data();
    void mainWindowTakesDeviceId();
    void modalRunResult_data();
    void modalRunResult();
};

void DeviceAddressTest::mainWindowTakesDeviceId_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<Visit>("visit");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("address");

    const QStringList none;
    const QStringList read{"读取完成"};
    AddBothKinds("read 7, close box", {true, "", false, Closing::CloseBox}, read, 7);
    // Esc drops the typed 9 but not the 7, which the read had already put into the dialog's
    // variable.
    AddBothKinds("read 7, type 9, Esc", {true, "9", false, Closing::Esc}, read, 7);
    AddBothKinds("read 7, type 9, Enter", {true, "9", false, Closing::Enter}, read, 9);
    AddBothKinds("type 9, close box", {false, "9", false, Closing::CloseBox}, none, 1);
    // The write takes the field into the variable, so the 9 survives an Esc that follows.
    AddBothKinds("type 9, write, Esc", {false, "9", true, Closing::Esc}, {"设置成功"}, 9);
    AddBothKinds("type 255, Enter", {false, "255", false, Closing::Enter}, none, 255);
    // A text that is no device ID leaves the address as it was: "300" would address device 44.
    AddBothKinds("type 300, Enter", {false, "300", false, Closing::Enter}, none, 1);
    AddBothKinds("type a huge number, Enter", {false, "99999999999", false, Closing::Enter}, none,
                 1);
    AddBothKinds("type -2, Enter", {false, "-2", false, Closing::Enter}, none, 1);
    // The result is 1, not 7: Enter replaces the 7 with a text that is no ID, and the main window
    // had not taken the 7 while the dialog was open.
    AddBothKinds("read 7, type abc, Enter", {true, "abc", false, Closing::Enter}, read, 1);
    // The read triggered by Enter overwrites the typed 9 with the stored 7.
    AddBothKinds("type 9, Enter on the read button, close box",
                 {false, "9", false, Closing::EnterOnRead}, read, 7);
}

void DeviceAddressTest::mainWindowTakesDeviceId() {
    QFETCH(SettingsKind, kind);
    QFETCH(Visit, visit);
    QFETCH(QStringList, messages);
    QFETCH(int, address);

    // The device answers at the address the main window should end with.
    ZarqOptions options;
    options.deviceId = static_cast<uint8_t>(address & 0xFF);
    // The second byte is the ID that a read brings in, 7. Configuration requests go to address 0,
    // so the read works even in rows where the device itself answers at 9.
    options.storedConfig = SealedBlock("B8 07 80");
    SimulatedPort sim(options);
    QVERIFY(sim.Ready());
    CVoiceCtlDlg main;
    main.show();

    bool closedAsAsked = false;
    // The driver has to exist before the click, which does not return until the dialog is closed.
    // The cast is unchecked and relies on the settings dialog being the modal one.
    const ModalDriver driver([&](QDialog& shown) {
        closedAsAsked = Operate(kind, static_cast<TemplateDialog&>(shown), visit);
    });
    (kind == SettingsKind::Unified ? main.m_btnUnifiedSet : main.m_btnChannelSet)->click();
    // Must be checked first: if no dialog appeared, closedAsAsked would still be false, which is
    // just what the row with Enter on the read button expects.
    QVERIFY(driver.Seen());
    QCOMPARE(closedAsAsked, visit.closing != Closing::EnterOnRead);
    QCOMPARE(sim.TakeMessages(), messages);
    QCOMPARE(main.m_nDevAddr, address);

    // Drops the frames of the dialog's reads and writes, so that the first one seen below belongs
    // to the volume command.
    sim.Device().ClearFrames();
    main.Button(IDC_VOLUME_UP)->click();
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    // Byte 1 of a plain frame is the address. The reply text below then shows that the device took
    // the command as its own.
    QCOMPARE(sim.Device().Frames().front().bytes.at(1), static_cast<uint8_t>(address & 0xFF));
    QVERIFY(!main.Text(IDC_REPLY)->text().isEmpty());
}

void DeviceAddressTest::modalRunResult_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<Visit>("visit");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("result");

    // No row here reads or writes, so no simulated port is set up. The messages column is filled
    // by the shared helper and not fetched.
    AddBothKinds("Enter", {false, "9", false, Closing::Enter}, {}, IDOK);
    AddBothKinds("keypad Enter in the baud box", {false, "9", false, Closing::EnterInBaudBox}, {},
                 IDOK);
    AddBothKinds("Esc", {false, "9", false, Closing::Esc}, {}, IDCANCEL);
    AddBothKinds("close box", {false, "9", false, Closing::CloseBox}, {}, IDCANCEL);
}

void DeviceAddressTest::modalRunResult() {
    QFETCH(SettingsKind, kind);
    QFETCH(Visit, visit);
    QFETCH(int, result);

    const auto dialog = MakeSettingsDialog(kind);
    const ModalDriver driver(
        [&](QDialog& shown) { Operate(kind, static_cast<TemplateDialog&>(shown), visit); });
    QCOMPARE(dialog->DoModal(), result);
    // A new dialog starts with ID 1, so "1" after Esc or the close box means the typed 9 was not
    // taken.
    QCOMPARE(dialog->m_strDevId, result == IDOK ? QStringLiteral("9") : QStringLiteral("1"));
}

QTEST_MAIN(DeviceAddressTest)
#include "device_address_test.moc"
