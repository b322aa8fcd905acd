#include "app/connect_dlg.h"

#include "app/remembered.h"
#include "link/com_names.h"
#include "link/port_description.h"
#include "link/port_holder.h"
#include "link/serial_port.h"
#include "res/dialog_131.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int kItemHeight = 15; // pixels per list entry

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

QLabel* MakeInfoLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Long paths wrap rather than widen the dialog.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Places the label at `top` as tall as its text needs; the bottom edge.
int PlaceInfoLine(QLabel* label, int top, int width) {
    const int height = label->text().isEmpty() ? 0 : label->heightForWidth(width);
    label->setGeometry(kInfoMargin, top, width, height);
    return top + height;
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CConnectDlg::CConnectDlg(QWidget* parent)
    : TemplateDialog(kDialog131, parent), m_cbPort(Combo(IDC_PORT_LIST)),
      m_deviceLine(MakeInfoLine(this)), m_accessLine(MakeInfoLine(this)) {
    m_cbPort->setItemDelegate(new FixedHeightDelegate(m_cbPort));
    // Enter takes the selection like "确定" (a plain accept would leave the name empty).
    Button(IDC_PORT_OK)->setDefault(true);
    connect(Button(IDC_PORT_OK), &QPushButton::clicked, this, &CConnectDlg::OnOK);
    connect(Button(IDC_PORT_CANCEL), &QPushButton::clicked, this, &CConnectDlg::OnCancel);
    connect(m_cbPort, &QComboBox::currentIndexChanged, this, &CConnectDlg::ShowSelectedDevice);
    FillPortList();
    m_cbPort->setFocus();
}

void CConnectDlg::FillPortList() {
    m_cbPort->clear();
    QStringList refused;
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        if (PortExists(n) == 1) {
            m_cbPort->addItem(QStringLiteral("COM%1").arg(n));
        } else if (const QString why = AccessText(DescribeComPort(n)); !why.isEmpty()) {
            refused << why;
        }
    }
    // The port used last when it is offered, else the first in the list.
    m_cbPort->setCurrentIndex(
        m_cbPort->count() > 0 ? std::max(0, m_cbPort->findText(RememberedPort())) : -1);
    // With no port to choose, "确定" could only end in "端口错误".
    Button(IDC_PORT_OK)->setEnabled(m_cbPort->count() > 0);
    m_accessLine->setText(refused.join(QLatin1Char('\n')));
    ShowSelectedDevice();
}

void CConnectDlg::PlaceInfoLines() {
    const int lineWidth = width() - 2 * kInfoMargin;
    const int bottom =
        PlaceInfoLine(m_accessLine, PlaceInfoLine(m_deviceLine, kInfoTop, lineWidth), lineWidth);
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
        if (const std::optional<PortHolder> holder = FindPortHolder(port.path))
            return tr("%1 (%2) 正被其他程序占用：%3 (%4)")
                .arg(name, path, ToQString(holder->name))
                .arg(holder->pid);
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
    // Only a list entry names a port; typed text never does.
    const int index = m_cbPort->currentIndex();
    if (index >= 0)
        m_strPort = m_cbPort->itemText(index);
    EndDialog(1);
}

void CConnectDlg::OnCancel() {
    EndDialog(0);
}
