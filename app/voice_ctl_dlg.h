#pragma once
// "Talvenco-录音软件-ZARQ": the program's one top-level window.

#include "app/traffic_history.h"
#include "controls/skin_button.h"
#include "protocol/device_commands.h"
#include "ui/template_dialog.h"

#include <QIcon>

class CTrafficLogWnd;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;

class CVoiceCtlDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CVoiceCtlDlg(QWidget* parent = nullptr);
    ~CVoiceCtlDlg() override;

    // The low 8 bits address every command request.
    int m_nDevAddr = 0;
    QPushButton* m_btnPlay;
    CSkinButton* m_btnChannelSet;
    CSkinButton* m_btnUnifiedSet;
    CSkinButton* m_btnClosePort;
    CSkinButton* m_btnOpenPort;
    CSkinButton* m_btnStop;
    QComboBox* m_cbProtocol; // 0 "普通", 1 "ModBus RTU"
    QString m_strSend;       // 1013: the last request in hex
    QString m_strReply;      // 1017: the last accepted reply in hex
    QString m_strSegment;    // 1015: the segment text last taken
    QString m_strStatus;     // 1076: the outcome of the last connection procedure
    QIcon m_hIcon;

    // The connection procedure: port dialog, scan of the rates with the probe.
    void OnOpenPort();
    // Closes an open port; the status then reads "未连接".
    void OnClosePort();
    // The status once the port is closed: "未连接".
    void SetDisconnected();
    void OnUnifiedSettings();
    void OnChannelSettings();

    // One command exchange; its outcome is the two trace fields.
    void SendDeviceCommand(uint8_t code, CommandPayload payload, int huntTries, bool purgePlain);

    // The window's own menu (context menu and Alt+Space): "关闭", then the traffic log and
    // the About item.
    QMenu* WindowMenu() const { return m_windowMenu; }
    void OnAbout();

    // "通信记录", beside this window, made when it is first wanted; "通信记录(&L)" in the
    // window menu, or Ctrl+L, shows it.
    CTrafficLogWnd* TrafficLog();
    QAction* ShowTrafficLogAction() const { return m_showTrafficLog; }
    // What the traffic log recorded since the window was made.
    TrafficHistory& TrafficRecords() { return m_trafficHistory; }

protected:
    void Take() override;
    void Push() override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitDialog();
    // After an exchange: a lost line closes the port and is reported.
    void CloseLostLine();
    // Adds to the status that the open port's line echoes, once it is known to.
    void NoteEchoingLine();
    // The status field from m_strStatus.
    void ShowStatus();
    // With the port closed for a lost line: the status, and "串口已断开" once.
    void ReportLostLine();
    // "无法连接 HOST:PORT: reason" for a network port that could not be opened.
    void ReportConnectFailure(const QString& port);
    void SetupButtonSkins();

    QMenu* m_windowMenu = nullptr;
    TrafficHistory m_trafficHistory;
    QAction* m_showTrafficLog = nullptr;
    CTrafficLogWnd* m_trafficLog = nullptr;
};
