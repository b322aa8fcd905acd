#include "ui/message_box.h"

#include "ui/dialog_font.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}

QuestionSink& Questions() {
    static QuestionSink sink;
    return sink;
}

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Success:
        return QMessageBox::Information;
    case MessageKind::Failure:
        return QMessageBox::Warning;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Qt centres the box over the owner's window, kept on the screen. In the dialogs' own
// face, so that a message does not look like another program's.
void PrepareBox(QMessageBox& box, MessageKind kind, const QString& text) {
    box.setIcon(IconOf(kind));
    box.setWindowTitle(QApplication::applicationDisplayName());
    // Texts quote file names and what a file holds, which are no markup to render.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setFont(DialogFont());
}

} // namespace

void ShowMessage(QWidget* owner, MessageKind kind, const QString& text) {
    if (Sink()) {
        Sink()(kind, text);
        return;
    }
    QMessageBox box(owner);
    PrepareBox(box, kind, text);
    // Qt's own button text is English unless Qt's translations are installed; the interface
    // is Chinese, and a translation of ours can take this text over.
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("ShowMessage", "确定"));
    box.exec();
}

bool AskToProceed(QWidget* owner, const QString& text, const QString& proceed) {
    if (Sink()) {
        Sink()(MessageKind::Question, text);
        return !Questions() || Questions()(text);
    }
    QMessageBox box(owner);
    PrepareBox(box, MessageKind::Question, text);
    QPushButton* yes = box.addButton(proceed, QMessageBox::AcceptRole);
    QPushButton* no =
        box.addButton(QCoreApplication::translate("ShowMessage", "取消"), QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void SetMessageSink(MessageSink sink) {
    Sink() = std::move(sink);
}

void SetQuestionSink(QuestionSink sink) {
    Questions() = std::move(sink);
}
