#include "app/connect_dlg.h"

#include "app/port_watch_notifier.h"
#include "app/remembered.h"
#include "link/com_names.h"
#include "link/network_name.h"
#include "link/port_description.h"
#include "link/serial_port.h"
#include "res/dialog_131.h"
#include "ui/info_line.h"
#include "ui/message_box.h"
#include "ui/template_combo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int kItemHeight = 15; // pixels per list entry

// The address row, between the list and the buttons; wider than the list, for addresses.
constexpr QRect kAddressLabel{DluToPixelsX(22), DluToPixelsY(41), DluToPixelsX(34),
                              DluToPixelsY(11)};
constexpr QRect kAddressBox{DluToPixelsX(57), DluToPixelsY(39), DluToPixelsX(124),
                            DluToPixelsY(12)};

// Where the explanations go: below the template's controls, which stay where they are.
constexpr int kInfoTop = DluToPixelsY(84);
constexpr int kInfoMargin = DluToPixelsX(6);

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }
};

// The ports are those found; a name is never typed (a network address goes in its own box).
QWidget* MakePortList(const ControlTemplate& row, QWidget* parent) {
    return row.id == IDC_PORT_LIST
               ? new TemplateCombo(parent, true, TemplateCombo::Typing::ListOnly)
               : nullptr;
}

// Where a port stands in the list: COM1-COM29 sorted as text, as the template's sorted list
// has them (COM10 before COM2), then the ports above, by number (COM256 has three digits).
QString ListOrderKey(int n) {
    return n <= kLastTriedComPort ? QStringLiteral("0COM%1").arg(n)
                                  : QStringLiteral("1%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CConnectDlg::CConnectDlg(QWidget* parent)
    : TemplateDialog(kDialog131, parent, MakePortList), m_cbPort(Combo(IDC_PORT_LIST)),
      m_cbAddress(new TemplateCombo(this, false)), m_deviceLine(MakeInfoLine(this)),
      m_accessLine(MakeInfoLine(this)) {
    m_cbPort->setItemDelegate(new FixedHeightDelegate(m_cbPort));
    // An item's data is its place in the list, which the sorted list goes by.
    qobject_cast<QStandardItemModel*>(m_cbPort->model())->setSortRole(Qt::UserRole);
    MakeAddressBox();
    // Enter takes the selection like "确定" (a plain accept would leave the name empty).
    Button(IDC_PORT_OK)->setDefault(true);
    connect(Button(IDC_PORT_OK), &QPushButton::clicked, this, &CConnectDlg::OnOK);
    connect(Button(IDC_PORT_CANCEL), &QPushButton::clicked, this, &CConnectDlg::OnCancel);
    connect(m_cbPort, &QComboBox::currentIndexChanged, this, &CConnectDlg::ShowSelectedDevice);
    // The choice made last wins: a port picked in the list (by mouse, arrow key or its first
    // letters) leaves the address box empty (its remembered addresses stay in its list), so
    // "确定" opens that port.
    connect(m_cbPort, &QComboBox::activated, this, &CConnectDlg::ClearAddress);
    FillPortList();
    // Adapters plugged in or pulled while the dialog is open.
    connect(new PortWatchNotifier(this), &PortWatchNotifier::PortsChanged, this,
            &CConnectDlg::FillPortList);
    m_cbPort->setFocus();
}

void CConnectDlg::FillPortList() {
    QStringList offered;
    QStringList refused;
    for (const int n : ComPortsToTry()) {
        if (PortExists(n) == 1) {
            offered << QStringLiteral("COM%1").arg(n);
        } else if (const QString why = AccessText(DescribeComPort(n)); !why.isEmpty()) {
            refused << why;
        }
    }
    QStringList listed;
    for (int i = 0; i < m_cbPort->count(); ++i)
        listed << m_cbPort->itemText(i);
    // Filled anew only when the ports differ, so that an open list stays as it is.
    listed.sort();
    QStringList offeredInOrder = offered;
    offeredInOrder.sort();
    if (listed != offeredInOrder) {
        // The choice made stays where it is still offered; else (and when the dialog opens)
        // the port used last when it is offered, else the first in the list.
        const QString chosen = m_cbPort->currentIndex() >= 0 ? m_cbPort->currentText() : QString();
        m_cbPort->clear();
        for (const QString& name : offered)
            m_cbPort->addItem(name, ListOrderKey(ComPortNumber(name.toStdString())));
        int index = m_cbPort->findText(chosen);
        if (index < 0)
            index = std::max(0, m_cbPort->findText(RememberedPort()));
        m_cbPort->setCurrentIndex(m_cbPort->count() > 0 ? index : -1);
    }
    // An empty list says why: nothing is there by any of the names.
    if (m_cbPort->count() == 0 && refused.isEmpty())
        refused << tr("未找到串口：%1 都不存在。USB 串口适配器插好了吗？")
                       .arg(QString::fromStdString(ComSearchText()));
    UpdateOkButton();
    m_accessLine->setText(refused.join(QLatin1Char('\n')));
    ShowSelectedDevice();
}

void CConnectDlg::MakeAddressBox() {
    auto* label = new QLabel(tr("地址:"), this);
    label->setGeometry(kAddressLabel);
    m_cbAddress->setGeometry(kAddressBox);
    m_cbAddress->setItemDelegate(new FixedHeightDelegate(m_cbAddress));
    m_cbAddress->addItems(RememberedAddresses());
    m_cbAddress->lineEdit()->setPlaceholderText(tr("rfc2217://主机:端口"));
    // The last port's address again when the last port was one; else the list's choice.
    const QString last = RememberedPort();
    m_cbAddress->setEditText(IsNetworkPortName(last.toStdString()) ? last : QString());
    m_cbAddress->lineEdit()->setCursorPosition(0); // the scheme and host in view
    connect(m_cbAddress, &QComboBox::editTextChanged, this, &CConnectDlg::UpdateOkButton);
    setTabOrder(m_cbPort, m_cbAddress);
    setTabOrder(m_cbAddress, Button(IDC_PORT_OK));
}

void CConnectDlg::ClearAddress() {
    m_cbAddress->setCurrentIndex(-1);
    m_cbAddress->clearEditText();
}

void CConnectDlg::UpdateOkButton() {
    // With no port to choose and no address, "确定" could only end in "端口错误".
    Button(IDC_PORT_OK)
        ->setEnabled(m_cbPort->count() > 0 || !m_cbAddress->currentText().trimmed().isEmpty());
}

QString CConnectDlg::AddressError(const QString& text) {
    const std::string name = text.toStdString();
    if (!IsNetworkPortName(name))
        return tr("网络地址应以 rfc2217:// 或 tcp:// 开头");
    switch (ParseNetworkPortName(name).error) {
    case NetworkNameError::None:
        return {};
    case NetworkNameError::NoHost:
        return tr("网络地址缺少主机名");
    case NetworkNameError::BadHost:
        return tr("主机名或 IP 地址无效");
    case NetworkNameError::UnbracketedIpv6:
        return tr("IPv6 地址须写在方括号内，如 [::1]");
    case NetworkNameError::UnclosedBracket:
        return tr("IPv6 地址的方括号未闭合");
    case NetworkNameError::NoPort:
        return tr("网络地址缺少端口：应为 主机:端口");
    case NetworkNameError::BadPort:
        return tr("端口应为 1 到 65535 之间的整数");
    }
    return {};
}

void CConnectDlg::PlaceInfoLines() {
    const int lineWidth = width() - 2 * kInfoMargin;
    const int bottom =
        PlaceInfoLine(m_accessLine, kInfoMargin,
                      PlaceInfoLine(m_deviceLine, kInfoMargin, kInfoTop, lineWidth), lineWidth);
    setFixedHeight(std::max(DluToPixelsY(Template().cy), bottom + kInfoMargin));
}

void CConnectDlg::ShowSelectedDevice() {
    const int index = m_cbPort->currentIndex();
    m_deviceLine->setText(index < 0 ? QString()
                                    : DeviceText(DescribeComPort(
                                          ComPortNumber(m_cbPort->itemText(index).toStdString()))));
    PlaceInfoLines();
}

QString CConnectDlg::DeviceText(const PortDescription& port) {
    if (port.path.empty())
        return {};
    QString text = QStringLiteral("%1: %2").arg(ToQString(port.name), ToQString(port.path));
    if (!port.target.empty())
        text += QStringLiteral(" → ") + ToQString(port.target);
    if (!port.product.empty())
        text += QStringLiteral(" (%1)").arg(ToQString(port.product));
    return text;
}

QString CConnectDlg::AccessText(const PortDescription& port) {
    const QString name = ToQString(port.name);
    const QString path = ToQString(port.path);
    switch (port.state) {
    case PortState::NoPermission:
        if (port.advice == AccessAdvice::JoinGroup)
            return tr("%1 (%2) 无访问权限：需加入 %3 组").arg(name, path, ToQString(port.group));
        return tr("%1 (%2) 无访问权限（%3:%4 %5）：需由管理员授予访问权限（udev 规则）")
            .arg(name, path, ToQString(port.owner), ToQString(port.group),
                 QStringLiteral("%1").arg(port.mode, 4, 8, QLatin1Char('0')));
    case PortState::Busy:
        if (port.holder)
            return tr("%1 (%2) 正被其他程序占用：%3 (%4)")
                .arg(name, path, ToQString(port.holder->name))
                .arg(port.holder->pid);
        return tr("%1 (%2) 正被其他程序占用").arg(name, path);
    case PortState::HeldHere:
        return tr("%1 已由本程序打开，请先关闭串口").arg(name);
    case PortState::DanglingLink:
        return tr("%1 (%2 → %3) 链接无效").arg(name, path, ToQString(port.target));
    case PortState::Available:
    case PortState::Missing:
    case PortState::Failed:
        break;
    }
    return {};
}

void CConnectDlg::OnOK() {
    // Text in the address box is the choice (picking a port empties it); of the COM list
    // only an entry names a port.
    const QString address = m_cbAddress->currentText().trimmed();
    if (!address.isEmpty()) {
        if (const QString error = AddressError(address); !error.isEmpty()) {
            ShowMessage(this, MessageKind::Failure, error);
            return;
        }
        m_strPort = address;
    } else if (const int index = m_cbPort->currentIndex(); index >= 0) {
        m_strPort = m_cbPort->itemText(index);
    }
    EndDialog(1);
}

void CConnectDlg::OnCancel() {
    EndDialog(0);
}
