#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}
} // namespace

void ShowMessage(QWidget* owner, MessageKind kind, const QString& text) {
    if (Sink()) {
        Sink()(kind, text);
        return;
    }
    // Qt centres the box over the owner's window, kept on the screen.
    QMessageBox box(kind == MessageKind::Success ? QMessageBox::Information : QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner);
    // Qt's own button text is English unless Qt's translations are installed; the interface
    // is Chinese, and a translation of ours can take this text over.
    box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("ShowMessage", "确定"));
    box.exec();
}

void SetMessageSink(MessageSink sink) {
    Sink() = std::move(sink);
}
