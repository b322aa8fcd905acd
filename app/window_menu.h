#pragma once
// The items a Windows system menu would offer, in a menu the window shows itself (Linux
// window managers keep their window menu to themselves).

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// "关闭", then `items` (not owned), then a separator and `aboutText` (running onAbout) when
// that text is not empty: the About item stays the last, as in the template's menu.
QMenu* MakeWindowMenu(QWidget* window, const QList<QAction*>& items, const QString& aboutText,
                      std::function<void()> onAbout);
