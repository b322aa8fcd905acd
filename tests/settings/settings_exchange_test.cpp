// Both settings dialogs: what they share at opening, failed exchanges, no open port, and
// configurations that make the round trip through the device.

#include "settings_kind.h"
#include "simulated_port.h"
#include "tests/support/dialog_state.h"

#include "link/serial_port.h"
#include "protocol/plain_frame.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"
#include "tests/support/fd_io.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

// Qt Test runs these private slots as test functions in the order declared. A slot ending in _data
// is not a test: it runs just before its namesake and fills a table, and the namesake then runs
// once per row, picking up its values with QFETCH. The two names must agree apart from the suffix,
// or the test finds no rows. The class holds no members, so a test builds its own dialogs and,
// where bytes travel, its own simulated device.
class SettingsExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithSharedDefaults_data();
    void opensWithSharedDefaults();
    void writeRightAfterOpeningSendsDefaultFrame_data();
    void writeRightAfterOpeningSendsDefaultFrame();
    void failedExchangeChangesNoControl_data();
    void failedExchangeChangesNoControl();
    void noOpenPortSendsNothing_data();
    void noOpenPortSendsNothing();
    void writeOfWhatNoBlockHoldsSendsNothing_data();
    void writeOfWhatNoBlockHoldsSendsNothing();
    void writeTheUnitDoesNotKeepFails_data();
    void writeTheUnitDoesNotKeepFails();
    void strayByteFailsNoLaterExchange_data();
    void strayByteFailsNoLaterExchange();
    void unknownValuesAreWrittenBackAsRead_data();
    void unknownValuesAreWrittenBackAsRead();
    void clickedSwitchLeavesTheValueRead_data();
    void clickedSwitchLeavesTheValueRead();
    void acknowledgedWriteWithoutReadBackIsNotCalledFailed_data();
    void acknowledgedWriteWithoutReadBackIsNotCalledFailed();
    void unifiedWriteSurvivesPowerCycle();
    void channelWriteSurvivesPowerCycle();
};

namespace {

// Names the button by its role, because the control ids differ between the dialogs: Read becomes
// IDC_UNIFIED_READ or IDC_CHANNEL_READ once IdsOf() has looked it up for the row's kind.
enum class Button { Read, Write };

// Presses the button through click(), which runs the connected handler before it returns. Callers
// therefore check messages and controls on the very next line, without spinning an event loop. A
// disabled button would ignore the call.
void Click(SettingsKind kind, TemplateDialog& dialog, Button button) {
    const SettingsIds ids = IdsOf(kind);
    dialog.Button(button == Button::Read ? ids.read : ids.write)->click();
}

// Adds one row per dialog kind with otherwise equal values. The streaming order must follow the
// addColumn() calls of the table being filled: kind, button, faults, badBlockSum, message. The
// kind goes into the row name, so "read, no reply" becomes "unified, read, no reply" and
// "per-channel, read, no reply", and names stay distinct.
void AddBothKinds(const char* name, Button button, const FaultSwitches& faults, bool badBlockSum,
                  const char* message) {
    for (SettingsKind kind : kBothKinds)
        QTest::addRow("%s, %s", KindName(kind), name)
            << kind << button << faults << badBlockSum << QString(message);
}

} // namespace

// Lets Button and FaultSwitches travel through a test table. The macro specializes a Qt template,
// so it has to stand at global scope, outside the unnamed namespace, and ahead of the first
// addColumn() or QFETCH that uses the type.
Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(FaultSwitches)

void SettingsExchangeTest::opensWithSharedDefaults_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("unified") << SettingsKind::Unified << QStringLiteral("统一设置");
    QTest::newRow("per-channel") << SettingsKind::Channel << QStringLiteral("分路设置");
}

void SettingsExchangeTest::opensWithSharedDefaults() {
    QFETCH(SettingsKind, kind);
    QFETCH(QString, caption);

    const SettingsIds ids = IdsOf(kind);
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    QCOMPARE(dialog->windowTitle(), caption);
    QVERIFY(
        !(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    const QComboBox* baud = dialog->Combo(ids.baud);
    // The order counts as much as the texts, since other tests pick rates by position: index 3 is
    // 19200 and index 5 is 57600.
    QCOMPARE(Items(baud), (QStringList{"4800 BPS", "9600 BPS", "14400 BPS", "19200 BPS",
                                       "38400 BPS", "57600 BPS", "115200 BPS"}));
    QCOMPARE(baud->currentText(), QStringLiteral("9600 BPS"));
    // Asks the popup's view for the height of each item, so a single row that a style or font
    // makes taller fails as well.
    for (int row = 0; row < baud->count(); ++row)
        QCOMPARE(baud->view()->sizeHintForRow(row), 15);
    QCOMPARE(dialog->Edit(ids.devId)->text(), QStringLiteral("1"));
    // The box and the member behind it are checked separately: the text on screen may change while
    // m_strDevId keeps its value, as the test without an open port shows.
    QCOMPARE(dialog->m_strDevId, QStringLiteral("1"));
    for (int id : {ids.rs485, ids.mp3, ids.spare})
        QVERIFY(!dialog->Check(id)->isChecked());
}

void SettingsExchangeTest::writeRightAfterOpeningSendsDefaultFrame_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<QByteArray>("frame");
    // Worked sums, low byte kept. The block sum is B8 + 01 + 80 = 139, so 39. The frame sum adds
    // all bytes before the last: F0 + 00 + 1A + 01 + 39 + B8 + 01 + 80 = 27D, so 7D. The length 1A
    // is 26: four header bytes, a block of 21 and the frame sum.
    QTest::newRow("unified") << SettingsKind::Unified
                             << QByteArray("F0 00 1A 01 39 B8 01 80 00 00 00 00 00 00 00 00 00 00 "
                                           "00 00 00 00 00 00 00 7D");
    // Byte 3 of the block is 00 here instead of 80, so the block sum is B8 + 01 = B9. What the
    // block loses in byte 3 its sum gains (39 + 80 = B9), which is why both frames end in 7D.
    QTest::newRow("per-channel") << SettingsKind::Channel
                                 << QByteArray("F0 00 1A 01 B9 B8 01 00 00 00 00 00 00 00 00 00 "
                                               "00 00 00 00 00 00 00 00 00 7D");
}

void SettingsExchangeTest::writeRightAfterOpeningSendsDefaultFrame() {
    QFETCH(SettingsKind, kind);
    QFETCH(QByteArray, frame);

    SimulatedPort sim(UnitOf(kind));
    QVERIFY(sim.Ready());
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    // Taken before the click, so that the comparison at the end shows neither the write nor the
    // read-back after it moved a control.
    const QStringList opening = Snapshot(*dialog);
    Click(kind, *dialog, Button::Write);
    QCOMPARE(sim.Messages(), QStringList{"设置成功：语音控制器断电重启后生效"});
    QCOMPARE(sim.Kinds(), QList{MessageKind::Success});
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    // The first frame is the write. The last one would be the wrong choice, because an
    // acknowledged write is followed by a read request for the read-back.
    QCOMPARE(sim.Device().Frames().front().bytes, HexBytes(frame.constData()));
    QCOMPARE(Snapshot(*dialog), opening);
}

void SettingsExchangeTest::failedExchangeChangesNoControl_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<Button>("button");
    QTest::addColumn<FaultSwitches>("faults");
    QTest::addColumn<bool>("badBlockSum");
    QTest::addColumn<QString>("message");

    // The rows spoil the reply in one way at a time, and the operator is told the same in each
    // case: one text for reads, one for writes.
    AddBothKinds("read, frame sum wrong", Button::Read, {.corruptChecksum = true}, false,
                 "读取失败：没有收到有效应答，请检查接线后重试");
    // No frame fault is set here. The stored block itself carries a wrong sum, so this row needs
    // the check inside the block and not just the one around the frame.
    AddBothKinds("read, block sum wrong", Button::Read, {}, true,
                 "读取失败：没有收到有效应答，请检查接线后重试");
    AddBothKinds("read, no reply", Button::Read, {.silent = true}, false,
                 "读取失败：没有收到有效应答，请检查接线后重试");
    // A whole read reply has 26 bytes, four of header, 21 of block and one sum, so 25 is the
    // nearest miss: everything has arrived except the last byte.
    AddBothKinds("read, short reply", Button::Read, {.truncateTo = 25}, false,
                 "读取失败：没有收到有效应答，请检查接线后重试");
    // The reply behind the stray byte is intact, but each of its bytes sits one place late. The
    // exchange is expected to fail and not to search the input for the start of a frame.
    AddBothKinds("read, stray byte first", Button::Read, {.strayBytes = 1}, false,
                 "读取失败：没有收到有效应答，请检查接线后重试");
    AddBothKinds("write, no reply", Button::Write, {.silent = true}, false,
                 "设置失败：没有收到有效应答，请检查接线后重试");
    AddBothKinds("write, reply sum wrong", Button::Write, {.corruptChecksum = true}, false,
                 "设置失败：没有收到有效应答，请检查接线后重试");
    // The acknowledgement of a write has 6 bytes, so 5 again stops one byte short.
    AddBothKinds("write, short reply", Button::Write, {.truncateTo = 5}, false,
                 "设置失败：没有收到有效应答，请检查接线后重试");
    // Noise: the sums of all-zero bytes agree, yet no reply has such a header.
    AddBothKinds("read, 26 zero bytes", Button::Read, {.zeroReply = true}, false,
                 "读取失败：没有收到有效应答，请检查接线后重试");
    AddBothKinds("write, 6 zero bytes", Button::Write, {.zeroReply = true}, false,
                 "设置失败：没有收到有效应答，请检查接线后重试");
}

void SettingsExchangeTest::failedExchangeChangesNoControl() {
    QFETCH(SettingsKind, kind);
    QFETCH(Button, button);
    QFETCH(FaultSwitches, faults);
    QFETCH(bool, badBlockSum);
    QFETCH(QString, message);

    // The stored block differs from the controls everywhere a decode would show.
    ZarqOptions options;
    // The faults and the stored block go into the options before the port is built from them, so
    // the first exchange already meets them.
    options.faults = faults;
    ConfigBlock stored = SealedBlock("FA 07 81 FF FF 00 00 FF FF 11 11 11 11 11 11 11 11 00 00 01");
    // Flipping the lowest bit after sealing makes the sum byte wrong by exactly one and leaves the
    // other block bytes as they were.
    if (badBlockSum)
        stored.bytes[kBlockSum] ^= 0x01;
    options.storedConfig = stored;
    SimulatedPort sim(options);
    QVERIFY(sim.Ready());
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    // Moves controls away from their opening state too. A failed exchange that reset the dialog to
    // its defaults would otherwise look the same as one that changed nothing.
    ChangeSomething(kind, *dialog);
    TypeInto(dialog->Edit(IdsOf(kind).devId), "33");
    const QStringList before = Snapshot(*dialog);

    Click(kind, *dialog, button);
    QCOMPARE(sim.Messages(), QStringList{message});
    QCOMPARE(sim.Kinds(), QList{MessageKind::Failure});
    // An override cursor set for the time of the exchange must be taken back on the failure path
    // too, or the application would keep it after the message.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // Shows that the request did reach the device, so the failure comes from the reply and not
    // from a frame that was never sent.
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    QCOMPARE(Snapshot(*dialog), before);
    // The box shows 33, but a failed read must leave the member at its opening 1. For the write
    // rows nothing is claimed about the member.
    if (button == Button::Read)
        QCOMPARE(dialog->m_strDevId, QStringLiteral("1"));
}

void SettingsExchangeTest::writeTheUnitDoesNotKeepFails_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<QString>("message");
    // The unit keeps its block, of the dialog's own form, as the dialog opened with it.
    QTest::newRow("unified") << SettingsKind::Unified
                             << QStringLiteral("设置失败：读回的设备ID、485通讯与写入的不同");
    QTest::newRow("per-channel") << SettingsKind::Channel
                                 << QStringLiteral("设置失败：读回的设备ID、485通讯与写入的不同");
}

// The write is acknowledged, but the block read back is another: no
// "设置成功：语音控制器断电重启后生效".
void SettingsExchangeTest::writeTheUnitDoesNotKeepFails() {
    QFETCH(SettingsKind, kind);
    QFETCH(QString, message);

    // With forgetWrites the unit acknowledges a write and keeps its old block. UnitOf() makes that
    // block one of the dialog's own form with ID 1 and 485 off, so the two controls changed below
    // are the only differences, and the message has to name exactly these two.
    ZarqOptions options;
    options.faults.forgetWrites = true;
    SimulatedPort sim(UnitOf(kind, options));
    QVERIFY(sim.Ready());
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    TypeInto(dialog->Edit(IdsOf(kind).devId), "33");
    dialog->Check(IdsOf(kind).rs485)->setChecked(true);
    Click(kind, *dialog, Button::Write);
    QCOMPARE(sim.Messages(), QStringList{message});
    QVERIFY(sim.Device().WaitForFrames(2, 2s));
    // Frame 0 is the write, frame 1 the request that reads the block back: command 02 with no
    // data, the same bytes F0 00 05 02 F7 that an ordinary read sends.
    QCOMPARE(sim.Device().Frames()[1].bytes, BuildPlainFrame(0, 0x02));
}

void SettingsExchangeTest::noOpenPortSendsNothing_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<Button>("button");
    QTest::newRow("unified, read") << SettingsKind::Unified << Button::Read;
    QTest::newRow("unified, write") << SettingsKind::Unified << Button::Write;
    QTest::newRow("per-channel, read") << SettingsKind::Channel << Button::Read;
    QTest::newRow("per-channel, write") << SettingsKind::Channel << Button::Write;
}

void SettingsExchangeTest::noOpenPortSendsNothing() {
    QFETCH(SettingsKind, kind);
    QFETCH(Button, button);

    SimulatedPort sim(UnitOf(kind));
    QVERIFY(sim.Ready());
    // The device stays up and just the program's side is closed, so the same simulated unit can be
    // opened again further down and asked what it received.
    ClosePort();
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    TypeInto(dialog->Edit(IdsOf(kind).devId), "33");
    const QStringList before = Snapshot(*dialog);

    Click(kind, *dialog, button);
    // Read before TakeMessages(), which empties the list of kinds along with the texts.
    QCOMPARE(sim.Kinds(), QList{MessageKind::Failure});
    QCOMPARE(sim.TakeMessages(), QStringList{"请连接设备：先打开串口"});
    QCOMPARE(Snapshot(*dialog), before);
    // The typed 33 must not have reached the member, for a write without a port stops before
    // anything is taken over.
    QCOMPARE(dialog->m_strDevId, QStringLiteral("1"));

    // Whatever had been sent would arrive before this read request.
    QVERIFY(sim.Open(9600));
    Click(kind, *dialog, Button::Read);
    QCOMPARE(sim.Messages(), QStringList{"读取完成"});
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    const std::vector<ReceivedFrame> frames = sim.Device().Frames();
    // Exactly one frame, the read just made. A frame from the refused click would have arrived
    // ahead of it and made two.
    QCOMPARE(frames.size(), std::size_t{1});
    QCOMPARE(frames.front().bytes, HexBytes("F0 00 05 02 F7"));
}

void SettingsExchangeTest::writeOfWhatNoBlockHoldsSendsNothing_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<QString>("baud"); // typed into the rate box; empty: "9600 BPS" stays
    QTest::addColumn<QString>("devId");
    QTest::addColumn<QString>("message");
    const QString noRate = QStringLiteral("请选择波特率");
    const QString badId = QStringLiteral("设备ID应为0到255之间的整数");
    for (SettingsKind kind : kBothKinds) {
        const char* k = KindName(kind);
        // The list entry reads "9600 BPS", so a bare "9600" is no item although it looks like a
        // rate. The ID is a valid 1, which leaves the rate as the one reason to refuse. Qt Test
        // stores a streamed const char* as a QString, so the literals fit the columns.
        QTest::addRow("%s, typed rate matches no item", k) << kind << "9600"
                                                           << "1" << noRate;
        QTest::addRow("%s, ID 300", k) << kind << ""
                                       << "300" << badId;
        // The first value beyond one byte. Cut down to 8 bits it would be 0, a valid ID that
        // nobody typed.
        QTest::addRow("%s, ID 256", k) << kind << ""
                                       << "256" << badId;
        // The first value below the range. Cut down to 8 bits it would be 255, which is valid as
        // well.
        QTest::addRow("%s, ID -1", k) << kind << ""
                                      << "-1" << badId;
        QTest::addRow("%s, ID abc", k) << kind << ""
                                       << "abc" << badId;
        QTest::addRow("%s, ID empty", k) << kind << ""
                                         << "" << badId;
        // Twenty nines exceed even an unsigned 64-bit number (about 1.8 × 10^19), so the
        // conversion itself has to report failure.
        QTest::addRow("%s, ID huge", k) << kind << ""
                                        << "99999999999999999999" << badId;
    }
}

void SettingsExchangeTest::writeOfWhatNoBlockHoldsSendsNothing() {
    QFETCH(SettingsKind, kind);
    QFETCH(QString, baud);
    QFETCH(QString, devId);
    QFETCH(QString, message);

    SimulatedPort sim(UnitOf(kind));
    QVERIFY(sim.Ready());
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    if (!baud.isEmpty())
        TypeInto(dialog->Combo(IdsOf(kind).baud), baud);
    // The dialog opens with ID 1. In the row with an empty ID there is nothing to type, so
    // clearing is what makes the box empty.
    dialog->Edit(IdsOf(kind).devId)->clear();
    TypeInto(dialog->Edit(IdsOf(kind).devId), devId);
    const QStringList before = Snapshot(*dialog);

    Click(kind, *dialog, Button::Write);
    // Takes the refusal off the list, so that the check after the following read sees that read's
    // message alone.
    QCOMPARE(sim.TakeMessages(), QStringList{message});
    QCOMPARE(Snapshot(*dialog), before);

    // Whatever had been sent would arrive before this read request.
    Click(kind, *dialog, Button::Read);
    QCOMPARE(sim.Messages(), QStringList{"读取完成"});
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    const std::vector<ReceivedFrame> frames = sim.Device().Frames();
    QCOMPARE(frames.size(), std::size_t{1});
    QCOMPARE(frames.front().bytes, (Bytes{0xF0, 0x00, 0x05, 0x02, 0xF7}));
}

void SettingsExchangeTest::strayByteFailsNoLaterExchange_data() {
    QTest::addColumn<SettingsKind>("kind");
    for (SettingsKind kind : kBothKinds)
        QTest::newRow(KindName(kind)) << kind;
}

// One stray 55 left after a read: each later exchange purges it first, so neither the next
// write nor the next read is a byte out of step.
void SettingsExchangeTest::strayByteFailsNoLaterExchange() {
    QFETCH(SettingsKind, kind);

    ZarqOptions options;
    options.faults.trailingBytes = 1;
    SimulatedPort sim(UnitOf(kind, options));
    QVERIFY(sim.Ready());
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    Click(kind, *dialog, Button::Read);
    // Waits until the stray byte lies in the input queue of the open port. Going on earlier, the
    // write could purge an empty queue and the byte would turn up in the middle of its reply.
    QTRY_COMPARE(InputQueued(g_hPort.Fd()), 1);
    // From here on the device replies cleanly, so that one byte is the only disturbance the later
    // exchanges have to cope with.
    sim.Device().SetFaults({});

    ChangeSomething(kind, *dialog);
    Click(kind, *dialog, Button::Write);
    // Three frames: the first read, the write and its read-back. The rate chosen by
    // ChangeSomething() is no obstacle to them, since the unit adopts a written rate at its next
    // power cycle.
    QVERIFY(sim.Device().WaitForFrames(3, 2s));
    const Bytes written = sim.Device().Frames()[1].bytes; // then its read-back
    Click(kind, *dialog, Button::Read);
    QCOMPARE(sim.Messages(),
             (QStringList{"读取完成", "设置成功：语音控制器断电重启后生效", "读取完成"}));
    const ConfigBlock stored = sim.Device().StoredConfig();
    // Cuts the block out of the write frame by dropping the header in front and the one sum byte
    // at the end, then compares it with what the device holds.
    QCOMPARE(Bytes(stored.bytes.begin(), stored.bytes.end()),
             Bytes(written.begin() + kPlainHeaderSize, written.end() - 1));
}

void SettingsExchangeTest::unknownValuesAreWrittenBackAsRead_data() {
    QTest::addColumn<SettingsKind>("kind");
    // Byte 0, the block sum, is left out of the rows because SealedBlock() supplies it.
    QTest::addColumn<QByteArray>("fields"); // bytes 1..20
    const auto unified = [](const char* name, const char* fields) {
        QTest::addRow("unified, %s", name) << SettingsKind::Unified << QByteArray(fields);
    };
    const auto channel = [](const char* name, const char* fields) {
        QTest::addRow("per-channel, %s", name) << SettingsKind::Channel << QByteArray(fields);
    };
    // clang-format off
    unified("both play bits, spare byte 02", "B8 01 B2 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02");
    // The unified form itself leaves the per-input bytes zero. A unified block that has them
    // filled must still go back with them intact.
    unified("per-input bytes of a unified block", "B8 01 80 12 34 56 78 9A BC DE F0 11 22 33 44 55 66 00 00 00");
    // Byte 19 is FF and byte 20 is 01, so a switch value no box can show stands beside an ordinary
    // one.
    unified("baud code 00, mode 15, switch FF", "00 07 CF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF 01");
    unified("queue in a loop mode", "DC 05 C3");
    unified("multi loop with no sample", "B8 01 96");
    channel("modes beyond the list", "B8 01 00 00 00 00 00 00 00 57 8F 6E 00 00 00 00 0D");
    channel("both bits, queue in loop modes", "B8 01 00 FF FF FF 00 00 00 11 11 11 11 11 11 11 11");
    // 05 lacks the bit 80, so the block counts as per-channel. That form writes 00 here, yet the
    // 05 has to survive.
    channel("byte 3 without the unified mark", "B8 01 05");
    channel("baud code 12, switch bytes 02 03 04", "12 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 03 04");
    // clang-format on
}

// What the lists and boxes cannot name is kept as read: the block goes back unchanged.
void SettingsExchangeTest::unknownValuesAreWrittenBackAsRead() {
    QFETCH(SettingsKind, kind);
    QFETCH(QByteArray, fields);
    SimulatedPort sim;
    QVERIFY(sim.Ready());
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    // ExpectWrittenBack() puts the block into the device itself, which is why the port above is
    // built with default options.
    ExpectWrittenBack(kind, *dialog, sim, SealedBlock(fields.constData()));
}

void SettingsExchangeTest::clickedSwitchLeavesTheValueRead_data() {
    QTest::addColumn<SettingsKind>("kind");
    for (SettingsKind kind : kBothKinds)
        QTest::newRow(KindName(kind)) << kind;
}

// A switch read as 02 shows neither checked nor unchecked; a click makes it an ordinary
// box, checked, and 01 is written.
void SettingsExchangeTest::clickedSwitchLeavesTheValueRead() {
    QFETCH(SettingsKind, kind);
    ZarqOptions options;
    // Both blocks have 02 in byte 20, the spare switch, and differ in byte 3 alone (80 or 00), so
    // each dialog reads a block of its own form.
    options.storedConfig =
        SealedBlock(kind == SettingsKind::Unified
                        ? "B8 01 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02"
                        : "B8 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02");
    SimulatedPort sim(options);
    QVERIFY(sim.Ready());
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    Click(kind, *dialog, Button::Read);
    QCheckBox* spare = dialog->Check(IdsOf(kind).spare);
    QCOMPARE(spare->checkState(), Qt::PartiallyChecked);
    QCOMPARE(spare->toolTip(), QStringLiteral("读出的值为 2（未知）"));
    // A real mouse click goes through the same path as the operator's, including the hit test of
    // the box. Five pixels from the left edge at half height lies on the box itself.
    QTest::mouseClick(spare, Qt::LeftButton, {}, QPoint(5, spare->height() / 2));
    QCOMPARE(spare->checkState(), Qt::Checked);
    // With the third state gone, further clicks go back and forth between checked and unchecked
    // and cannot bring the unknown value back.
    QVERIFY(!spare->isTristate());
    Click(kind, *dialog, Button::Write);
    QCOMPARE(sim.Device().StoredConfig().bytes[kSpareFlag], uint8_t{1});
}

void SettingsExchangeTest::acknowledgedWriteWithoutReadBackIsNotCalledFailed_data() {
    // Borrows the rows of the test above, whose table has the same single column, kind.
    clickedSwitchLeavesTheValueRead_data();
}

// The unit acknowledged the write, but its read-back got no valid reply: written, not
// confirmed, and not "设置失败".
void SettingsExchangeTest::acknowledgedWriteWithoutReadBackIsNotCalledFailed() {
    QFETCH(SettingsKind, kind);
    ZarqOptions options;
    // The unit falls silent after a write, so the read below still succeeds, the write gets its
    // acknowledgement, and it is the read-back that stays unanswered.
    options.faults.silentAfterWrite = true;
    SimulatedPort sim(UnitOf(kind, options));
    QVERIFY(sim.Ready());
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    Click(kind, *dialog, Button::Read);
    // Drops the text and the kind of the successful read, so both lists checked below belong to
    // the write alone.
    sim.TakeMessages();
    Click(kind, *dialog, Button::Write);
    QCOMPARE(sim.Messages(),
             QStringList{"设置已写入，但读回时没有收到有效应答：请将语音控制器断电重启后读取确认"});
    QCOMPARE(sim.Kinds(), QList{MessageKind::Failure});
    QCOMPARE(NoteOf(*dialog), QStringLiteral("已写入设备，但读回没有有效应答。"));
}

void SettingsExchangeTest::unifiedWriteSurvivesPowerCycle() {
    SimulatedPort sim;
    QVERIFY(sim.Ready());
    CUnifiedSetDlg writer;
    writer.show();
    // Index 3 is 19200 BPS, the rate the unit must use after the power cycle.
    writer.Combo(IDC_UNIFIED_BAUD)->setCurrentIndex(3);
    TypeInto(writer.Edit(IDC_UNIFIED_DEV_ID), "7");
    writer.Combo(IDC_UNIFIED_INPUT_MODE)->setCurrentIndex(3);
    writer.Combo(IDC_UNIFIED_PLAY_CTL)->setCurrentIndex(1);
    writer.Check(IDC_UNIFIED_STOP_ON_OPEN)->setChecked(true);
    writer.Check(IDC_UNIFIED_MP3)->setChecked(true);
    writer.Button(IDC_UNIFIED_WRITE)->click();
    QCOMPARE(sim.TakeMessages(), QStringList{"设置成功：语音控制器断电重启后生效"});

    // Written settings take effect at a restart. Without this step the unit would still run at its
    // old rate and ID.
    sim.Device().PowerCycle();
    QCOMPARE(sim.Device().ActiveRate(), 19200);
    QCOMPARE(sim.Device().ActiveId(), uint8_t{7});
    // The unit now talks at 19200, so the port has to be opened again at that rate before the next
    // dialog can read anything.
    QVERIFY(sim.Open(19200));

    CUnifiedSetDlg unified;
    unified.show();
    unified.Button(IDC_UNIFIED_READ)->click();
    QCOMPARE(sim.TakeMessages(), QStringList{"读取完成"});
    // A fresh dialog is filled purely from the device. If it matches the one that wrote, no
    // setting was lost on the way out or back.
    QCOMPARE(Snapshot(unified), Snapshot(writer));

    // The other dialog names the block as unified, and shows what both forms hold.
    CChannelSetDlg channel;
    channel.show();
    channel.Button(IDC_CHANNEL_READ)->click();
    // A block of the other form brings up no message box at all. The note line checked next
    // carries that news.
    QCOMPARE(sim.TakeMessages(), QStringList{});
    QVERIFY2(NoteOf(channel).startsWith(QStringLiteral("设备保存的是统一设置")),
             qPrintable(NoteOf(channel)));
    QCOMPARE(channel.Combo(IDC_CHANNEL_BAUD)->currentText(), QStringLiteral("19200 BPS"));
    QCOMPARE(channel.Edit(IDC_CHANNEL_DEV_ID)->text(), QStringLiteral("7"));
    QVERIFY(channel.Check(IDC_CHANNEL_MP3)->isChecked());
    QVERIFY(!channel.Check(IDC_CHANNEL_485)->isChecked());
    // The unified form leaves the per-input bytes zero.
    for (const ChannelInputControls& input : kChannelInputs) {
        QCOMPARE(channel.Combo(input.modeId)->currentIndex(), 0);
        QCOMPARE(channel.Combo(input.playId)->currentIndex(), 0);
        // Mode 0 has no use for the stop box, so after a read the box is both hidden and
        // unchecked.
        QVERIFY(channel.Check(input.stopId)->isHidden());
        QVERIFY(!channel.Check(input.stopId)->isChecked());
    }
}

void SettingsExchangeTest::channelWriteSurvivesPowerCycle() {
    SimulatedPort sim;
    QVERIFY(sim.Ready());
    CChannelSetDlg writer;
    writer.show();
    writer.Combo(IDC_CHANNEL_BAUD)->setCurrentIndex(5);
    TypeInto(writer.Edit(IDC_CHANNEL_DEV_ID), "12");
    // Every input's mode is changed, so each stop box follows its mode as after a read.
    for (int n = 0; n < kInputCount; ++n) {
        const ChannelInputControls& input = kChannelInputs[static_cast<std::size_t>(n)];
        // Setting a combo box to the index it already has emits no change signal. Going through 2
        // first makes sure that one is emitted even where the target is the opening index: input 0
        // goes to 2 and back to 0.
        writer.Combo(input.modeId)->setCurrentIndex(2);
        writer.Combo(input.modeId)->setCurrentIndex(n % kChannelModeCount);
        writer.Combo(input.playId)->setCurrentIndex(n % 2);
        // Comes after the mode, which the stop box follows. It checks inputs 0, 3, 6, 9, 12 and
        // 15, while the play boxes alternate, so neighbouring inputs differ and a mix-up between
        // them would show.
        writer.Check(input.stopId)->setChecked(n % 3 == 0);
    }
    writer.Check(IDC_CHANNEL_485)->setChecked(true);
    writer.Check(IDC_CHANNEL_SPARE)->setChecked(true);
    writer.Button(IDC_CHANNEL_WRITE)->click();
    QCOMPARE(sim.TakeMessages(), QStringList{"设置成功：语音控制器断电重启后生效"});

    sim.Device().PowerCycle();
    // Index 5 in the rate list, chosen above, is 57600 BPS.
    QCOMPARE(sim.Device().ActiveRate(), 57600);
    QVERIFY(sim.Open(57600));

    CChannelSetDlg channel;
    channel.show();
    channel.Button(IDC_CHANNEL_READ)->click();
    QCOMPARE(sim.TakeMessages(), QStringList{"读取完成"});
    QCOMPARE(Snapshot(channel), Snapshot(writer));

    CUnifiedSetDlg unified;
    unified.show();
    unified.Button(IDC_UNIFIED_READ)->click();
    QCOMPARE(sim.TakeMessages(), QStringList{});
    QVERIFY2(NoteOf(unified).startsWith(QStringLiteral("设备保存的是分路设置")),
             qPrintable(NoteOf(unified)));
    // The per-channel form leaves the unified byte zero: mode 0, queue, no stop.
    CUnifiedSetDlg expected;
    // Built by hand from the fields that both forms share and not connected to any read: whatever
    // is left untouched here must still have its opening value in the dialog that read the block.
    expected.Combo(IDC_UNIFIED_BAUD)->setCurrentIndex(5);
    expected.Edit(IDC_UNIFIED_DEV_ID)->setText("12");
    expected.Check(IDC_UNIFIED_485)->setChecked(true);
    expected.Check(IDC_UNIFIED_SPARE)->setChecked(true);
    QCOMPARE(Snapshot(unified), Snapshot(expected));
}

QTEST_MAIN(SettingsExchangeTest)
#include "settings_exchange_test.moc"
