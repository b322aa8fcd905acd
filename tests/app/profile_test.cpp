// One configuration file for the window and zarqctl: saved in a settings dialog, written to
// another unit by zarqctl and read back from it, loaded in the window and written to the
// first unit, which then holds the same block; a file of the other form opens in its own
// dialog.

#include "profile/config_profile.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "settings/settings_dialog.h"
#include "tests/app/app_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/widget_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString NoteOf(const QDialog& dialog) {
    const auto* note = dialog.findChild<QLabel*>(QStringLiteral("unitNote"));
    return note ? note->text() : QStringLiteral("no note");
}

// Presses a file button of the dialog and accepts `path` in the file dialog it opens.
bool ChooseFile(TemplateDialog& dialog, int button, const QString& path) {
    // The click has to return with the file dialog still open, so this works only while the dialog
    // is shown without blocking. A hidden one does not count as opened.
    dialog.Button(button)->click();
    auto* files = dialog.findChild<QFileDialog*>();
    if (files == nullptr || !files->isVisible())
        return false;
    files->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog. The call through the base still
    // reaches the override, as accept() is virtual.
    static_cast<QDialog*>(files)->accept();
    return true;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// A file that does not load gives a value-initialized block and the reason is dropped, so a failed
// load shows up only as an unequal block.
ConfigBlock BlockIn(const QString& path) {
    ProfileError error;
    const std::optional<ConfigProfile> profile = LoadConfigProfile(path.toStdString(), error);
    return profile ? profile->block : ConfigBlock{};
}

} // namespace

// The window and zarqctl each work on their own unit, and a configuration passes between them only
// as a file in m_dir.
class ProfileTest : public WindowTest {
    Q_OBJECT
private slots:
    void windowToZarqctlAndBack();
    void fileOfTheOtherFormOpensInItsDialog();

private:
    // A unit on COM1, which the window connects to, and one on COM2 for zarqctl.
    ZarqDevice& ConnectWithSecondUnit(const ConfigBlock& first, const ConfigBlock& second) {
        // One options object serves both units: the first is added before the rate and ID change,
        // so it keeps the defaults. The second answers at 19200 under the ID in its own block.
        ZarqOptions options;
        options.storedConfig = first;
        ZarqDevice& device = m_ports->Add(1, options);
        options.storedConfig = second;
        options.rate = 19200;
        options.deviceId = second.bytes[kDeviceId];
        m_second = &m_ports->Add(2, options);
        Connect();
        return device;
    }

    ChildResult Zarqctl(const std::vector<std::string>& args) {
        return RunChild(ZARQCTL_PATH, args);
    }

    // Null until ConnectWithSecondUnit, which each test calls first.
    ZarqDevice* m_second = nullptr;
    // Shared by the tests, as they run on one object; their file names therefore differ.
    QTemporaryDir m_dir;
};

void ProfileTest::windowToZarqctlAndBack() {
    ZarqDevice& first = ConnectWithSecondUnit(SealedBlock("B8 01 80"), SealedBlock("DC 09 00"));
    const QString saved = m_dir.filePath(QStringLiteral("site.json"));
    // Records for the whole test: empty after saving, and one text at the end, from the write.
    const MessageRecorder messages;
    bool chosen = false;
    QStringList shownBeforeSave;
    // The driver must exist before the click that opens the settings dialog. Results leave the
    // callback in variables, because a failing QVERIFY in a lambda would return only from the
    // lambda.
    const ModalDriver saving([&](QDialog& shown) {
        auto& dialog = static_cast<TemplateDialog&>(shown);
        dialog.Combo(IDC_UNIFIED_INPUT_MODE)->setCurrentIndex(3); // open loop
        dialog.Check(IDC_UNIFIED_STOP_ON_OPEN)->setChecked(true);
        dialog.Combo(IDC_UNIFIED_PLAY_CTL)->setCurrentIndex(1); // no sample
        dialog.Check(IDC_UNIFIED_MP3)->setChecked(true);
        dialog.Edit(IDC_UNIFIED_DEV_ID)->setText(QStringLiteral("7"));
        chosen = ChooseFile(dialog, IDC_UNIFIED_SAVE_FILE, saved);
        dialog.close();
    });
    QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);
    QVERIFY(saving.Seen() && chosen);
    QCOMPARE(messages.texts, QStringList{});
    // The typed ID 7 replaces the unit's 01 in the second byte, and the other choices turn the
    // third from 80 into D3.
    const ConfigBlock block =
        SealedBlock("B8 07 D3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01");
    QVERIFY(BlockIn(saved) == block);
    // Saving touched no unit.
    QVERIFY(first.StoredConfig() == SealedBlock("B8 01 80"));

    // Only the port is given, though this unit runs at 19200 with ID 9: zarqctl has to reach it
    // without being told either.
    const ChildResult write = Zarqctl({"--port", "COM2", "config", "write", saved.toStdString()});
    QVERIFY2(write.exitStatus == 0, write.err.c_str());
    QVERIFY(m_second->StoredConfig() == block);
    const ChildResult read = Zarqctl({"--port", "COM2", "config", "read"});
    QVERIFY2(read.exitStatus == 0, read.err.c_str());
    // The file config read prints is the window's, byte for byte.
    QCOMPARE(QByteArray::fromStdString(read.out), Contents(saved));
    const QString readBack = m_dir.filePath(QStringLiteral("read-back.json"));
    QFile out(readBack);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(read.out));
    // Closing flushes the buffered bytes, so the dialog loads a complete file.
    out.close();

    QString note, devId, mode;
    std::size_t framesAfterLoad = 0, framesBeforeLoad = 0;
    const ModalDriver loading([&](QDialog& shown) {
        auto& dialog = static_cast<TemplateDialog&>(shown);
        // Counted inside the dialog, so frames sent while it opened do not matter: the load itself
        // must send none.
        framesBeforeLoad = first.Frames().size();
        chosen = ChooseFile(dialog, IDC_UNIFIED_LOAD_FILE, readBack);
        framesAfterLoad = first.Frames().size();
        // Read before the write, so these show what the load alone put in the dialog.
        note = NoteOf(dialog);
        devId = dialog.Edit(IDC_UNIFIED_DEV_ID)->text();
        mode = dialog.Combo(IDC_UNIFIED_INPUT_MODE)->currentText();
        dialog.Button(IDC_UNIFIED_WRITE)->click();
        dialog.close();
    });
    QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);
    // `chosen` is still true from saving, so only Seen() reveals that the second dialog never
    // came.
    QVERIFY(loading.Seen() && chosen);
    QCOMPARE(framesAfterLoad, framesBeforeLoad);
    QCOMPARE(note, QStringLiteral("显示的是文件 read-back.json 中的配置：按“设置”写入设备。"));
    QCOMPARE(devId, QStringLiteral("7"));
    QCOMPARE(mode, QStringLiteral("断开循环播放"));
    // The file and the unit both hold the unified form, so nothing is asked before writing.
    QCOMPARE(messages.questions, QStringList{});
    QCOMPARE(messages.texts, QStringList{"设置成功：语音控制器断电重启后生效"});
    QVERIFY(first.StoredConfig() == block);
}

void ProfileTest::fileOfTheOtherFormOpensInItsDialog() {
    // The unit holds the unified form; the file, from a per-channel unit, the other.
    const ConfigBlock channel = SealedBlock("DC 09 00 00 01 00 00 80 00 30");
    ZarqDevice& first = ConnectWithSecondUnit(SealedBlock("B8 01 80"), channel);
    const QString file = m_dir.filePath(QStringLiteral("per-channel.json"));
    const ChildResult read = Zarqctl({"--port", "COM2", "config", "read"});
    QVERIFY2(read.exitStatus == 0, read.err.c_str());
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(read.out));
    out.close();

    const MessageRecorder messages;
    QString secondNote, secondMode;
    std::unique_ptr<ModalDriver> second;
    bool chosen = false;
    const ModalDriver opening([&](QDialog& shown) {
        // Set up before the file is chosen, since accepting it leads to the per-channel dialog.
        // The pointer lives outside the callback so that the driver outlasts it.
        second = std::make_unique<ModalDriver>([&](QDialog& next) {
            auto& dialog = static_cast<TemplateDialog&>(next);
            secondNote = NoteOf(dialog);
            secondMode = dialog.Combo(kChannelInputs[0].modeId)->currentText();
            dialog.Button(IDC_CHANNEL_WRITE)->click();
            dialog.close();
        });
        // The callback does not close the unified dialog itself, unlike the one for the
        // per-channel dialog.
        chosen = ChooseFile(static_cast<TemplateDialog&>(shown), IDC_UNIFIED_LOAD_FILE, file);
    });
    QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);
    QVERIFY(opening.Seen() && chosen);
    // `second` stays null if the first dialog never opened.
    QVERIFY(second && second->Seen());
    QCOMPARE(secondNote,
             QStringLiteral("显示的是文件 per-channel.json 中的配置：按“设置”写入设备。"));
    QCOMPARE(secondMode, QStringLiteral("断开循环播放"));
    // Asked to open the other dialog, then, as the unit holds the other form, before writing.
    QCOMPARE(
        messages.questions,
        (QStringList{
            "文件 per-channel.json 保存的是分路设置，本窗口不能显示。要在“分路设置”中打开它吗？",
            "设备保存的是统一设置，写入将以分路设置替换它。仍要写入吗？"}));
    QCOMPARE(messages.texts, QStringList{"设置成功：语音控制器断电重启后生效"});
    // The whole block is taken over, including the 09 in its second byte where the unit held 01.
    QVERIFY(first.StoredConfig() == channel);
}

QTEST_MAIN(ProfileTest)
#include "profile_test.moc"
