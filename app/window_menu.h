#pragma once
// The items a Windows system menu would offer, in a menu the window shows itself (Linux
// window managers keep their window menu to themselves).

#include <QString>
#include <functional>

class QMenu;
class QWidget;

// "关闭", then a separator and `aboutText` (running onAbout) when that text is not empty.
QMenu* MakeWindowMenu(QWidget* window, const QString& aboutText, std::function<void()> onAbout);
