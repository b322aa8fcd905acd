#pragma once
// The one way outcomes reach the operator besides the status line.

#include <QString>
#include <functional>

class QWidget;

// What a box reports, shown by its icon: information for a success, a warning for a
// failure or a refusal.
enum class MessageKind { Success, Failure };

// A modal box with `text`, the icon of its kind, an OK button ("确定") and the
// application's title as caption, centred over the owner's window.
void ShowMessage(QWidget* owner, MessageKind kind, const QString& text);

// Tests record the texts instead of blocking; an empty sink restores the real box.
using MessageSink = std::function<void(MessageKind kind, const QString& text)>;
void SetMessageSink(MessageSink sink);
