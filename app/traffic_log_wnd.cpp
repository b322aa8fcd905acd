#include "app/traffic_log_wnd.h"

#include "app/remembered.h"

#include "app/traffic_history.h"
#include "app/window_placement.h"
#include "protocol/traffic_line.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize kStartSize{760, 420};
constexpr int kGap = 8; // pixels between the main window and the log

// The system's fixed-pitch face where it is one; some machines' default monospace face is
// not fixed pitch to Qt (Noto Sans Mono), and the columns of the log would not line up.
QFont FixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(font).fixedPitch())
        return font;
    // DejaVu Sans Mono is tried first, then the installed families in turn.
    QStringList families{QStringLiteral("DejaVu Sans Mono")};
    families += QFontDatabase::families();
    for (const QString& family : families) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        font.setFamilies({family});
        // Asked again of the font as resolved, since the family's own flag may not hold for the
        // face Qt picks.
        if (QFontInfo(font).fixedPitch())
            return font;
    }
    return font;
}

} // namespace

CTrafficLogWnd::CTrafficLogWnd(TrafficHistory& history, QWidget* owner)
    : QWidget(owner, Qt::Window), m_editLog(new QPlainTextEdit(this)),
      m_btnCopy(new QPushButton(tr("复制"), this)), m_btnSave(new QPushButton(tr("保存…"), this)),
      m_btnClear(new QPushButton(tr("清除"), this)), m_history(history) {
    setWindowTitle(tr("通信记录"));
    if (owner != nullptr)
        setWindowIcon(owner->windowIcon());
    resize(kStartSize);

    m_editLog->setReadOnly(true);
    m_editLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editLog->setMaximumBlockCount(kMaxRecords);
    m_editLog->setFont(FixedPitchFont());
    m_editLog->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view follows the end while the end is in view. QPlainTextEdit alone loses it when
    // a long line brings up the horizontal bar, which makes the view shorter.
    QScrollBar* bar = m_editLog->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_followEnd = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_followEnd)
            bar->setValue(maximum);
    });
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
    // Closed, the window does nothing for a record: the history keeps it.
    m_history.SetListener([this] {
        if (isVisible())
            m_showPending.start();
    });
}

CTrafficLogWnd::~CTrafficLogWnd() {
    // The listener captures this window and would be called on a destroyed object if the history
    // outlived it.
    m_history.SetListener({});
}

void CTrafficLogWnd::ShowPendingLines() {
    m_showPending.stop();
    const std::deque<TrafficRecord>& records = m_history.Records();
    const auto pending = static_cast<std::size_t>(
        std::min<std::uint64_t>(m_history.Total() - m_shown, records.size()));
    m_shown = m_history.Total();
    if (pending == 0)
        return;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(pending));
    for (auto record = records.end() - static_cast<std::ptrdiff_t>(pending);
         record != records.end(); ++record)
        lines << QString::fromStdString(FormatTrafficLine(*record));
    // One block of lines; QPlainTextEdit keeps following the end only when it was in view.
    m_editLog->appendPlainText(lines.join(QLatin1Char('\n')));
}

void CTrafficLogWnd::OnCopy() {
    // Records still waiting for the timer belong in the copy too.
    ShowPendingLines();
    const QTextCursor cursor = m_editLog->textCursor();
    // The fragment's plain text has ordinary line breaks; the cursor's selectedText would separate
    // the lines with U+2029.
    QGuiApplication::clipboard()->setText(cursor.hasSelection() ? cursor.selection().toPlainText()
                                                                : m_editLog->toPlainText());
}

void CTrafficLogWnd::OnSave() {
    // In the folder saved in last, else in Documents.
    QFileDialog* dialog = NewFileDialog(this, tr("保存通信记录"), RememberedSaveFolder(),
                                        QFileDialog::AnyFile, tr("文本文件 (*.txt);;所有文件 (*)"));
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->selectFile(
        QDateTime::currentDateTime().toString(QStringLiteral("'orvantis-'yyyyMMdd-HHmmss'.txt'")));
    connect(dialog, &QFileDialog::fileSelected, this, &CTrafficLogWnd::SaveTo);
    dialog->open();
}

void CTrafficLogWnd::OnClear() {
    m_history.Clear();
    // Clearing leaves the total as it is, so the shown count moves up to it: the next record makes
    // a difference of 1.
    m_shown = m_history.Total();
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
        ShowMessage(this, MessageKind::Failure,
                    tr("无法保存通信记录：写入 %1 失败").arg(shownPath));
        return false;
    }
    RememberSaveFolder(QFileInfo(path).absolutePath());
    return true;
}

void CTrafficLogWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up on the records that came while the window was hidden, for which the listener
    // started no timer.
    ShowPendingLines();
}

void CTrafficLogWnd::ShowLog() {
    // Later calls leave the window where the operator has moved it.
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
    // exec returns once the menu has closed, so a menu on the stack lives long enough. The
    // position is in the viewport's coordinates, not the editor's.
    menu.exec(m_editLog->viewport()->mapToGlobal(position));
}

void CTrafficLogWnd::PlaceBesideOwner() {
    const QWidget* owner = parentWidget();
    if (owner == nullptr || owner->screen() == nullptr)
        return;
    // The window manager's frame is not known before the first show: the owner's tells.
    const QRect ownerFrame = owner->frameGeometry();
    const QSize margins = ownerFrame.size() - owner->size();
    const QRect frame =
        PlaceBeside(ownerFrame, size() + margins, owner->screen()->availableGeometry(), kGap);
    resize(frame.size() - margins);
    move(frame.topLeft());
}
