#pragma once
// "Talvenco-录音软件-ZARQ": the program's one top-level window.

#include "app/traffic_history.h"
#include "controls/skin_button.h"
#include "protocol/config_block.h"
#include "protocol/device_commands.h"
#include "settings/settings_dialog.h"
#include "ui/template_dialog.h"

#include <QIcon>
#include <QPointer>
#include <optional>

class CCommissioningWnd;
class CTrafficLogWnd;
class PortWatchNotifier;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;

class CVoiceCtlDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CVoiceCtlDlg(QWidget* parent = nullptr);
    ~CVoiceCtlDlg() override;

    // The low 8 bits address every command request: the ID the unit answers at, as its
    // configuration was read at the connection and by the settings dialogs.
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
    QString m_strStatus;     // 1076: the connection, or what the last command lacked
    QIcon m_hIcon;
    // At the end of the status field, shown while the adapter of a lost line is plugged in
    // again: connects to it with the scan. The window never reconnects by itself.
    QPushButton* m_btnReconnect;

    // The connection procedure: port dialog, scan of the rates with the probe.
    void OnOpenPort();
    // The scan on the port where the lost line's adapter is back ("重新连接").
    void OnReconnect();
    // Closes an open port; the status then reads "未连接".
    void OnClosePort();
    // The status once the port is closed: "未连接".
    void SetDisconnected();
    // The settings dialogs read the unit as they open; a block of the other form can end
    // the run to open the other dialog with it.
    void OnUnifiedSettings();
    void OnChannelSettings();

    // One command exchange; its outcome is the two trace fields.
    void SendDeviceCommand(uint8_t code, CommandPayload payload, int huntTries, bool purgePlain);

    // "批量设置…": the commissioning run's window, over this one. An open port is closed
    // first (the run needs it, and the port is exclusive) and the run's window says so;
    // this window takes no input until that one is closed.
    void OnCommissioning();
    CCommissioningWnd* Commissioning() const;
    QAction* CommissioningAction() const { return m_commissioningAction; }

    // The window's own menu (context menu and Alt+Space): "关闭", then the traffic log, the
    // commissioning run and the About item.
    QMenu* WindowMenu() const { return m_windowMenu; }
    void OnAbout();

    // The second line of the red reminder: what a written ID or rate becomes at the unit's
    // power cycle; empty when nothing waits for one.
    QString PendingReminder() const;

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
    enum class LinkState { NotConnected, Connected, Tried, PortError };
    enum class SettingsForm { Unified, Channel };

    void OnInitDialog();
    // Runs a settings dialog: it shows `read` (the block another dialog read) or reads the
    // unit itself, and then `file` when the other dialog handed one on.
    void RunSettings(SettingsForm form, const std::optional<ConfigBlock>& read,
                     const std::optional<SettingsDialog::ProfileFile>& file);
    // The unit's stored block: its ID is the address, unless a written ID still waits for
    // the unit's power cycle.
    void OnUnitRead(const ConfigBlock& block);
    // A block the unit acknowledged: a new ID or rate waits for its power cycle.
    void OnUnitWritten(const ConfigBlock& block);
    // After a scan that found the unit: its ID from its configuration.
    void ReadUnitAddress();
    // What the status says after a command: nothing when its reply came.
    QString CommandNote(CommandProtocol protocol, const DeviceCommand& command, bool replied) const;
    // m_strStatus from the connection and the last command's note.
    void UpdateStatus();

    // After an exchange: a lost line closes the port and is reported.
    void CloseLostLine();
    // The status field from m_strStatus: a port name too long for it is shortened in its
    // middle, and the whole text is the tooltip then.
    void ShowStatus();
    // With the port closed for a lost line: the status, and "串口已断开" once.
    void ReportLostLine();
    // The scan of the rates on `port` (a COM name or a network address), and its outcome.
    void ConnectPort(const QString& port);
    // After a lost line: watches for its adapter to be plugged in again.
    void WaitForLostAdapter();
    void OnPortAppeared(const QString& name, const QString& adapter);
    void OnPortGone(const QString& name);
    // Says that the lost line's adapter is back as `name`, with "重新连接"; empty: it is not.
    void ShowAdapterBack(const QString& name);
    // "无法连接 HOST:PORT: reason" for a network port that could not be opened.
    void ReportConnectFailure(const QString& port);
    // Once per connection: an rfc2217:// server that set no rate keeps its own.
    void ReportRatesRefused(const QString& port);
    void SetupButtonSkins();

    LinkState m_linkState = LinkState::NotConnected;
    QString m_portName;
    int m_portRate = 0;
    bool m_rateSetByServer = false;
    bool m_addressFromUnit = false; // m_nDevAddr is the ID read from the unit
    QString m_connectionText;       // the status without a command's note
    QString m_commandNote;
    // What a write stored that the unit takes only at its power cycle.
    std::optional<uint8_t> m_pendingId;
    std::optional<int> m_pendingRate;

    PortWatchNotifier* m_portWatch;
    QString m_portAdapter; // the identity of the adapter of the port connected last
    QString m_lostAdapter; // that of a lost line's, until the next connection
    QString m_backPort;    // where the lost adapter is back now, or empty
    QRect m_statusField;   // the status field as the template places it

    QMenu* m_windowMenu = nullptr;
    TrafficHistory m_trafficHistory;
    QAction* m_showTrafficLog = nullptr;
    CTrafficLogWnd* m_trafficLog = nullptr;
    QAction* m_commissioningAction = nullptr;
    QPointer<CCommissioningWnd> m_commissioning; // null once closed
};
