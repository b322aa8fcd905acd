#pragma once
// Shared pieces of the widget tests: simulated devices behind COM names, driving modal
// dialogs, recording message boxes, screenshots.

#include "app/connect_dlg.h"
#include "app/voice_ctl_dlg.h"
#include "sim/zarq_device.h"
#include "tests/support/modal_driver.h"
#include "tests/support/scratch_settings.h"
#include "tests/support/simulated_ports.h"
#include "ui/message_box.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// Each test function gets a shown control window, a fresh folder of COM names and nothing
// remembered from earlier runs.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

protected:
    // Presses "打开串口"; `inDialog` runs in the port dialog, which then gets "确定"
    // unless it was ended there.
    void Connect(const std::function<void(CConnectDlg&)>& inDialog = {});
    // Presses "统一设置", there "读取", and closes it: the texts of the message boxes shown.
    QStringList ReadInUnifiedSettings();

    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<SimulatedPorts> m_ports;
    std::unique_ptr<CVoiceCtlDlg> m_window;
};

// Takes the texts of message boxes instead of showing them, while it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    QStringList texts;
    QList<MessageKind> kinds; // of each text
    QStringList questions;    // asked, each answered yes unless a question sink says no
};

// Saves a picture of the widget into the build's screenshot folder.
void SaveScreenshot(QWidget& widget, const QString& name);

// The bytes as "F0 01 ..." with a blank after each, as the trace fields show them.
QString Hex(const std::vector<uint8_t>& bytes);
