#include "app/voice_ctl_dlg.h"

#include "app/about_dlg.h"
#include "app/commissioning_wnd.h"
#include "app/port_watch_notifier.h"
#include "app/remembered.h"
#include "app/traffic_log_wnd.h"
#include "app/window_menu.h"
#include "controls/resource_icon.h"
#include "controls/skin_button.h"
#include "link/serial_port.h"
#include "protocol/commands.h"
#include "protocol/config_block.h"
#include "protocol/segment_list.h"
#include "res/dialog_102.h"
#include "res/strings.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"
#include "ui/device_exchange.h"
#include "ui/resource_text.h"
#include "ui/template_combo.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace {

constexpr QPoint kHintPosition{400, 430}; // client pixels, below the command groups

// The buttons that get the skinned look, in the order they are set up; every other control
// is the template's own.
struct ButtonSkin {
    int id;
    unsigned icon; // resource number, 0 for none
};
constexpr std::array<ButtonSkin, 5> kButtonSkins{{
    {IDC_OPEN_PORT, 132},
    {IDC_CLOSE_PORT, 133},
    {IDC_STOP, 0},
    {IDC_UNIFIED_SET, 137},
    {IDC_CHANNEL_SET, 136},
}};
constexpr int kSkinIconSize = 32;

// Which button sends which command.
struct CommandButton {
    int id;
    uint8_t code;
};
constexpr std::array<CommandButton, 15> kCommandButtons{{
    {IDC_PLAY, CMD_PLAY},
    {IDC_LOOP_PLAY, CMD_LOOP_PLAY},
    {IDC_STOP_LOOP, CMD_STOP_LOOP},
    {IDC_VOLUME_UP, CMD_VOLUME_UP},
    {IDC_VOLUME_DOWN, CMD_VOLUME_DOWN},
    {IDC_PREV, CMD_PREV},
    {IDC_NEXT, CMD_NEXT},
    {IDC_PAUSE, CMD_PAUSE},
    {IDC_STOP, CMD_STOP},
    {IDC_485_ON, CMD_485_ON},
    {IDC_485_OFF, CMD_485_OFF},
    {IDC_MP3_ON, CMD_MP3_ON},
    {IDC_MP3_OFF, CMD_MP3_OFF},
    {IDC_SPARE1, CMD_SPARE1},
    {IDC_SPARE2, CMD_SPARE2},
}};

QWidget* MakeMainControl(const ControlTemplate& row, QWidget* parent) {
    // The protocol is one of two, never typed.
    if (row.id == IDC_PROTOCOL)
        return new TemplateCombo(parent, false, TemplateCombo::Typing::ListOnly);
    if (std::ranges::find(kButtonSkins, row.id, &ButtonSkin::id) == kButtonSkins.end())
        return nullptr;
    auto* button = new CSkinButton(parent);
    button->setText(TemplateText(kDialog102, row.text));
    return button;
}

CSkinButton* SkinButton(const TemplateDialog& dialog, int id) {
    return qobject_cast<CSkinButton*>(dialog.Control(id));
}

} // namespace

CVoiceCtlDlg::CVoiceCtlDlg(QWidget* parent)
    : TemplateDialog(kDialog102, parent, MakeMainControl), m_btnPlay(Button(IDC_PLAY)),
      m_btnChannelSet(SkinButton(*this, IDC_CHANNEL_SET)),
      m_btnUnifiedSet(SkinButton(*this, IDC_UNIFIED_SET)),
      m_btnClosePort(SkinButton(*this, IDC_CLOSE_PORT)),
      m_btnOpenPort(SkinButton(*this, IDC_OPEN_PORT)), m_btnStop(SkinButton(*this, IDC_STOP)),
      m_cbProtocol(Combo(IDC_PROTOCOL)), m_hIcon(ResourceIcon(128)),
      m_btnReconnect(new QPushButton(tr("重新连接"), this)),
      m_portWatch(new PortWatchNotifier(this)) {
    OnInitDialog();
}

CVoiceCtlDlg::~CVoiceCtlDlg() {
    // Before the history it shows, which goes with the members, ahead of the child widgets.
    delete m_trafficLog;
    // The run stops and lets go of the port while this window is whole.
    delete m_commissioning;
}

void CVoiceCtlDlg::OnInitDialog() {
    Push();
    // Any length may be typed or pasted: a text that is no segment list is refused whole
    // when sent, never cut into another number. Enter in it plays.
    Edit(IDC_SEGMENT)->setMaxLength(std::numeric_limits<int>::max());
    connect(Edit(IDC_SEGMENT), &QLineEdit::returnPressed, m_btnPlay, &QPushButton::click);
    // The request shown is the tool's, not the operator's to edit; it can still be copied.
    Edit(IDC_SEND)->setReadOnly(true);
    SetBusyLine(this, Text(IDC_STATUS));
    SetTabOrder({IDC_OPEN_PORT, IDC_CLOSE_PORT, IDC_UNIFIED_SET, IDC_CHANNEL_SET, IDC_SEGMENT,
                 IDC_PLAY,      IDC_LOOP_PLAY,  IDC_STOP_LOOP,   IDC_VOLUME_UP,   IDC_VOLUME_DOWN,
                 IDC_PREV,      IDC_NEXT,       IDC_PAUSE,       IDC_STOP,        IDC_485_ON,
                 IDC_485_OFF,   IDC_MP3_ON,     IDC_MP3_OFF,     IDC_SPARE1,      IDC_SPARE2,
                 IDC_PROTOCOL,  IDC_SEND});

    setWindowIcon(m_hIcon);
    m_showTrafficLog =
        new QAction(QCoreApplication::translate("CTrafficLogWnd", "通信记录(&L)"), this);
    m_showTrafficLog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(m_showTrafficLog, &QAction::triggered, this, [this] { TrafficLog()->ShowLog(); });
    addAction(m_showTrafficLog);

    m_commissioningAction = new QAction(tr("批量设置…"), this);
    connect(m_commissioningAction, &QAction::triggered, this, &CVoiceCtlDlg::OnCommissioning);

    m_windowMenu = MakeWindowMenu(this, {m_showTrafficLog, m_commissioningAction},
                                  LoadString(IDS_ABOUTBOX), [this] { OnAbout(); });
    auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { m_windowMenu->popup(mapToGlobal(QPoint(0, 0))); });

    m_cbProtocol->clear();
    m_cbProtocol->addItem(tr("普通"));
    m_cbProtocol->addItem(tr("ModBus RTU"));
    // The choice of the last run; the first run starts with "普通".
    m_cbProtocol->setCurrentIndex(RememberedProtocol(m_cbProtocol->count()));
    connect(m_cbProtocol, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            RememberProtocol(index);
    });

    m_nDevAddr = 1;
    UpdateStatus();
    Push();
    SetupButtonSkins();

    m_statusField = Text(IDC_STATUS)->geometry();
    m_btnReconnect->hide();
    m_btnReconnect->setAutoDefault(false); // as the template's buttons: Enter is no click here
    setTabOrder(Edit(IDC_SEND), m_btnReconnect);
    connect(m_btnReconnect, &QPushButton::clicked, this, &CVoiceCtlDlg::OnReconnect);
    connect(m_portWatch, &PortWatchNotifier::PortAppeared, this, &CVoiceCtlDlg::OnPortAppeared);
    connect(m_portWatch, &PortWatchNotifier::PortGone, this,
            [this](const QString& name) { OnPortGone(name); });

    connect(m_btnOpenPort, &QPushButton::clicked, this, &CVoiceCtlDlg::OnOpenPort);
    connect(m_btnClosePort, &QPushButton::clicked, this, &CVoiceCtlDlg::OnClosePort);
    connect(m_btnUnifiedSet, &QPushButton::clicked, this, &CVoiceCtlDlg::OnUnifiedSettings);
    connect(m_btnChannelSet, &QPushButton::clicked, this, &CVoiceCtlDlg::OnChannelSettings);
    for (const CommandButton& button : kCommandButtons) {
        const DeviceCommand& command = *FindDeviceCommand(button.code);
        connect(Button(button.id), &QPushButton::clicked, this, [this, &command] {
            SendDeviceCommand(command.code, command.payload, command.huntTries, command.purgePlain);
        });
    }
}

void CVoiceCtlDlg::SetupButtonSkins() {
    // The results are not looked at: a button whose icon fails keeps its text.
    for (const ButtonSkin& skin : kButtonSkins) {
        CSkinButton* button = SkinButton(*this, skin.id);
        if (skin.icon != 0)
            button->LoadIconPair(skin.icon, kSkinIconSize, kSkinIconSize, 0, 0, 0);
        button->SetFlatLook(false, true);
        button->SetSeeThrough(false);
    }
    // Among the ordinary buttons of its row, a black 3-D edge reads as the default button's
    // frame, which Enter would press; "停止" is pressed by Enter only when it has the focus,
    // as they are, and takes the dark grey of their frames for its edge.
    QPalette stop = m_btnStop->palette();
    stop.setColor(QPalette::Shadow, stop.color(QPalette::Dark));
    m_btnStop->setPalette(stop);
}

void CVoiceCtlDlg::Take() {
    m_strSend = Edit(IDC_SEND)->text();
    m_strReply = Text(IDC_REPLY)->text();
    m_strSegment = Edit(IDC_SEGMENT)->text();
    // The status field may show a shortened text; m_strStatus keeps the whole one.
}

// The segment field is the operator's: no exchange writes it back.
void CVoiceCtlDlg::Push() {
    Edit(IDC_SEND)->setText(m_strSend);
    Text(IDC_REPLY)->setText(m_strReply);
    ShowStatus();
}

void CVoiceCtlDlg::ShowStatus() {
    QLabel* status = Text(IDC_STATUS);
    const QFontMetrics metrics = status->fontMetrics();
    const int room = status->width();
    QString shown = m_strStatus;
    // A server's address can make the status longer than its field: the host gives up its
    // middle ("rfc2217://" or "tcp://" stays, it says what kind of port this is), so that
    // the rate and the unit's address stay in view. What still does not fit is cut at its
    // end. The tooltip then has it all.
    if (const qsizetype scheme = m_portName.indexOf(QStringLiteral("://"));
        metrics.horizontalAdvance(shown) > room && scheme > 0 && shown.contains(m_portName)) {
        const QString host = m_portName.mid(scheme + 3);
        const int hostRoom = room - metrics.horizontalAdvance(QString(shown).remove(host));
        shown.replace(m_portName,
                      m_portName.left(scheme + 3) +
                          metrics.elidedText(host, Qt::ElideMiddle, std::max(hostRoom, 0)));
    }
    shown = metrics.elidedText(shown, Qt::ElideRight, room);
    status->setText(shown);
    // The connection stays at hand while a command's note stands in its place.
    if (m_strStatus != m_connectionText)
        status->setToolTip(m_connectionText + QLatin1Char('\n') + m_strStatus);
    else
        status->setToolTip(shown != m_strStatus ? m_strStatus : QString());
}

CTrafficLogWnd* CVoiceCtlDlg::TrafficLog() {
    if (m_trafficLog == nullptr)
        m_trafficLog = new CTrafficLogWnd(m_trafficHistory, this);
    return m_trafficLog;
}

void CVoiceCtlDlg::OnCommissioning() {
    // The run's exchanges would meet the one that has the port.
    if (DeviceExchangeRunning())
        return;
    if (!m_commissioning.isNull()) {
        m_commissioning->raise();
        m_commissioning->activateWindow();
        return;
    }
    QString closedPort;
    if (g_hPort) {
        closedPort = m_portName;
        OnClosePort();
    }
    m_commissioning = new CCommissioningWnd(this, closedPort, m_portWatch);
    m_commissioning->setAttribute(Qt::WA_DeleteOnClose);
    m_commissioning->show();
}

CCommissioningWnd* CVoiceCtlDlg::Commissioning() const {
    return m_commissioning;
}

void CVoiceCtlDlg::OnAbout() {
    CAboutDlg about(m_hIcon, this);
    about.DoModal();
}

void CVoiceCtlDlg::OnUnifiedSettings() {
    RunSettings(SettingsForm::Unified, std::nullopt, std::nullopt);
}

void CVoiceCtlDlg::OnChannelSettings() {
    RunSettings(SettingsForm::Channel, std::nullopt, std::nullopt);
}

void CVoiceCtlDlg::RunSettings(SettingsForm form, const std::optional<ConfigBlock>& read,
                               const std::optional<SettingsDialog::ProfileFile>& file) {
    if (DeviceExchangeRunning())
        return;
    bool openOtherForm = false;
    std::optional<ConfigBlock> otherRead;
    std::optional<SettingsDialog::ProfileFile> otherFile;
    {
        std::unique_ptr<SettingsDialog> dialog;
        if (form == SettingsForm::Unified)
            dialog = std::make_unique<CUnifiedSetDlg>(this);
        else
            dialog = std::make_unique<CChannelSetDlg>(this);
        connect(dialog.get(), &SettingsDialog::PortLost, this, [this] {
            SetDisconnected();
            WaitForLostAdapter();
        });
        connect(dialog.get(), &SettingsDialog::UnitRead, this, &CVoiceCtlDlg::OnUnitRead);
        connect(dialog.get(), &SettingsDialog::UnitWritten, this, &CVoiceCtlDlg::OnUnitWritten);
        if (read)
            dialog->ShowUnitBlock(*read);
        else
            dialog->ShowUnit();
        if (file)
            dialog->ShowProfile(*file);
        if (dialog->DoModal() == SettingsDialog::kOpenOtherForm) {
            openOtherForm = true;
            otherRead = dialog->UnitBlock();
            otherFile = dialog->FileForOtherForm();
        }
    }
    UpdateStatus();
    if (openOtherForm)
        RunSettings(form == SettingsForm::Unified ? SettingsForm::Channel : SettingsForm::Unified,
                    otherRead, otherFile);
}

QString CVoiceCtlDlg::PendingReminder() const {
    if (m_pendingId && m_pendingRate)
        return tr("重启后设备ID为%1，波特率为%2").arg(*m_pendingId).arg(*m_pendingRate);
    if (m_pendingId)
        return tr("重启后设备ID为%1").arg(*m_pendingId);
    if (m_pendingRate)
        return tr("重启后波特率为%1").arg(*m_pendingRate);
    return {};
}

void CVoiceCtlDlg::paintEvent(QPaintEvent* event) {
    TemplateDialog::paintEvent(event);
    // The reminder stays on the window: a written rate or ID needs a power cycle.
    QPainter painter(this);
    painter.setPen(QColor(255, 0, 0));
    QString reminder = tr("设置成功后，语音控制器需断电重启!");
    if (const QString pending = PendingReminder(); !pending.isEmpty())
        reminder += QLatin1Char('\n') + pending;
    painter.drawText(QRect(kHintPosition, rect().bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                     reminder);
}

void CVoiceCtlDlg::contextMenuEvent(QContextMenuEvent* event) {
    m_windowMenu->popup(event->globalPos());
}
