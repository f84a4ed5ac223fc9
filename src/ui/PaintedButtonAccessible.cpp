/*
 * Presents the table's focused painted button to assistive technology as a push button.
 * Constructing a FocusedPaintedButton registers a factory with Qt, which then answers queries for
 * that object with an accessible interface. The interface keeps no copy of name, place or focus
 * but reads them through the object's BlockTableFocus whenever it is asked. A press goes the other
 * way, from doAction to that focus.
 */
#include "ui/PaintedButtonAccessible.h"

#include <QAccessibleObject>

#include "ui/BlockTableFocus.h"
#include "ui/BlockTableView.h"

namespace qb::ui {

namespace {

class PaintedButtonInterface final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit PaintedButtonInterface(FocusedPaintedButton& button)
        : QAccessibleObject(&button)
        , button_(button)
    {
    }

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&table()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Its own name, and the line it acts on: every line's "Record this line" is named alike.
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return focus().name();
        case QAccessible::Description:
            return focus().description();
        default:
            return {};
        }
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        const bool shown = focus().onButton();
        // The keyboard focus belongs to the table widget, so the button counts as focused only
        // while the table has it; in an unfocused table it is still visible.
        state.focused = shown && table().hasFocus();
        state.invisible = !shown;
        return state;
    }
    QRect rect() const override
    {
        const QRect button = focus().rect();
        // Accessibility wants screen coordinates, while the focus gives the place within the
        // viewport. An empty rectangle stays empty instead of being mapped to a point on the
        // screen.
        return button.isEmpty() ? QRect() : QRect(table().viewport()->mapToGlobal(button.topLeft()), button.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the press action through this cast; without it the button would be announced
        // but could not be pressed.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            focus().press();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    BlockTableFocus& focus() const { return button_.focus(); }
    BlockTableView& table() const { return focus().table(); }

    FocusedPaintedButton& button_;
};

QAccessibleInterface* paintedButtonFactory(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<FocusedPaintedButton*>(object)) {
        return new PaintedButtonInterface(*button);
    }
    // Null tells Qt that this factory does not handle the object, so others can be tried.
    return nullptr;
}
} // namespace

FocusedPaintedButton::FocusedPaintedButton(BlockTableFocus& focus)
    : QObject(&focus.table())
    , focus_(focus)
{
    // The static's initialiser runs once, at the first construction, so further objects do not
    // install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(paintedButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace qb::ui
