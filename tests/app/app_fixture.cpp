/*
 * Builds the window under test afresh for each test function and drives its modal dialogs from
 * code. A ModalDriver is set up before the click that opens a dialog, and its callback works in
 * that dialog. Message box texts go through one shared sink to whichever MessageRecorder set it
 * last.
 */
#include "tests/app/app_fixture.h"

#include "link/serial_port.h"
#include "res/dialog_102.h"
#include "res/dialog_129.h"
#include "res/dialog_131.h"
#include "ui/message_box.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

void WindowTest::init() {
    m_settings = std::make_unique<ScratchSettings>();
    m_ports = std::make_unique<SimulatedPorts>();
    m_window = std::make_unique<CVoiceCtlDlg>();
    m_window->show();
}

void WindowTest::cleanup() {
    // Reverse of the order in init, so the window goes while its ports and settings still exist.
    m_window.reset();
    m_ports.reset();
    m_settings.reset();
}

void WindowTest::Connect(const std::function<void(CConnectDlg&)>& inDialog) {
    const ModalDriver driver([&](QDialog& shown) {
        auto& dialog = static_cast<CConnectDlg&>(shown);
        if (inDialog)
            inDialog(dialog);
        if (dialog.isVisible())
            QTest::mouseClick(dialog.Button(IDC_PORT_OK), Qt::LeftButton);
    });
    QTest::mouseClick(m_window->Button(IDC_OPEN_PORT), Qt::LeftButton);
    // A failure here returns from this helper only; the calling test runs on.
    QVERIFY(driver.Seen());
}

QStringList WindowTest::ReadInUnifiedSettings() {
    const MessageRecorder messages;
    const ModalDriver settings([](QDialog& shown) {
        static_cast<TemplateDialog&>(shown).Button(IDC_UNIFIED_READ)->click();
        shown.close();
    });
    QTest::mouseClick(m_window->Button(IDC_UNIFIED_SET), Qt::LeftButton);
    // The marker text keeps a missing dialog from passing as a read without messages.
    return settings.Seen() ? messages.texts : QStringList{QStringLiteral("no settings dialog")};
}

MessageRecorder::MessageRecorder() {
    SetMessageSink([this](MessageKind kind, const QString& text) {
        if (kind == MessageKind::Question) {
            questions << text;
            return;
        }
        // Questions returned above, so texts and kinds stay paired by index.
        texts << text;
        kinds << kind;
    });
}

MessageRecorder::~MessageRecorder() {
    // Empties the sink without restoring an earlier one, so ending a nested recorder also silences
    // the outer.
    SetMessageSink({});
}

void SaveScreenshot(QWidget& widget, const QString& name) {
    const QDir dir(QStringLiteral(ORVANTIS_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    widget.grab().save(dir.filePath(name + QStringLiteral(".png")));
}

QString Hex(const std::vector<uint8_t>& bytes) {
    QString text;
    for (const uint8_t byte : bytes)
        text += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
