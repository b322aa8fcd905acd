#include "app/voice_ctl_dlg.h"

#include "app/about_dlg.h"
#include "app/remembered.h"
#include "app/traffic_log_wnd.h"
#include "app/window_menu.h"
#include "controls/resource_icon.h"
#include "controls/skin_button.h"
#include "protocol/commands.h"
#include "protocol/config_block.h"
#include "protocol/segment_list.h"
#include "res/dialog_102.h"
#include "res/strings.h"
#include "settings/channel_set_dlg.h"
#include "settings/unified_set_dlg.h"
#include "ui/resource_text.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <array>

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
    if (std::ranges::find(kButtonSkins, row.id, &ButtonSkin::id) == kButtonSkins.end())
        return nullptr;
    auto* button = new CSkinButton(parent);
    button->setText(TemplateText(kDialog102, row.text));
    return button;
}

CSkinButton* SkinButton(const TemplateDialog& dialog, int id) {
    return qobject_cast<CSkinButton*>(dialog.Control(id));
}

// Runs a settings dialog; however it closed, its device ID text is the new device address
// when it is a device ID at all, otherwise the address stays.
template <class Dialog> int RunSettings(CVoiceCtlDlg* window, int address) {
    Dialog dialog(window);
    QObject::connect(&dialog, &SettingsDialog::PortLost, window, &CVoiceCtlDlg::SetDisconnected);
    dialog.DoModal();
    return ParseDeviceId(dialog.m_strDevId.toStdString()).value_or(address);
}

} // namespace

CVoiceCtlDlg::CVoiceCtlDlg(QWidget* parent)
    : TemplateDialog(kDialog102, parent, MakeMainControl), m_btnPlay(Button(IDC_PLAY)),
      m_btnChannelSet(SkinButton(*this, IDC_CHANNEL_SET)),
      m_btnUnifiedSet(SkinButton(*this, IDC_UNIFIED_SET)),
      m_btnClosePort(SkinButton(*this, IDC_CLOSE_PORT)),
      m_btnOpenPort(SkinButton(*this, IDC_OPEN_PORT)), m_btnStop(SkinButton(*this, IDC_STOP)),
      m_cbProtocol(Combo(IDC_PROTOCOL)), m_hIcon(ResourceIcon(128)) {
    OnInitDialog();
}

CVoiceCtlDlg::~CVoiceCtlDlg() {
    // Before the history it shows, which goes with the members, ahead of the child widgets.
    delete m_trafficLog;
}

void CVoiceCtlDlg::OnInitDialog() {
    Push();
    // Longer segment texts are refused where they are typed.
    Edit(IDC_SEGMENT)->setMaxLength(kMaxSegmentText);

    setWindowIcon(m_hIcon);
    m_showTrafficLog =
        new QAction(QCoreApplication::translate("CTrafficLogWnd", "通信记录(&L)"), this);
    m_showTrafficLog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(m_showTrafficLog, &QAction::triggered, this, [this] { TrafficLog()->ShowLog(); });
    addAction(m_showTrafficLog);

    m_windowMenu = MakeWindowMenu(this, {m_showTrafficLog}, LoadString(IDS_ABOUTBOX),
                                  [this] { OnAbout(); });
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

    m_strStatus = tr("未连接");
    m_nDevAddr = 1;
    Push();
    SetupButtonSkins();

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
}

void CVoiceCtlDlg::Take() {
    m_strSend = Edit(IDC_SEND)->text();
    m_strReply = Text(IDC_REPLY)->text();
    m_strSegment = Edit(IDC_SEGMENT)->text();
    m_strStatus = Text(IDC_STATUS)->text();
}

void CVoiceCtlDlg::Push() {
    Edit(IDC_SEND)->setText(m_strSend);
    Text(IDC_REPLY)->setText(m_strReply);
    Edit(IDC_SEGMENT)->setText(m_strSegment);
    ShowStatus();
}

void CVoiceCtlDlg::ShowStatus() {
    QLabel* status = Text(IDC_STATUS);
    status->setText(m_strStatus);
    // A server's address can make the status longer than its field: all of it on hovering.
    status->setToolTip(status->fontMetrics().horizontalAdvance(m_strStatus) > status->width()
                           ? m_strStatus
                           : QString());
}

CTrafficLogWnd* CVoiceCtlDlg::TrafficLog() {
    if (m_trafficLog == nullptr)
        m_trafficLog = new CTrafficLogWnd(m_trafficHistory, this);
    return m_trafficLog;
}

void CVoiceCtlDlg::OnAbout() {
    CAboutDlg about(m_hIcon, this);
    about.DoModal();
}

void CVoiceCtlDlg::OnUnifiedSettings() {
    m_nDevAddr = RunSettings<CUnifiedSetDlg>(this, m_nDevAddr);
    NoteEchoingLine();
}

void CVoiceCtlDlg::OnChannelSettings() {
    m_nDevAddr = RunSettings<CChannelSetDlg>(this, m_nDevAddr);
    NoteEchoingLine();
}

void CVoiceCtlDlg::paintEvent(QPaintEvent* event) {
    TemplateDialog::paintEvent(event);
    // The reminder stays on the window: a written rate or ID needs a power cycle.
    QPainter painter(this);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(QRect(kHintPosition, rect().bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                     tr("设置成功后，语音控制器需断电重启!"));
}

void CVoiceCtlDlg::contextMenuEvent(QContextMenuEvent* event) {
    m_windowMenu->popup(event->globalPos());
}
