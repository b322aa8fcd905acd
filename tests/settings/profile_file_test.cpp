// Both settings dialogs save their configuration as a file and load one: what is saved loads
// into a fresh dialog as the same controls and writes the same block; loading sends nothing;
// a file of the other form is offered to its dialog; a bad file gets zarqctl's refusal.

#include "settings_kind.h"
#include "simulated_port.h"
#include "tests/support/child_process.h"
#include "tests/support/dialog_state.h"
#include "tests/support/scratch_settings.h"

#include "profile/config_profile.h"
#include "protocol/commands.h"
#include "protocol/plain_frame.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks how the two settings dialogs save a configuration to a file and load one back. A typical
// test shows a dialog against a simulated unit, lets ShowUnit fill it, and then calls SaveProfile
// or LoadProfile directly, comparing controls, note, messages or sent frames with what they were
// before. Only the last test works through the Qt file dialogs themselves. Files of a given form
// are generated from blocks, and the zarqctl program is run on the same bad files, so that its
// wording and the dialog's have to agree.
int SaveId(SettingsKind kind) {
    return kind == SettingsKind::Unified ? IDC_UNIFIED_SAVE_FILE : IDC_CHANNEL_SAVE_FILE;
}

int LoadId(SettingsKind kind) {
    return kind == SettingsKind::Unified ? IDC_UNIFIED_LOAD_FILE : IDC_CHANNEL_LOAD_FILE;
}

SettingsKind OtherKind(SettingsKind kind) {
    return kind == SettingsKind::Unified ? SettingsKind::Channel : SettingsKind::Unified;
}

// A block of `kind`'s form that differs from the opening values.
ConfigBlock BlockOf(SettingsKind kind) {
    // The third byte decides the form: D3 here makes a unified block, 00 a per-channel one. The
    // per-channel block spreads no sample, preempt, stop and modes 1, 3 and 4 over different
    // inputs, so a file that dropped one of them would not give the same block back.
    return kind == SettingsKind::Unified ? SealedBlock("F4 07 D3 00 00 00 00 00 00 00 00 00 00 00 "
                                                       "00 00 00 01 01 00")
                                         : SealedBlock("70 2A 00 80 01 00 02 40 00 00 10 34 00 "
                                                       "00 00 00 00 00 00 01");
}

// True only if the whole text was taken. The file closes on return, so a reader that opens it
// afterwards finds the complete bytes.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text comes from the program's own writer, so these files follow the file format when it
// changes.
QByteArray FileText(const ConfigBlock& block) {
    return QByteArray::fromStdString(ConfigProfileText(block));
}

// Adds the column as well as the rows, so it can serve as the whole data function of a test.
void AddBothKinds() {
    QTest::addColumn<SettingsKind>("kind");
    for (SettingsKind kind : kBothKinds)
        QTest::newRow(KindName(kind)) << kind;
}

// The one line zarqctl prints for the file, without its "zarqctl: " and "; nothing written".
QString ZarqctlRefusal(const QString& path) {
    // Runs the real program on the same path. A refusal ends with status 1; for another status the
    // result is "exit N", which contains none of the expected reasons and so fails the test with
    // the status in view.
    const ChildResult result = RunChild(ZARQCTL_PATH, {"config", "write", path.toStdString()});
    QString line = QString::fromStdString(result.err).trimmed();
    line.remove(0, QStringLiteral("zarqctl: ").size());
    if (line.endsWith(QStringLiteral("; nothing written")))
        line.chop(QStringLiteral("; nothing written").size());
    return result.exitStatus == 1 ? line : QStringLiteral("exit %1").arg(result.exitStatus);
}

} // namespace

class ProfileFileTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, so a folder remembered in one row is
    // gone in the next.
    void init() { m_settings = std::make_unique<ScratchSettings>(); }
    void cleanup() { m_settings.reset(); }

    void savedFileLoadsAsTheSameControlsAndWritesTheSameBlock_data() { AddBothKinds(); }
    void savedFileLoadsAsTheSameControlsAndWritesTheSameBlock();
    void badFileGetsZarqctlsRefusal_data();
    void badFileGetsZarqctlsRefusal();
    void fileOfTheOtherFormIsOfferedToItsDialog_data();
    void fileOfTheOtherFormIsOfferedToItsDialog();
    void valueNoFileHoldsIsRefusedBeforeAFileIsChosen_data();
    void valueNoFileHoldsIsRefusedBeforeAFileIsChosen();
    void bitsNoFieldCarriesAreToldAfterSaving();
    void fileDialogsStartInTheRememberedFolder_data() { AddBothKinds(); }
    void fileDialogsStartInTheRememberedFolder();

private:
    std::unique_ptr<ScratchSettings> m_settings;
    // Lives as long as the test object, so files from earlier rows are still there. A test that
    // needs a path without a file has to pick a name that no other row creates.
    QTemporaryDir m_dir;
};

void ProfileFileTest::savedFileLoadsAsTheSameControlsAndWritesTheSameBlock() {
    QFETCH(SettingsKind, kind);
    SimulatedPort sim(UnitOf(kind));
    QVERIFY(sim.Ready());
    const auto saver = MakeSettingsDialog(kind);
    saver->show();
    saver->ShowUnit();
    // Moves the controls away from what the unit holds. Otherwise the loader, which reads the same
    // unit, would match the saver without loading anything.
    ChangeSomething(kind, *saver);
    saver->Edit(IdsOf(kind).devId)->setText(QStringLiteral("42"));
    // A name that is markup in the note, which shows it as it is.
    const QString path = m_dir.filePath(QStringLiteral("site <1> & co.json"));
    QVERIFY(saver->SaveProfile(path));
    QCOMPARE(sim.TakeMessages(), QStringList{});

    const auto loader = MakeSettingsDialog(kind);
    loader->show();
    loader->ShowUnit();
    // Counted after ShowUnit, whose own read would otherwise look like traffic caused by the load.
    const std::size_t framesBeforeLoad = sim.Device().Frames().size();
    loader->LoadProfile(path);
    QCOMPARE(sim.TakeMessages(), QStringList{});
    QCOMPARE(Snapshot(*loader), Snapshot(*saver));
    QCOMPARE(
        NoteOf(*loader),
        QStringLiteral("显示的是文件 site &lt;1&gt; &amp; co.json 中的配置：按“设置”写入设备。"));
    // Loading wrote nothing.
    QCOMPARE(sim.Device().Frames().size(), framesBeforeLoad);

    // "设置" of the loaded dialog stores the file's block, which is what the saving
    // dialog's "设置" sends too.
    ProfileError error;
    // Read without a dialog, to have the file's block as a common yardstick for the two writes
    // below.
    const std::optional<ConfigProfile> file = LoadConfigProfile(path.toStdString(), error);
    QVERIFY2(file, error.reason.c_str());
    QCOMPARE(file->block.bytes[kDeviceId], uint8_t{42});
    loader->Button(IdsOf(kind).write)->click();
    QCOMPARE(sim.TakeMessages(), QStringList{"设置成功：语音控制器断电重启后生效"});
    // Checked before the saver writes, as afterwards the unit could hold the block of either
    // dialog.
    QVERIFY(sim.Device().StoredConfig() == file->block);
    saver->Button(IdsOf(kind).write)->click();
    const std::vector<ReceivedFrame> frames = sim.Device().Frames();
    // One matching frame from each dialog; a single differing bit in one of them would leave the
    // count at 1.
    QCOMPARE(std::ranges::count(frames, BuildPlainFrame(0, CMD_WRITE_CONFIG, file->block.bytes),
                                &ReceivedFrame::bytes),
             2);
}

void ProfileFileTest::badFileGetsZarqctlsRefusal_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("reason");   // part of the message
    // Runs in step with reasons below: entry i of one belongs to entry i of the other. The
    // trailing comma breaks the first file as JSON. The wrong rate is made by replacing text,
    // which relies on the writer's exact spacing and on 57600 being that block's rate. The UTF-16
    // file is a byte order mark and one lone byte, so its length is odd.
    const std::pair<const char*, QByteArray> files[] = {
        {"not JSON", "{\"form\": \"unified\",}"},
        {"a field missing", R"({"form": "per-channel", "baud": 9600})"},
        {"a rate outside the table", QByteArray(FileText(BlockOf(SettingsKind::Unified)))
                                         .replace("\"baud\": 57600", "\"baud\": 1200")},
        {"odd UTF-16", "\xFF\xFE{"},
        {"no file", ""},
    };
    const char* reasons[] = {"not JSON", "missing field \"device_id\"",
                             "field \"baud\" must be one of", "UTF-16 with an odd number",
                             "cannot read "};
    // Both dialogs get the same files, even the unified one with rate 1200: a bad file has to be
    // refused, not offered to the other dialog.
    for (SettingsKind kind : kBothKinds)
        for (std::size_t i = 0; i < std::size(files); ++i)
            QTest::addRow("%s, %s", KindName(kind), files[i].first)
                << kind << QString::fromLatin1(files[i].first) << files[i].second
                << QString::fromLatin1(reasons[i]);
}

void ProfileFileTest::badFileGetsZarqctlsRefusal() {
    QFETCH(SettingsKind, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(name + QStringLiteral(".json"));
    // Empty bytes leave the path without a file, which is what the "no file" row is about.
    if (!bytes.isEmpty())
        QVERIFY(WriteFile(path, bytes));
    SimulatedPort sim(UnitOf(kind));
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    dialog->ShowUnit();
    const QStringList before = Snapshot(*dialog);
    const QString note = NoteOf(*dialog);
    const std::size_t frames = sim.Device().Frames().size();
    // Drops whatever showing the unit reported, so the list compared below holds the refusal
    // alone.
    sim.TakeMessages();
    dialog->LoadProfile(path);
    const QString refusal = ZarqctlRefusal(path);
    // Equal wording is not enough: the shared text also has to be the refusal that this row is
    // about.
    QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    QCOMPARE(sim.TakeMessages(), QStringList{QStringLiteral("无法载入配置文件：") + refusal});
    // A refused file must leave the controls, the note and the unit as they were; one applied in
    // part would show here.
    QCOMPARE(Snapshot(*dialog), before);
    QCOMPARE(NoteOf(*dialog), note);
    QCOMPARE(sim.Device().Frames().size(), frames);
}

void ProfileFileTest::fileOfTheOtherFormIsOfferedToItsDialog_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<bool>("answer");
    for (SettingsKind kind : kBothKinds)
        for (bool answer : {false, true})
            QTest::addRow("%s, %s", KindName(kind), answer ? "yes" : "no") << kind << answer;
}

void ProfileFileTest::fileOfTheOtherFormIsOfferedToItsDialog() {
    QFETCH(SettingsKind, kind);
    QFETCH(bool, answer);
    const ConfigBlock other = BlockOf(OtherKind(kind));
    const QString path = m_dir.filePath(QStringLiteral("other.json"));
    QVERIFY(WriteFile(path, FileText(other)));
    SimulatedPort sim(UnitOf(kind));
    // Gives the row's answer to whatever is asked; the wording is checked afterwards through the
    // port's record.
    SetQuestionSink([answer](const QString&) { return answer; });
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    const QStringList before = Snapshot(*dialog);
    dialog->LoadProfile(path);
    // Reset before the first comparison: a failing QCOMPARE returns from the function, and the
    // sink would stay in place for later rows.
    SetQuestionSink({});
    QCOMPARE(sim.Questions().size(), 1);
    QCOMPARE(
        sim.Questions().front(),
        kind == SettingsKind::Unified
            ? QStringLiteral(
                  "文件 other.json 保存的是分路设置，本窗口不能显示。要在“分路设置”中打开它吗？")
            : QStringLiteral(
                  "文件 other.json 保存的是统一设置，本窗口不能显示。要在“统一设置”中打开它吗？"));
    // Holds for both answers: even after a yes, this dialog does not take over values of the other
    // form.
    QCOMPARE(Snapshot(*dialog), before);
    // With yes the dialog closes with its own result code and hands over the path and the decoded
    // block. With no it stays open and has nothing to hand over.
    QCOMPARE(dialog->isVisible(), !answer);
    QCOMPARE(dialog->FileForOtherForm().has_value(), answer);
    if (answer) {
        QCOMPARE(dialog->result(), SettingsDialog::kOpenOtherForm);
        QCOMPARE(dialog->FileForOtherForm()->path, path);
        QVERIFY(dialog->FileForOtherForm()->block == other);
    }
    QCOMPARE(sim.Messages(), QStringList{});
}

void ProfileFileTest::valueNoFileHoldsIsRefusedBeforeAFileIsChosen_data() {
    QTest::addColumn<SettingsKind>("kind");
    QTest::addColumn<QByteArray>("stored"); // bytes 1..20
    QTest::addColumn<QString>("reason");
    // Code 71 stands for no rate in the table, so the value to be saved is null, and the refusal
    // says so.
    QTest::newRow("unified, a rate outside the table")
        << SettingsKind::Unified << QByteArray("71 01 80")
        << QStringLiteral("field \"baud\" must be one of 4800, 9600, 14400, 19200, 38400, "
                          "57600, 115200, not null");
    QTest::newRow("per-channel, a rate outside the table")
        << SettingsKind::Channel << QByteArray("71 01 00")
        << QStringLiteral("field \"baud\" must be one of 4800, 9600, 14400, 19200, 38400, "
                          "57600, 115200, not null");
    // Input 1 in mode 7, which only the unified form has.
    QTest::newRow("per-channel, a mode of the other form")
        << SettingsKind::Channel << QByteArray("B8 01 00 00 00 00 00 00 00 70")
        << QStringLiteral("field \"inputs[0].mode\" must be one of close-once, close-loop, "
                          "open-once, open-loop, change-once, none, not \"binary-high\"");
}

void ProfileFileTest::valueNoFileHoldsIsRefusedBeforeAFileIsChosen() {
    QFETCH(SettingsKind, kind);
    QFETCH(QByteArray, stored);
    QFETCH(QString, reason);
    ZarqOptions options;
    options.storedConfig = SealedBlock(stored.constData());
    SimulatedPort sim(options);
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    dialog->ShowUnit();
    sim.TakeMessages();
    // The refusal has to come before a file dialog opens; one that did would be found as a child
    // of this dialog.
    dialog->Button(SaveId(kind))->click();
    QCOMPARE(sim.TakeMessages(), QStringList{QStringLiteral("无法保存配置文件：") + reason});
    QCOMPARE(dialog->findChild<QFileDialog*>(), nullptr);
    const QString path = m_dir.filePath(QStringLiteral("refused.json"));
    // The direct call is refused as well, and it leaves no file behind, not even an empty one.
    QVERIFY(!dialog->SaveProfile(path));
    QVERIFY(!QFile::exists(path));
}

// A unified unit with per-input bytes, which the unified dialog writes back as read and
// which no field of a unified file carries.
void ProfileFileTest::bitsNoFieldCarriesAreToldAfterSaving() {
    ZarqOptions options;
    // Byte 8 holds 01, a stop bit in the per-channel form, for which a unified file has no field.
    options.storedConfig = SealedBlock("B8 01 80 00 00 00 00 01 00");
    SimulatedPort sim(options);
    CUnifiedSetDlg dialog;
    dialog.show();
    dialog.ShowUnit();
    sim.TakeMessages();
    const QString path = m_dir.filePath(QStringLiteral("unit.json"));
    // Counts as saved although a bit is left out; the message is what tells the operator.
    QVERIFY(dialog.SaveProfile(path));
    QCOMPARE(sim.TakeMessages(),
             QStringList{"已保存，但文件只保存各项设置：标为“未知”的值和本窗口不显示的位没有保存"});
    ProfileError error;
    const std::optional<ConfigProfile> file = LoadConfigProfile(path.toStdString(), error);
    QVERIFY(file);
    // The bit comes back as zero: the file yields B8 01 80 and nothing in byte 8, unlike the block
    // in the unit.
    QVERIFY(file->block == SealedBlock("B8 01 80"));
}

void ProfileFileTest::fileDialogsStartInTheRememberedFolder() {
    QFETCH(SettingsKind, kind);
    const auto dialog = MakeSettingsDialog(kind);
    dialog->show();
    dialog->Button(SaveId(kind))->click();
    // The click returns with the file dialog open as a child window, so findChild can reach it. A
    // dialog run in an event loop of its own would hold the test at the click.
    auto* save = dialog->findChild<QFileDialog*>();
    QVERIFY(save != nullptr && save->isVisible());
    QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(save->windowModality(), Qt::WindowModal);
    // Nothing is remembered yet in this row. Where the documents folder does not exist, the home
    // folder takes its place. Comparing canonical paths makes two spellings of one folder equal,
    // such as one through a link.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(QDir(save->directory()).canonicalPath(),
             QDir(QFileInfo(documents).isDir() ? documents : QDir::homePath()).canonicalPath());
    // The suggested name carries the form and the device ID, which is 1 in a dialog that has read
    // no unit.
    QCOMPARE(QFileInfo(save->selectedFiles().value(0)).fileName(),
             kind == SettingsKind::Unified ? QStringLiteral("unified-id1.json")
                                           : QStringLiteral("per-channel-id1.json"));
    // A new file: one that exists would be a question of Qt's file dialog.
    const QString path = m_dir.filePath(QStringLiteral("chosen-%1.json").arg(KindName(kind)));
    // The name contains the kind because the folder outlives the row: with one shared name the
    // second row would meet the first row's file.
    QVERIFY(!QFile::exists(path));
    save->selectFile(path);
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs and reports the chosen file.
    static_cast<QDialog*>(save)->accept();
    QVERIFY(QFile::exists(path));

    // Loading starts where the save went, and shows the file.
    const auto next = MakeSettingsDialog(kind);
    // A second dialog object, so the folder it starts in cannot come from a member of the first.
    next->show();
    next->Button(LoadId(kind))->click();
    auto* load = next->findChild<QFileDialog*>();
    QVERIFY(load != nullptr && load->isVisible());
    QCOMPARE(load->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(QDir(load->directory()).canonicalPath(), QDir(m_dir.path()).canonicalPath());
    load->selectFile(path);
    static_cast<QDialog*>(load)->accept();
    // The note names the file and not the unit, which shows that the load ran to its end.
    QCOMPARE(NoteOf(*next),
             QStringLiteral("显示的是文件 chosen-%1.json 中的配置：按“设置”写入设备。")
                 .arg(KindName(kind)));
}

QTEST_MAIN(ProfileFileTest)
#include "profile_file_test.moc"
