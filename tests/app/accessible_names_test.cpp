// Every control that holds a value is found by the name its label gives it, in the real
// dialogs, as a screen reader or an accessibility-based test would look for it.

#include "app/about_dlg.h"
#include "app/connect_dlg.h"
#include "app/voice_ctl_dlg.h"
#include "res/dialog_100.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_130.h"
#include "res/dialog_131.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"

#include <QAccessible>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<TemplateDialog> MakeDialog(int templateId) {
    switch (templateId) {
    case IDD_ABOUTBOX:
        return std::make_unique<CAboutDlg>(QIcon());
    case IDD_VOICECTL:
        return std::make_unique<CVoiceCtlDlg>();
    case IDD_UNIFIED_SET:
        return std::make_unique<CUnifiedSetDlg>();
    case IDD_CHANNEL_SET:
        return std::make_unique<CChannelSetDlg>();
    case IDD_CONNECT:
        return std::make_unique<CConnectDlg>();
    }
    return nullptr;
}

QList<QWidget*> WidgetsNamed(const QWidget& dialog, const QString& name) {
    QList<QWidget*> found;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (widget->accessibleName() == name)
            found.append(widget);
    }
    return found;
}

QString AccessibleText(QWidget* widget, QAccessible::Text text) {
    return QAccessible::queryAccessibleInterface(widget)->text(text);
}

QStringList LabelRelations(QWidget* widget) {
    QStringList labels;
    for (const auto& [label, relation] :
         QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label))
        labels.append(label->text(QAccessible::Name));
    return labels;
}

bool HoldsInput(const ControlTemplate& row) {
    return row.kind == ControlKind::Edit || row.kind == ControlKind::ComboBox ||
           row.kind == ControlKind::SortedComboBox || row.kind == ControlKind::CheckBox ||
           row.kind == ControlKind::FramedText;
}

} // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The port dialog lists only the (no) ports of this folder.
        QVERIFY(m_ports.isValid());
        qputenv("ORVANTIS_PORT_DIR", m_ports.path().toLocal8Bit());
    }
    void cleanupTestCase() { qunsetenv("ORVANTIS_PORT_DIR"); }

    void controlFoundByItsLabel_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        const auto row = [](int dialog, const char* name, int id) {
            QTest::addRow("%d %s", dialog, name) << dialog << QString::fromUtf8(name) << id;
        };
        row(IDD_VOICECTL, "段号", IDC_SEGMENT);
        row(IDD_VOICECTL, "发送", IDC_SEND);
        row(IDD_VOICECTL, "返回", IDC_REPLY);
        row(IDD_VOICECTL, "协议", IDC_PROTOCOL);
        row(IDD_VOICECTL, "连接状态", IDC_STATUS);
        row(IDD_UNIFIED_SET, "波特率", IDC_UNIFIED_BAUD);
        row(IDD_UNIFIED_SET, "设备ID", IDC_UNIFIED_DEV_ID);
        row(IDD_UNIFIED_SET, "信号输入方式", IDC_UNIFIED_INPUT_MODE);
        row(IDD_UNIFIED_SET, "播放控制", IDC_UNIFIED_PLAY_CTL);
        row(IDD_UNIFIED_SET, "断开立刻停止", IDC_UNIFIED_STOP_ON_OPEN);
        row(IDD_UNIFIED_SET, "485通讯", IDC_UNIFIED_485);
        row(IDD_CHANNEL_SET, "波特率", IDC_CHANNEL_BAUD);
        row(IDD_CHANNEL_SET, "设备ID", IDC_CHANNEL_DEV_ID);
        row(IDD_CHANNEL_SET, "MP3播放", IDC_CHANNEL_MP3);
        row(IDD_CHANNEL_SET, "第一路 信号输入方式", kChannelInputs[0].modeId);
        row(IDD_CHANNEL_SET, "第一路 播放控制", kChannelInputs[0].playId);
        row(IDD_CHANNEL_SET, "第一路 断开立刻停止", kChannelInputs[0].stopId);
        // Input 16's labels stand close to each other's boxes.
        row(IDD_CHANNEL_SET, "第十六路 信号输入方式", kChannelInputs[15].modeId);
        row(IDD_CHANNEL_SET, "第十六路 播放控制", kChannelInputs[15].playId);
        row(IDD_CHANNEL_SET, "第十二路 播放控制", kChannelInputs[11].playId);
        row(IDD_CONNECT, "端口", IDC_PORT_LIST);
    }
    void controlFoundByItsLabel() {
        QFETCH(int, dialog);
        QFETCH(QString, name);
        QFETCH(int, id);
        const auto window = MakeDialog(dialog);
        const QList<QWidget*> found = WidgetsNamed(*window, name);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.constFirst(), window->Control(id));
    }

    // Each input of each dialog has a name of its own.
    void everyInputNamedOnce_data() {
        QTest::addColumn<int>("dialog");
        for (int id : {IDD_ABOUTBOX, IDD_VOICECTL, IDD_UNIFIED_SET, IDD_CHANNEL_SET, IDD_CONNECT})
            QTest::addRow("%d", id) << id;
    }
    void everyInputNamedOnce() {
        QFETCH(int, dialog);
        const auto window = MakeDialog(dialog);
        QSet<QString> names;
        for (const ControlTemplate& row : window->Template().controls) {
            if (!HoldsInput(row))
                continue;
            const QString name = window->Control(row.id)->accessibleName();
            QVERIFY2(!name.isEmpty(), qPrintable(QString::number(row.id)));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
        }
    }

    // What the accessibility layer hands a screen reader.
    void screenReaderGetsNamesAndValues() {
        CVoiceCtlDlg window;
        QCOMPARE(AccessibleText(window.Control(IDC_SEGMENT), QAccessible::Name),
                 QStringLiteral("段号"));
        // A named text field keeps what it shows, as its description.
        window.Text(IDC_REPLY)->setText(QStringLiteral("F0 00 06 00 10 06 "));
        QCOMPARE(AccessibleText(window.Control(IDC_REPLY), QAccessible::Name),
                 QStringLiteral("返回"));
        QCOMPARE(AccessibleText(window.Control(IDC_REPLY), QAccessible::Description),
                 QStringLiteral("F0 00 06 00 10 06 "));
        // Buttons, the skinned ones too, are named by their captions.
        QCOMPARE(AccessibleText(window.Control(IDC_OPEN_PORT), QAccessible::Name),
                 QStringLiteral("打开串口"));
        QCOMPARE(AccessibleText(window.Control(IDC_PLAY), QAccessible::Name),
                 QStringLiteral("放音"));

        CChannelSetDlg channels;
        QCOMPARE(AccessibleText(channels.Control(kChannelInputs[2].stopId), QAccessible::Name),
                 QStringLiteral("第三路 断开立刻停止"));
        // Qt on Linux names a combo box by its text; its label comes by relation.
        QCOMPARE(LabelRelations(channels.Control(IDC_CHANNEL_BAUD)),
                 QStringList{QStringLiteral("波特率:")});
        QCOMPARE(LabelRelations(channels.Control(kChannelInputs[15].playId)),
                 QStringList{QStringLiteral("播放控制:")});
    }

    // Every combo box has a label relation to the text that names it: its label, or, for a
    // box without one, its group's caption or the template's name for it.
    void everyComboBoxIsLabelled_data() {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("protocol") << IDD_VOICECTL << IDC_PROTOCOL << QStringLiteral("协议");
        QTest::newRow("unified mode")
            << IDD_UNIFIED_SET << IDC_UNIFIED_INPUT_MODE << QStringLiteral("信号输入方式");
        QTest::newRow("unified play")
            << IDD_UNIFIED_SET << IDC_UNIFIED_PLAY_CTL << QStringLiteral("播放控制");
        QTest::newRow("unified baud")
            << IDD_UNIFIED_SET << IDC_UNIFIED_BAUD << QStringLiteral("波特率:");
        QTest::newRow("port") << IDD_CONNECT << IDC_PORT_LIST << QStringLiteral("端口:");
    }
    void everyComboBoxIsLabelled() {
        QFETCH(int, dialog);
        QFETCH(int, id);
        QFETCH(QString, label);
        const auto window = MakeDialog(dialog);
        window->show();
        QCOMPARE(LabelRelations(window->Control(id)), QStringList{label});
        // The label's own relation names the box it labels.
        const auto labelled = QAccessible::queryAccessibleInterface(window->Control(id))
                                  ->relations(QAccessible::Label)
                                  .constFirst()
                                  .first->relations(QAccessible::Labelled);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.constFirst().first->object(), window->Control(id));
        // Nor is any other box of the dialog without one.
        for (const ControlTemplate& row : window->Template().controls)
            if (row.kind == ControlKind::ComboBox || row.kind == ControlKind::SortedComboBox)
                QVERIFY2(!LabelRelations(window->Control(row.id)).isEmpty(),
                         qPrintable(QString::number(row.id)));
    }

private:
    QTemporaryDir m_ports;
};

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
