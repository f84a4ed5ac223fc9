/*
 * Builds a QMenu from a list of entries, recursing for sub-menus, and runs the picked handler only
 * after the menu object is destroyed.
 */
#include "ui/ContextMenu.h"

#include <QMenu>

#include "ui/Theme.h"

namespace qb::ui {

void fillMenu(QMenu& menu, const std::vector<ContextMenuAction>& entries, std::function<void()>& chosen)
{
    for (const ContextMenuAction& entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        const QColor colour = entry.destructive ? theme::red() : theme::primary();
        const QIcon icon = entry.systemImage.isEmpty() ? QIcon() : theme::symbol(entry.systemImage, colour);
        // An entry with children only opens its sub-menu; its own handler is never connected.
        if (!entry.children.empty()) {
            QMenu* sub = menu.addMenu(icon, escapeMnemonic(entry.title));
            sub->setEnabled(entry.enabled);
            fillMenu(*sub, entry.children, chosen);
            continue;
        }
        QAction* action = menu.addAction(icon, escapeMnemonic(entry.title));
        action->setEnabled(entry.enabled);
        const std::function<void()> handler = entry.handler;
        // The handler is copied, but `chosen` is held by reference and must outlive the menu.
        QObject::connect(action, &QAction::triggered, &menu, [&chosen, handler] { chosen = handler; });
    }
}

void showContextMenu(const std::vector<ContextMenuAction>& entries, const QPoint& globalPos)
{
    if (entries.empty()) {
        return;
    }
    // Outlives the menu's block, since the actions write to it; it stays empty when the menu is
    // dismissed without a choice.
    std::function<void()> chosen;
    {
        // No parent: the widget that asked may be destroyed while the menu is open.
        QMenu menu;
        fillMenu(menu, entries, chosen);
        menu.exec(globalPos);
    }
    if (chosen) {
        chosen();
    }
}

} // namespace qb::ui
