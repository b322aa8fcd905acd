#pragma once
// The one way outcomes reach the operator besides the status line.

#include <QString>
#include <functional>

class QWidget;

// A modal box with `text`, an OK button ("确定") and the application's title as caption,
// centred over the owner's window.
void ShowMessage(QWidget* owner, const QString& text);

// Tests record the texts instead of blocking; an empty sink restores the real box.
using MessageSink = std::function<void(const QString& text)>;
void SetMessageSink(MessageSink sink);
