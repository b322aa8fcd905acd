/*
 * Assembles a menu around actions the caller keeps, tying the outer entries to the window.
 */
#include "app/window_menu.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

QMenu* MakeWindowMenu(QWidget* window, const QList<QAction*>& items, const QString& aboutText,
                      std::function<void()> onAbout) {
    // The window is the parent, so the menu is deleted along with it.
    auto* menu = new QMenu(window);
    menu->addAction(QCoreApplication::translate("WindowMenu", "关闭"), window, &QWidget::close);
    menu->addActions(items);
    if (!aboutText.isEmpty()) {
        menu->addSeparator();
        menu->addAction(aboutText, window, std::move(onAbout));
    }
    return menu;
}
