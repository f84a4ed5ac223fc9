#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QMenu;

namespace qb::ui {

// One entry of a right-click menu, built at the click so that its title and state are those of that moment.
// An entry with `separator` is a divider; one with `children` opens a sub-menu.
struct ContextMenuAction {
    QString title;
    QString systemImage; // a symbol name; empty for none
    bool enabled = true;
    std::function<void()> handler;
    bool destructive = false;
    bool separator = false;
    std::vector<ContextMenuAction> children;

    static ContextMenuAction divider()
    {
        ContextMenuAction entry;
        entry.separator = true;
        return entry;
    }
};

// Fills a menu with the entries; a chosen entry's handler is stored to run once the menu has closed.
void fillMenu(QMenu& menu, const std::vector<ContextMenuAction>& entries, std::function<void()>& chosen);

// Shows the entries with the menu's top left corner at the point and, after the menu has closed, runs the
// chosen entry's handler: by then the cell that asked for the menu may be gone. An empty list shows nothing.
void showContextMenu(const std::vector<ContextMenuAction>& entries, const QPoint& globalPos);

} // namespace qb::ui
