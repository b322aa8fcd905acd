// The unified settings dialog against a simulated device.

#include "settings_kind.h"
#include "simulated_port.h"
#include "tests/support/dialog_state.h"

#include "protocol/commands.h"
#include "protocol/plain_frame.h"
#include "res/dialog_129.h"
#include "settings/unified_set_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Mode or baud index standing for "the operator typed text that matches no item".
constexpr int kTyped = -1;

struct Unified : ShownSettings<CUnifiedSetDlg, SettingsKind::Unified> {
    QComboBox* mode = dlg.Combo(IDC_UNIFIED_INPUT_MODE);
    QComboBox* play = dlg.Combo(IDC_UNIFIED_PLAY_CTL);
    QCheckBox* stop = dlg.Check(IDC_UNIFIED_STOP_ON_OPEN);
};

void SelectOrType(QComboBox* box, int index) {
    if (index == kTyped)
        TypeInto(box, "zz");
    else
        box->setCurrentIndex(index);
}

// What the operator did before the read.
enum class Before {
    Nothing,
    Changes, // close loop, stop checked, no sample, 485, ID 42
    ChangesThenTypedMode,
};

// What the dialog showed before a read that is written straight back.
enum class Prior {
    Opening,
    LoopBlockRead,  // open loop, stop, no sample
    LoopModeChosen, // open loop, its second item, stop checked
};

// Byte 3 of a unified block, as the device stores it.
int UnifiedFlags(int mode, PlayControl play, bool stop) {
    int flags = 0x80 | mode | (stop ? 0x40 : 0);
    if (play == PlayControl::Preempt)
        flags |= 0x20;
    if (play == PlayControl::NoSample)
        flags |= 0x10;
    return flags;
}

} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Prior)

class UnifiedSetDlgTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithDefaults();
    void modeRuleFollowsSelection_data();
    void modeRuleFollowsSelection();
    void multiLoopResetsTheHiddenPlayControl();
    void writeEncodesControls_data();
    void writeEncodesControls();
    void readShowsStoredBlock_data();
    void readShowsStoredBlock();
    void readThenWriteStoresTheBlockRead_data();
    void readThenWriteStoresTheBlockRead();
};

void UnifiedSetDlgTest::opensWithDefaults() {
    Unified u;
    QCOMPARE(Items(u.mode),
             (QStringList{"闭合播放一次", "闭合循环播放", "断开播放一次", "断开循环播放",
                          "触点变化播放一次", "触点变化播放两段", "多路循环播放",
                          "二进制方式高位有效", "二进制方式低位有效", "BCD码高电平", "BCD码低电平",
                          "7段码高电平", "7段码低电平", "格雷码正", "格雷码负"}));
    QCOMPARE(u.mode->currentIndex(), 0);
    QCOMPARE(Items(u.play), kPlayItems);
    QCOMPARE(u.play->currentIndex(), 0);
    QVERIFY(u.play->isVisible());
    QVERIFY(u.stop->isHidden());
    QVERIFY(!u.stop->isChecked());
}

void UnifiedSetDlgTest::modeRuleFollowsSelection_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("typed"); // the operator types the mode's name instead
    QTest::addColumn<bool>("stopShown");
    QTest::addColumn<QStringList>("playItems");

    QTest::newRow("close loop") << 1 << false << true << kLoopPlayItems;
    QTest::newRow("open loop") << 3 << false << true << kLoopPlayItems;
    QTest::newRow("open once") << 2 << false << false << kPlayItems;
    QTest::newRow("change two") << 5 << false << false << kPlayItems;
    QTest::newRow("gray negative") << 14 << false << false << kPlayItems;
    // A typed name selects its item, and the play list must then be the one of that mode,
    // or "设置" would store another play control than the one shown.
    QTest::newRow("close loop typed") << 1 << true << true << kLoopPlayItems;
    QTest::newRow("open once typed") << 2 << true << false << kPlayItems;
}

// Starting from a loop mode with the stop box checked and the second play item chosen, so
// that every reset and every kept state is visible.
void UnifiedSetDlgTest::modeRuleFollowsSelection() {
    QFETCH(int, mode);
    QFETCH(bool, typed);
    QFETCH(bool, stopShown);
    QFETCH(QStringList, playItems);

    Unified u;
    u.mode->setCurrentIndex(mode == 1 ? 3 : 1);
    u.stop->setChecked(true);
    u.play->setCurrentIndex(1);

    if (typed) {
        // QTest types ASCII only; a key event carrying the text is what an input method sends.
        u.mode->lineEdit()->clear();
        QKeyEvent typing(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u.mode->itemText(mode));
        QApplication::sendEvent(u.mode->lineEdit(), &typing);
    } else {
        u.mode->setCurrentIndex(mode);
    }
    QCOMPARE(u.mode->currentIndex(), mode);
    QCOMPARE(!u.stop->isHidden(), stopShown);
    QVERIFY(u.stop->isChecked());
    QVERIFY(!u.play->isHidden());
    QCOMPARE(Items(u.play), playItems);
    QCOMPARE(u.play->currentIndex(), 0);
}

// Mode 6 has no play control: choosing it resets the hidden list to its first item, as every
// mode change does, whatever was chosen before (byte 3 is then 86, never A6 or 96).
void UnifiedSetDlgTest::multiLoopResetsTheHiddenPlayControl() {
    Unified u;
    u.mode->setCurrentIndex(3);
    u.play->setCurrentIndex(1);
    u.mode->setCurrentIndex(6);
    QVERIFY(u.play->isHidden());
    QVERIFY(u.stop->isHidden());
    QCOMPARE(Items(u.play), kPlayItems);
    QCOMPARE(u.play->currentText(), QStringLiteral("队列播放"));

    u.mode->setCurrentIndex(0);
    QVERIFY(!u.play->isHidden());
    QCOMPARE(Items(u.play), kPlayItems);
}

void UnifiedSetDlgTest::writeEncodesControls_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("devId");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("play");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("rs485");
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<bool>("spare");
    QTest::addColumn<QByteArray>("block");

    QTest::newRow("115200, ID 5, close loop, stop, preempt, 485")
        << 6 << "5" << 1 << 0 << true << true << false << false
        << QByteArray("E1 FA 05 E1 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00");
    QTest::newRow("ID 255 with blanks around it")
        << 1 << " 255 " << 0 << 0 << false << false << false << false
        << QByteArray("37 B8 FF 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    QTest::newRow("ID 0") << 1 << "0" << 0 << 0 << false << false << false << false
                          << QByteArray("38 B8 00 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                        "00 00 00");
    QTest::newRow("open loop, no sample")
        << 1 << "1" << 3 << 1 << false << false << false << false
        << QByteArray("4C B8 01 93 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    QTest::newRow("change once, preempt")
        << 1 << "1" << 4 << 1 << false << false << false << false
        << QByteArray("5D B8 01 A4 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // Choosing mode 6 resets the hidden play list to its first item; the stop box is
    // hidden yet checked.
    QTest::newRow("multi loop writes hidden controls")
        << 1 << "1" << 6 << 2 << true << false << false << false
        << QByteArray("7F B8 01 C6 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    QTest::newRow("stop box hidden but checked")
        << 1 << "1" << 0 << 0 << true << false << false << false
        << QByteArray("79 B8 01 C0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    QTest::newRow("typed mode text")
        << 1 << "1" << kTyped << 2 << false << false << false << false
        << QByteArray("58 B8 01 9F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    QTest::newRow("gray negative, MP3")
        << 1 << "1" << 14 << 0 << false << false << true << false
        << QByteArray("48 B8 01 8E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00");
}

void UnifiedSetDlgTest::writeEncodesControls() {
    QFETCH(int, baud);
    QFETCH(QString, devId);
    QFETCH(int, mode);
    QFETCH(int, play);
    QFETCH(bool, stop);
    QFETCH(bool, rs485);
    QFETCH(bool, mp3);
    QFETCH(bool, spare);
    QFETCH(QByteArray, block);

    SimulatedPort sim;
    QVERIFY(sim.Ready());
    Unified u;
    // The play choice is made first: every mode change resets it.
    u.play->setCurrentIndex(play);
    SelectOrType(u.mode, mode);
    if (!u.play->isHidden())
        u.play->setCurrentIndex(play);
    SelectOrType(u.baud, baud);
    TypeInto(u.devId, devId);
    u.stop->setChecked(stop);
    u.rs485->setChecked(rs485);
    u.mp3->setChecked(mp3);
    u.spare->setChecked(spare);
    const QStringList before = Snapshot(u.dlg);

    u.Write();
    QCOMPARE(sim.Messages(), QStringList{"设置成功：语音控制器断电重启后生效"});
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    ConfigBlock expected;
    const Bytes bytes = HexBytes(block.constData());
    QCOMPARE(bytes.size(), kConfigBlockSize);
    std::copy(bytes.begin(), bytes.end(), expected.bytes.begin());
    QCOMPARE(sim.Device().Frames().front().bytes,
             BuildPlainFrame(0, CMD_WRITE_CONFIG, expected.bytes));
    QCOMPARE(u.dlg.m_strDevId, devId);
    QCOMPARE(Snapshot(u.dlg), before);
}

void UnifiedSetDlgTest::readShowsStoredBlock_data() {
    QTest::addColumn<QByteArray>("fields"); // bytes 1..20
    QTest::addColumn<Before>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("stopShown");
    QTest::addColumn<bool>("stopChecked");
    QTest::addColumn<bool>("playShown");
    QTest::addColumn<QStringList>("playItems");
    QTest::addColumn<QString>("play");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("devId");
    QTest::addColumn<QList<bool>>("switches");

    const QList<bool> off{false, false, false};
    // clang-format off
    QTest::newRow("open loop, no sample")
        << QByteArray("B8 01 93") << Before::Nothing
        << 3 << true << false << true << kLoopPlayItems << "播放不采样" << "9600 BPS" << "1" << off;
    QTest::newRow("plain block clears the operator's choices")
        << QByteArray("B8 01 80") << Before::Changes
        << 0 << false << false << true << kPlayItems << "队列播放" << "9600 BPS" << "1" << off;
    // A mode the list does not hold is an item of its own, written back as read.
    QTest::newRow("mode 15 is shown as it is")
        << QByteArray("B8 01 8F") << Before::Changes
        << 15 << false << false << true << kPlayItems << "队列播放" << "9600 BPS" << "1" << off;
    // Typing sends no selection change, so only the read's own mode rule resets the controls.
    QTest::newRow("mode 15 after a typed mode")
        << QByteArray("B8 01 8F") << Before::ChangesThenTypedMode
        << 15 << false << false << true << kPlayItems << "队列播放" << "9600 BPS" << "1" << off;
    // A play control the mode's list lacks is an item of its own too.
    QTest::newRow("close loop after a typed mode")
        << QByteArray("B8 01 C1") << Before::ChangesThenTypedMode
        << 1 << true << true << true << kLoopPlayItems + QStringList{"队列播放（未列出）"} << "队列播放（未列出）" << "9600 BPS" << "1" << off;
    QTest::newRow("115200, ID 5, close loop, stop, preempt, 485")
        << QByteArray("FA 05 E1 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00") << Before::Nothing
        << 1 << true << true << true << kLoopPlayItems << "抢先播放" << "115200 BPS" << "5"
        << QList<bool>{true, false, false};
    QTest::newRow("both play bits")
        << QByteArray("B8 01 B0") << Before::Nothing
        << 0 << false << false << true << kPlayItems + QStringList{"抢先+不采样（未知）"} << "抢先+不采样（未知）" << "9600 BPS" << "1" << off;
    QTest::newRow("queue in a loop mode")
        << QByteArray("B8 01 81") << Before::Nothing
        << 1 << true << false << true << kLoopPlayItems + QStringList{"队列播放（未列出）"} << "队列播放（未列出）" << "9600 BPS" << "1" << off;
    // The loop mode chosen before left a two-item list; mode 6 shows its play control in
    // the three-item list it is written by.
    QTest::newRow("multi loop hides the list, which holds the three items")
        << QByteArray("B8 01 96") << Before::Changes
        << 6 << false << false << false << kPlayItems << "播放不采样" << "9600 BPS" << "1" << off;
    QTest::newRow("unknown baud code, ID 255, switch bytes 2, 0 and FF")
        << QByteArray("71 FF 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 FF") << Before::Nothing
        << 0 << false << false << true << kPlayItems << "队列播放" << "代码 71（未知）" << "255"
        << QList<bool>{true, false, true};
    QTest::newRow("baud code 00, ID 0")
        << QByteArray("00 00 80") << Before::Nothing
        << 0 << false << false << true << kPlayItems << "队列播放" << "代码 00（未知）" << "0" << off;
    // clang-format on
}

void UnifiedSetDlgTest::readShowsStoredBlock() {
    QFETCH(QByteArray, fields);
    QFETCH(Before, before);
    QFETCH(int, mode);
    QFETCH(bool, stopShown);
    QFETCH(bool, stopChecked);
    QFETCH(bool, playShown);
    QFETCH(QStringList, playItems);
    QFETCH(QString, play);
    QFETCH(QString, baud);
    QFETCH(QString, devId);
    QFETCH(QList<bool>, switches);

    SimulatedPort sim;
    QVERIFY(sim.Ready());
    sim.Device().SetStoredConfig(SealedBlock(fields.constData()));
    Unified u;
    if (before != Before::Nothing) {
        u.mode->setCurrentIndex(1);
        u.stop->setChecked(true);
        u.play->setCurrentIndex(1);
        u.rs485->setChecked(true);
        TypeInto(u.devId, "42");
    }
    if (before == Before::ChangesThenTypedMode)
        TypeInto(u.mode, "zz");

    u.Read();
    QCOMPARE(sim.Messages(), QStringList{"读取完成"});
    QCOMPARE(sim.Kinds(), QList{MessageKind::Success});
    QVERIFY(sim.Device().WaitForFrames(1, 2s));
    QCOMPARE(sim.Device().Frames().front().bytes, HexBytes("F0 00 05 02 F7"));
    QCOMPARE(u.mode->currentIndex(), mode);
    // No selection shows an empty box, not what had been typed into it.
    QCOMPARE(u.mode->currentText(), mode < 0 ? QString() : u.mode->itemText(mode));
    QCOMPARE(!u.stop->isHidden(), stopShown);
    QCOMPARE(u.stop->isChecked(), stopChecked);
    QCOMPARE(!u.play->isHidden(), playShown);
    QCOMPARE(Items(u.play), playItems);
    QCOMPARE(u.play->currentText(), play);
    QCOMPARE(u.baud->currentText(), baud);
    QCOMPARE(u.devId->text(), devId);
    QCOMPARE(u.dlg.m_strDevId, devId);
    QCOMPARE(u.Switches(), switches);
}

void UnifiedSetDlgTest::readThenWriteStoresTheBlockRead_data() {
    QTest::addColumn<Prior>("prior");
    QTest::addColumn<int>("flags");
    const std::pair<Prior, const char*> priors[] = {
        {Prior::Opening, "at opening"},
        {Prior::LoopBlockRead, "after a loop block"},
        {Prior::LoopModeChosen, "after choosing a loop mode"},
    };
    // Every mode the list holds and mode 15 (no selection), with each play control its
    // list shows and both stop states, whether the box shows or not.
    for (const auto& [prior, priorName] : priors)
        for (int mode = 0; mode <= 15; ++mode)
            for (const PlayControl play : PlayItemsForMode(mode))
                for (const bool stop : {false, true}) {
                    const int flags = UnifiedFlags(mode, play, stop);
                    QTest::addRow("%s, byte 3 %02X", priorName, flags) << prior << flags;
                }
}

// Touching nothing between a read and a write stores the block that was read.
void UnifiedSetDlgTest::readThenWriteStoresTheBlockRead() {
    QFETCH(Prior, prior);
    QFETCH(int, flags);

    ConfigBlock stored;
    stored.bytes[kBaudCode] = 0xFA;
    stored.bytes[kDeviceId] = 5;
    stored.bytes[kUnifiedFlags] = static_cast<uint8_t>(flags);
    stored.bytes[kRs485Flag] = 1;
    stored.bytes[kSpareFlag] = 1;
    SealConfigBlock(stored);

    // At the block's own rate, where a write spends the least time on the line.
    ZarqOptions options;
    options.rate = 115200;
    SimulatedPort sim(options);
    QVERIFY(sim.Ready());
    Unified u;
    if (prior == Prior::LoopBlockRead) {
        sim.Device().SetStoredConfig(SealedBlock("B8 01 D3"));
        u.Read();
    } else if (prior == Prior::LoopModeChosen) {
        u.mode->setCurrentIndex(3);
        u.play->setCurrentIndex(1);
        u.stop->setChecked(true);
    }
    ExpectWrittenBack(SettingsKind::Unified, u.dlg, sim, stored);
}

QTEST_MAIN(UnifiedSetDlgTest)
#include "unified_set_dlg_test.moc"
