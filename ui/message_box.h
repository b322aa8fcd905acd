#pragma once
// The one way outcomes reach the operator besides the status line.

#include <QString>
#include <functional>

class QWidget;

// What a box reports, shown by its icon: information for a success, a warning for a
// failure or a refusal, a question for a step that needs the operator's yes.
enum class MessageKind { Success, Failure, Question };

// A modal box with `text`, the icon of its kind, an OK button ("确定") and the
// application's title as caption, centred over the owner's window.
void ShowMessage(QWidget* owner, MessageKind kind, const QString& text);

// A modal question with two buttons, `proceed` and "取消", the latter the default (Enter
// and Esc both keep what is); true when the operator chose `proceed`.
bool AskToProceed(QWidget* owner, const QString& text, const QString& proceed);

// Tests record the texts instead of blocking; an empty sink restores the real box. A
// question goes to the sink as MessageKind::Question, and its answer is the question
// sink's (yes while none is set).
using MessageSink = std::function<void(MessageKind kind, const QString& text)>;
void SetMessageSink(MessageSink sink);
using QuestionSink = std::function<bool(const QString& text)>;
void SetQuestionSink(QuestionSink sink);
