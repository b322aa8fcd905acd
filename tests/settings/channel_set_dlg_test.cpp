// The per-channel settings dialog against a simulated device.

#include "settings_kind.h"
#include "simulated_port.h"
#include "tests/support/dialog_state.h"

#include "protocol/commands.h"
#include "protocol/plain_frame.h"
#include "res/dialog_130.h"
#include "settings/channel_set_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Drives the per-channel dialog as an operator would and checks both directions of its translation
// between controls and the 21-byte configuration block. Table rows supply operator actions or
// stored bytes; Channel applies them to the shown dialog or reads its controls back, and Describe
// flattens one input's state into a string so that all 16 inputs compare as one list. A simulated
// port holds the stored block and records frames and messages; the tests that use it create it
// before the dialog. The last test joins both directions: a block read and then written untouched
// must come back the same.
constexpr int kKeep = -2;  // leave the mode as it is
// Negative, like kKeep, so that neither can collide with a list index, which starts at 0.
constexpr int kTyped = -1; // type text that matches no mode

// What the operator does to one input, in this order: mode, play item, stop box.
struct InputAction {
    int input; // 1..16
    int mode = kKeep;
    // An index into the play list as it stands after the mode is set, so one number can name
    // different items: 1 is preempt in the list of mode 0 but no sample in the list of mode 3.
    int play = -1; // -1: leave
    bool checkStop = false;
};

// What one input shows.
struct InputView {
    int input;
    int mode;
    // Kept apart from stopChecked because a hidden box keeps its check mark, and the mark still
    // reaches the block on a write.
    bool stopShown;
    bool stopChecked;
    QStringList playItems;
    QString play;
};

// The position is the mode number: open loop, at index 3, is stored as nibble 3.
const QStringList kModeTexts{"闭合播放一次", "闭合循环播放", "断开播放一次", "断开循环播放",
                             "触点变化播放一次"};

struct Channel : ShownSettings<CChannelSetDlg, SettingsKind::Channel> {
    // Inputs count from 1 and the ID table from 0, so input has to be 1 to kInputCount here and in
    // the two lookups below.
    QComboBox* Mode(int input) { return dlg.Combo(kChannelInputs[input - 1].modeId); }
    QComboBox* Play(int input) { return dlg.Combo(kChannelInputs[input - 1].playId); }
    QCheckBox* Stop(int input) { return dlg.Check(kChannelInputs[input - 1].stopId); }

    // The mode goes first because a change of mode refills the play list and selects its first
    // item; a play item chosen earlier would be lost. To check the stop box before a mode change,
    // a row lists two actions for the same input.
    void Apply(const InputAction& action) {
        if (action.mode == kTyped)
            TypeInto(Mode(action.input), "zz");
        else if (action.mode != kKeep)
            Mode(action.input)->setCurrentIndex(action.mode);
        if (action.play >= 0)
            Play(action.input)->setCurrentIndex(action.play);
        if (action.checkStop)
            Stop(action.input)->setChecked(true);
    }

    // Asks isHidden and not isVisible: it tells whether the box itself was hidden, whatever the
    // state of the window around it.
    InputView View(int input) {
        return {input,
                Mode(input)->currentIndex(),
                !Stop(input)->isHidden(),
                Stop(input)->isChecked(),
                Items(Play(input)),
                Play(input)->currentText()};
    }
};

// A failed comparison prints these strings, so a mismatch names the input and the control at once.
// The play items are joined in list order, which makes a reordered list fail too.
QString Describe(const InputView& v) {
    return QStringLiteral("input %1: mode %2, stop %3 %4, play [%5] '%6'")
        .arg(v.input)
        .arg(v.mode)
        .arg(v.stopShown ? "shown" : "hidden")
        .arg(v.stopChecked ? "checked" : "unchecked")
        .arg(v.playItems.join('|'))
        .arg(v.play);
}

// Every input as listed, the others as mode 0 shows them after the mode rule.
QStringList ExpectedInputs(const QList<InputView>& listed) {
    QStringList expected;
    for (int input = 1; input <= kInputCount; ++input) {
        // Mode 0 with the stop box hidden is the state after a read. At opening the box is shown
        // in mode 0, so this list does not fit a dialog that has read nothing.
        InputView view{input, 0, false, false, kPlayItems, "队列播放"};
        for (const InputView& l : listed)
            if (l.input == input)
                view = l;
        expected << Describe(view);
    }
    return expected;
}

QStringList ShownInputs(Channel& c) {
    QStringList shown;
    for (int input = 1; input <= kInputCount; ++input)
        shown << Describe(c.View(input));
    return shown;
}

// Takes byte 0, the checksum, from the row as written instead of computing it, so a wrong sum from
// the dialog shows up as a difference. Text longer than a block is cut at the block size.
ConfigBlock BlockFromHex(const QByteArray& hex) {
    ConfigBlock block;
    const Bytes bytes = HexBytes(hex.constData());
    std::copy_n(bytes.begin(), std::min(bytes.size(), kConfigBlockSize), block.bytes.begin());
    return block;
}

// What the dialog showed before a read that is written straight back.
enum class Prior {
    Opening,
    LoopBlockRead,   // every input open loop, stop, no sample
    LoopModesChosen, // every input open loop, its second item, stop checked
};

// Every mode the lists hold with each play control its list shows and both stop states:
// 26 of them, so two blocks carry them all.
std::vector<ChannelInput> ShownInputCombinations() {
    std::vector<ChannelInput> all;
    // Modes 0, 2 and 4 list three play controls and modes 1 and 3 list two, each with stop off and
    // on: 6 + 4 + 6 + 4 + 6 = 26. The order is fixed, mode first, so a start number names the same
    // combinations on every run.
    for (int mode = 0; mode < kChannelModeCount; ++mode)
        for (const PlayControl play : PlayItemsForMode(mode))
            for (const bool stop : {false, true})
                all.push_back({InputModeFromIndex(mode), play, stop});
    return all;
}

} // namespace

// Lets addColumn and QFETCH carry these types through QVariant. The macro has to stand at global
// scope, outside the namespace that holds the types.
Q_DECLARE_METATYPE(Prior)
Q_DECLARE_METATYPE(QList<InputAction>)
Q_DECLARE_METATYPE(QList<InputView>)

class ChannelSetDlgTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithDefaults();
    // Qt Test pairs slots by name: the one ending in _data fills the table, then its partner runs
    // once per row. Renaming one without the other would leave the test without its rows.
    void modeChangeTouchesOnlyItsInput_data();
    void modeChangeTouchesOnlyItsInput();
    void writeEncodesControls_data();
    void writeEncodesControls();
    void readShowsStoredBlock_data();
    void readShowsStoredBlock();
    void secondReadClearsOperatorChanges();
    void readThenWriteStoresTheBlockRead_data();
    void readThenWriteStoresTheBlockRead();
};

void ChannelSetDlgTest::opensWithDefaults() {
    Channel c;
    for (int input = 1; input <= kInputCount; ++input) {
        QCOMPARE(Items(c.Mode(input)), kModeTexts);
        // The stop box is shown here although mode 0 hides it after a read: nothing has applied
        // the mode rule yet.
        QCOMPARE(Describe(c.View(input)),
                 Describe({input, 0, true, false, kPlayItems, "队列播放"}));
        QCOMPARE(c.Stop(input)->text(), QStringLiteral("断开立刻停止"));
    }
}

void ChannelSetDlgTest::modeChangeTouchesOnlyItsInput_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<QList<int>>("modes"); // chosen one after the other
    QTest::addColumn<bool>("stopShown");
    QTest::addColumn<QStringList>("playItems");

    // The loop modes 1 and 3 keep the stop box and get the short play list; modes 2 and 4 hide the
    // box and get the full one. The rows with two modes check that the last one decides.
    QTest::newRow("input 5 open loop") << 5 << QList<int>{3} << true << kLoopPlayItems;
    QTest::newRow("input 5 open loop, then change once")
        << 5 << QList<int>{3, 4} << false << kPlayItems;
    QTest::newRow("input 1 close loop") << 1 << QList<int>{1} << true << kLoopPlayItems;
    QTest::newRow("input 16 open once") << 16 << QList<int>{2} << false << kPlayItems;
    QTest::newRow("input 13 close loop, then open loop")
        << 13 << QList<int>{1, 3} << true << kLoopPlayItems;
}

void ChannelSetDlgTest::modeChangeTouchesOnlyItsInput() {
    QFETCH(int, input);
    QFETCH(QList<int>, modes);
    QFETCH(bool, stopShown);
    QFETCH(QStringList, playItems);

    Channel c;
    // Both controls leave their opening state first, or a kept check mark and a reset play item
    // could not be told from untouched ones.
    c.Stop(input)->setChecked(true);
    c.Play(input)->setCurrentIndex(1);
    // Taken before the mode changes, so the other 15 entries must stay exactly as they were, stop
    // boxes still shown.
    QStringList expected = ShownInputs(c);
    for (int mode : modes)
        c.Mode(input)->setCurrentIndex(mode);

    // The check mark survives even where the box is hidden, while the play list falls back to its
    // first item: in the open once row, input 16 goes from item 1, preempt, to item 0, queue.
    expected[input - 1] =
        Describe({input, modes.back(), stopShown, true, playItems, playItems.front()});
    QCOMPARE(ShownInputs(c), expected);
}

void ChannelSetDlgTest::writeEncodesControls_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("devId");
    QTest::addColumn<QList<InputAction>>("actions");
    QTest::addColumn<QList<bool>>("switches");
    // The full block. Byte 0 is the low byte of the sum of the others. Then come baud code, device
    // ID and a form byte; two bytes each of no sample, preempt and stop bits, input 1 in the top
    // bit; eight bytes of modes, the odd input in the high nibble; and one byte each for 485, MP3
    // and spare.
    QTest::addColumn<QByteArray>("block");

    const QList<bool> off{false, false, false};
    // Inputs 13 and 14 share byte 16, which gives 24 for modes 2 and 4; inputs 15 and 16 share
    // byte 17, which gives 30. B8 + 01 + 02 + 24 + 30 is 10F in hex, and byte 0 keeps 0F.
    QTest::newRow("modes of inputs 13 to 16")
        << 1 << "1" << QList<InputAction>{{13, 2}, {14, 4}, {15, 3}, {16, 0}}
        << off
        // Input 15's loop list starts with preempt: bit 1 of the second preempt byte.
        << QByteArray("0F B8 01 00 00 00 00 02 00 00 00 00 00 00 00 00 24 30 00 00 00");
    // Input 1 is the top bit of byte 4, hence 80, and input 16 the lowest bit of byte 7, hence 01.
    QTest::newRow("no sample on input 1, preempt on input 16")
        << 1 << "1" << QList<InputAction>{{1, kKeep, 2}, {16, kKeep, 1}} << off
        << QByteArray("3A B8 01 00 80 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00");
    QList<InputAction> allChangeOnce;
    for (int input = 1; input <= kInputCount; ++input)
        allChangeOnce.append({input, 4});
    // Eight times 44 adds 220 to B9, 2D9 in hex, so the checksum wraps twice and keeps D9.
    QTest::newRow("every input in mode 4")
        << 1 << "1" << allChangeOnce << off
        << QByteArray("D9 B8 01 00 00 00 00 00 00 00 44 44 44 44 44 44 44 44 00 00 00");
    // Input 14 is set to the mode it already has, so its nibble stays 0 beside the 2 of input 13.
    QTest::newRow("input 13 open once, input 14 close once")
        << 1 << "1" << QList<InputAction>{{13, 2}, {14, 0}} << off
        << QByteArray("D9 B8 01 00 00 00 00 00 00 00 00 00 00 00 00 00 20 00 00 00 00");
    // Two actions, because a single one would set the mode before checking the box. Input 2's stop
    // bit, 40 in byte 8, is written although its box is hidden by then.
    QTest::newRow("stop box checked, then hidden by a mode change")
        << 1 << "1" << QList<InputAction>{{2, kKeep, -1, true}, {2, 2}} << off
        << QByteArray("FB B8 01 00 00 00 00 00 40 00 02 00 00 00 00 00 00 00 00 00 00");
    // Input 9 opens the second byte of each bit pair, so bytes 5 and 9 carry 80, and its mode 3 is
    // the high nibble of byte 14.
    QTest::newRow("input 9 open loop, no sample, stop")
        << 1 << "1" << QList<InputAction>{{9, 3, 1, true}} << off
        << QByteArray("E9 B8 01 00 00 80 00 00 00 80 00 00 00 00 30 00 00 00 00 00 00");
    // Text that matches no mode is stored as nibble F, here the high half of byte 10, and the
    // write still goes through.
    QTest::newRow("typed mode text on input 1")
        << 1 << "1" << QList<InputAction>{{1, kTyped}} << off
        << QByteArray("A9 B8 01 00 00 00 00 00 00 00 F0 00 00 00 00 00 00 00 00 00 00");
    QTest::newRow("115200, ID 255, 485 and spare")
        << 6 << "255" << QList<InputAction>{} << QList<bool>{true, false, true}
        << QByteArray("FB FA FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 01");
}

void ChannelSetDlgTest::writeEncodesControls() {
    QFETCH(int, baud);
    QFETCH(QString, devId);
    QFETCH(QList<InputAction>, actions);
    QFETCH(QList<bool>, switches);
    QFETCH(QByteArray, block);

    SimulatedPort sim;
    QVERIFY(sim.Ready());
    Channel c;
    c.baud->setCurrentIndex(baud);
    TypeInto(c.devId, devId);
    for (const InputAction& action : actions)
        c.Apply(action);
    c.rs485->setChecked(switches[0]);
    c.mp3->setChecked(switches[1]);
    c.spare->setChecked(switches[2]);
    // Taken after the last edit, so the final comparison proves that a write leaves the controls
    // alone.
    const QStringList before = Snapshot(c.dlg);

    c.Write();
    QCOMPARE(sim.Messages(), QStringList{"设置成功：语音控制器断电重启后生效"});
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    // The address stays 0 in the row with ID 255 too: the typed ID travels inside the block and
    // does not address the frame.
    QCOMPARE(sim.Device().Frames().front().bytes,
             BuildPlainFrame(0, CMD_WRITE_CONFIG, BlockFromHex(block).bytes));
    QCOMPARE(Snapshot(c.dlg), before);
}

void ChannelSetDlgTest::readShowsStoredBlock_data() {
    // The checksum is not part of a row, so a byte's place in the text is its number in the block:
    // the tenth holds the modes of inputs 1 and 2.
    QTest::addColumn<QByteArray>("fields"); // bytes 1..20
    QTest::addColumn<QList<InputView>>("inputs");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("devId");
    QTest::addColumn<QList<bool>>("switches");

    const QList<bool> off{false, false, false};
    // Named as such by the dialog's note, not "读取完成" over inputs it does not hold.
    QTest::newRow("a unified block")
        << QByteArray("FA 05 E1 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00")
        << QList<InputView>{} << "115200 BPS"
        << "5" << QList<bool>{true, false, false};
    QTest::newRow("input 1 close loop, no sample")
        << QByteArray("B8 01 00 80 00 00 00 00 00 10")
        << QList<InputView>{{1, 1, true, false, kLoopPlayItems, "播放不采样"}} << "9600 BPS"
        << "1" << off;
    // A mode the list does not hold is an item of its own (index 5), written back as read.
    QTest::newRow("input 16 nibble 7")
        << QByteArray("B8 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 07")
        << QList<InputView>{{16, 5, false, false, kPlayItems, "队列播放"}} << "9600 BPS"
        << "1" << off;
    QTest::newRow("mode 15 on input 2")
        << QByteArray("B8 01 00 00 00 00 00 00 00 0F")
        << QList<InputView>{{2, 5, false, false, kPlayItems, "队列播放"}} << "9600 BPS"
        << "1" << off;
    // Bytes 4 and 6 both carry input 1's bit, a pair that no listed item stands for. The list gets
    // one extra item for it, which is selected.
    QTest::newRow("both play bits on input 1")
        << QByteArray("B8 01 00 80 00 80 00")
        << QList<InputView>{{1, 0, false, false, kPlayItems + QStringList{"抢先+不采样（未知）"},
                             "抢先+不采样（未知）"}}
        << "9600 BPS"
        << "1" << off;
    // No play bit means queue, which the loop list does not offer, so it is added behind the
    // listed items.
    QTest::newRow("input 9 open loop with stop, queue")
        << QByteArray("B8 01 00 00 00 00 00 00 80 00 00 00 00 30")
        << QList<InputView>{{9, 3, true, true, kLoopPlayItems + QStringList{"队列播放（未列出）"},
                             "队列播放（未列出）"}}
        << "9600 BPS"
        << "1" << off;
    // Input 8 has its stop bit, 01 in byte 8, but is in mode 0: the box is hidden and still
    // checked, so a later write keeps the bit.
    QTest::newRow("stop bit on an input that does not offer it")
        << QByteArray("B8 01 00 00 00 00 00 01 00 00 00 00 00 00 00 40 00 00 00 00")
        << QList<InputView>{{8, 0, false, true, kPlayItems, "队列播放"},
                            {13, 4, false, false, kPlayItems, "队列播放"}}
        << "9600 BPS"
        << "1" << off;
    QTest::newRow("unknown baud, ID 7, MP3")
        << QByteArray("71 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00")
        << QList<InputView>{} << "代码 71（未知）"
        << "7" << QList<bool>{false, true, false};
}

void ChannelSetDlgTest::readShowsStoredBlock() {
    QFETCH(QByteArray, fields);
    QFETCH(QList<InputView>, inputs);
    QFETCH(QString, baud);
    QFETCH(QString, devId);
    QFETCH(QList<bool>, switches);

    SimulatedPort sim;
    QVERIFY(sim.Ready());
    sim.Device().SetStoredConfig(SealedBlock(fields.constData()));
    Channel c;

    c.Read();
    QCOMPARE(sim.Messages(), IsUnifiedBlock(SealedBlock(fields.constData()))
                                 ? QStringList{}
                                 : QStringList{"读取完成"});
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    QCOMPARE(sim.Device().Frames().front().bytes, HexBytes("F0 00 05 02 F7"));
    QCOMPARE(ShownInputs(c), ExpectedInputs(inputs));
    QCOMPARE(c.baud->currentText(), baud);
    QCOMPARE(c.devId->text(), devId);
    QCOMPARE(c.dlg.m_strDevId, devId);
    QCOMPARE(c.Switches(), switches);
}

void ChannelSetDlgTest::secondReadClearsOperatorChanges() {
    SimulatedPort sim;
    QVERIFY(sim.Ready());
    // Puts the inputs in loop mode 1 with no sample and stop, and turns the three switches on, so
    // the second read has something to clear in each kind of control.
    sim.Device().SetStoredConfig(
        SealedBlock("DC 03 00 FF FF 00 00 FF FF 11 11 11 11 11 11 11 11 01 01 01"));
    Channel c;
    c.Read();
    QCOMPARE(c.View(4).stopChecked, true);
    // Each round edits two neighbours: one in open loop with stop checked, the next in open once
    // with no sample. Their play lists differ in length when the second block arrives.
    for (int input : {3, 7, 12}) {
        c.Apply({input, 3, 1, true});
        c.Apply({input + 1, 2, 2});
    }

    sim.Device().SetStoredConfig(SealedBlock("B8 01"));
    c.Read();
    QCOMPARE(sim.Messages(), (QStringList{"读取完成", "读取完成"}));
    QCOMPARE(ShownInputs(c), ExpectedInputs({}));
    QCOMPARE(c.baud->currentText(), QStringLiteral("9600 BPS"));
    QCOMPARE(c.devId->text(), QStringLiteral("1"));
    QCOMPARE(c.Switches(), (QList<bool>{false, false, false}));
}

void ChannelSetDlgTest::readThenWriteStoresTheBlockRead_data() {
    QTest::addColumn<Prior>("prior");
    QTest::addColumn<int>("first"); // the combination on input 1; the next inputs follow
    const std::pair<Prior, const char*> priors[] = {
        {Prior::Opening, "at opening"},
        {Prior::LoopBlockRead, "after a loop block"},
        {Prior::LoopModesChosen, "after choosing loop modes"},
    };
    // From 0 the 16 inputs carry combinations 0 to 15; from 16 they carry 16 to 25 and then wrap
    // to 0 to 5.
    for (const auto& [prior, priorName] : priors)
        for (const int first : {0, kInputCount})
            QTest::addRow("%s, combinations from %d", priorName, first) << prior << first;
}

// Touching nothing between a read and a write stores the block that was read.
void ChannelSetDlgTest::readThenWriteStoresTheBlockRead() {
    QFETCH(Prior, prior);
    QFETCH(int, first);

    const std::vector<ChannelInput> combinations = ShownInputCombinations();
    ChannelSettings settings{
        .baudCode = 0xF4, .deviceId = 9, .rs485Flag = false, .mp3Flag = true, .spareFlag = true};
    for (std::size_t n = 0; n < settings.inputs.size(); ++n)
        settings.inputs[n] =
            combinations[(static_cast<std::size_t>(first) + n) % combinations.size()];
    const ConfigBlock stored = EncodeChannelBlock(settings);

    // At the block's own rate, where a write spends the least time on the line.
    ZarqOptions options;
    options.rate = 57600;
    SimulatedPort sim(options);
    QVERIFY(sim.Ready());
    Channel c;
    // Both branches leave the short loop list in the inputs, so the read that follows has to
    // refill it wherever the block's mode needs the full one. With Opening neither runs.
    if (prior == Prior::LoopBlockRead) {
        sim.Device().SetStoredConfig(
            SealedBlock("B8 01 00 FF FF 00 00 FF FF 33 33 33 33 33 33 33 33"));
        c.Read();
    } else if (prior == Prior::LoopModesChosen) {
        for (int input = 1; input <= kInputCount; ++input)
            c.Apply({input, 3, 1, true});
    }
    ExpectWrittenBack(SettingsKind::Channel, c.dlg, sim, stored);
}

// The Q_OBJECT class stands in this .cpp, so moc's output has to be included after it.
QTEST_MAIN(ChannelSetDlgTest)
#include "channel_set_dlg_test.moc"
