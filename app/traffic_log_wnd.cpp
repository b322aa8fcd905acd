#include "app/traffic_log_wnd.h"

#include "protocol/traffic_line.h"
#include "ui/message_box.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

constexpr QSize kStartSize{760, 420};
constexpr int kGap = 8; // pixels between the main window and the log

} // namespace

CTrafficLogWnd::CTrafficLogWnd(QWidget* owner)
    : QWidget(owner, Qt::Window), m_editLog(new QPlainTextEdit(this)),
      m_btnCopy(new QPushButton(tr("复制"), this)), m_btnSave(new QPushButton(tr("保存…"), this)),
      m_btnClear(new QPushButton(tr("清除"), this)),
      m_showAction(new QAction(tr("通信记录(&L)"), this)) {
    setWindowTitle(tr("通信记录"));
    if (owner != nullptr)
        setWindowIcon(owner->windowIcon());
    resize(kStartSize);

    m_editLog->setReadOnly(true);
    m_editLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editLog->setMaximumBlockCount(kMaxRecords);
    m_editLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editLog, &QWidget::customContextMenuRequested, this,
            &CTrafficLogWnd::ShowContextMenu);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_btnCopy, m_btnSave, m_btnClear}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editLog);
    layout->addLayout(buttons);

    connect(m_btnCopy, &QPushButton::clicked, this, &CTrafficLogWnd::OnCopy);
    connect(m_btnSave, &QPushButton::clicked, this, &CTrafficLogWnd::OnSave);
    connect(m_btnClear, &QPushButton::clicked, this, &CTrafficLogWnd::OnClear);

    m_showPending.setSingleShot(true);
    m_showPending.setInterval(0);
    connect(&m_showPending, &QTimer::timeout, this, &CTrafficLogWnd::ShowPendingLines);

    m_showAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(m_showAction, &QAction::triggered, this, &CTrafficLogWnd::OnShowLog);
}

CTrafficLogWnd::~CTrafficLogWnd() {
    UnsubscribeTraffic(this);
}

void CTrafficLogWnd::Record(const TrafficRecord& record) {
    m_pending << QString::fromStdString(FormatTrafficLine(record));
    // The view never needs more than its bound.
    if (m_pending.size() > kMaxRecords)
        m_pending.removeFirst();
    m_showPending.start();
}

void CTrafficLogWnd::ShowPendingLines() {
    m_showPending.stop();
    if (m_pending.isEmpty())
        return;
    // One block of lines; QPlainTextEdit keeps following the end only when it was in view.
    m_editLog->appendPlainText(m_pending.join(QLatin1Char('\n')));
    m_pending.clear();
}

void CTrafficLogWnd::OnCopy() {
    ShowPendingLines();
    const QTextCursor cursor = m_editLog->textCursor();
    QGuiApplication::clipboard()->setText(cursor.hasSelection() ? cursor.selection().toPlainText()
                                                                : m_editLog->toPlainText());
}

void CTrafficLogWnd::OnSave() {
    auto* dialog =
        new QFileDialog(this, tr("保存通信记录"), QString(), tr("文本文件 (*.txt);;所有文件 (*)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->selectFile(
        QDateTime::currentDateTime().toString(QStringLiteral("'orvantis-'yyyyMMdd-HHmmss'.txt'")));
    connect(dialog, &QFileDialog::fileSelected, this, &CTrafficLogWnd::SaveTo);
    dialog->open();
}

void CTrafficLogWnd::OnClear() {
    m_pending.clear();
    m_editLog->clear();
}

bool CTrafficLogWnd::SaveTo(const QString& path) {
    ShowPendingLines();
    QString text = m_editLog->toPlainText();
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    // The file is named, not Qt's reason, which is English whatever the interface speaks.
    const QString shownPath = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowMessage(this, MessageKind::Failure, tr("无法保存通信记录：无法创建 %1").arg(shownPath));
        return false;
    }
    if (file.write(text.toUtf8()) < 0 || !file.commit()) {
        ShowMessage(this, MessageKind::Failure, tr("无法保存通信记录：写入 %1 失败").arg(shownPath));
        return false;
    }
    return true;
}

void CTrafficLogWnd::showEvent(QShowEvent* event) {
    // A window restored from the task bar was shown all along.
    if (!event->spontaneous())
        SubscribeTraffic(this);
    QWidget::showEvent(event);
}

void CTrafficLogWnd::hideEvent(QHideEvent* event) {
    // Minimised it still records; closed, nobody reads it and the link is not observed.
    if (!event->spontaneous())
        UnsubscribeTraffic(this);
    QWidget::hideEvent(event);
}

void CTrafficLogWnd::OnShowLog() {
    if (!m_placed) {
        PlaceBesideOwner();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void CTrafficLogWnd::ShowContextMenu(const QPoint& position) {
    QMenu menu(this);
    menu.addAction(m_btnCopy->text(), this, &CTrafficLogWnd::OnCopy);
    menu.addAction(m_btnSave->text(), this, &CTrafficLogWnd::OnSave);
    menu.addAction(m_btnClear->text(), this, &CTrafficLogWnd::OnClear);
    menu.exec(m_editLog->viewport()->mapToGlobal(position));
}

void CTrafficLogWnd::PlaceBesideOwner() {
    const QWidget* owner = parentWidget();
    if (owner == nullptr || owner->screen() == nullptr)
        return;
    const QRect screen = owner->screen()->availableGeometry();
    const QRect frame = owner->frameGeometry();
    // To the right of the main window where the screen has room, else below it.
    const QRect right(frame.topRight() + QPoint(kGap, 0), size());
    const QRect below(frame.bottomLeft() + QPoint(0, kGap), size());
    if (screen.contains(right))
        move(right.topLeft());
    else if (screen.contains(below))
        move(below.topLeft());
}
