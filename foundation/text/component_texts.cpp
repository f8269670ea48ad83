/*
 * Maps a language-file property name to a getter/setter pair for a Qt object. Native Qt text
 * accessors, chosen by the object's class, come first; otherwise a Qt property of that very name
 * holding text is used. Each public function builds the pair afresh and uses only its getter or
 * its setter, so nothing is cached. A tab's or tool-box item's index is looked up again on every
 * access.
 */
#include "foundation/text/component_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>

#include <functional>

namespace scribane {

namespace {

// Tests as false when get is unset; the lookups below return {} when nothing matches.
struct Accessor {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
    explicit operator bool() const { return static_cast<bool>(get); }
};

template <typename T, typename Get, typename Set>
Accessor bind(T* object, Get get, Set set)
{
    // The lambdas hold the raw object pointer, so the pair must not outlive the object.
    return {[object, get] { return (object->*get)(); }, [object, set](const QString& v) { (object->*set)(v); }};
}

// The tab widget and index of a page of a tab widget (its pages sit in the
// tab widget's internal stack).
QTabWidget* tabWidgetOfPage(QWidget* page)
{
    // A tab page's parent is the tab widget's internal QStackedWidget, whose parent is the
    // QTabWidget itself; any other parentage gives null.
    if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
        return qobject_cast<QTabWidget*>(stack->parentWidget());
    return nullptr;
}

QToolBox* toolBoxOfPage(QWidget* page)
{
    // The nearest QToolBox ancestor decides: the page must be one of its items, otherwise the
    // result is null without looking further up.
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
        if (auto* box = qobject_cast<QToolBox*>(w))
            return box->indexOf(page) >= 0 ? box : nullptr;
    return nullptr;
}

Accessor captionOf(QObject* object)
{
    // Order matters: QMenu, QGroupBox, QAbstractButton and QLabel are all QWidgets, so they are
    // tested before the generic window test below. A QFileDialog returns empty here, so its
    // Caption can come only from a Qt property named "Caption".
    if (auto* action = qobject_cast<QAction*>(object))
        return bind(action, &QAction::text, &QAction::setText);
    if (qobject_cast<QFileDialog*>(object))
        return {};
    if (auto* menu = qobject_cast<QMenu*>(object))
        return bind(menu, &QMenu::title, &QMenu::setTitle);
    if (auto* box = qobject_cast<QGroupBox*>(object))
        return bind(box, &QGroupBox::title, &QGroupBox::setTitle);
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return bind(button, &QAbstractButton::text, &QAbstractButton::setText);
    if (auto* label = qobject_cast<QLabel*>(object))
        return bind(label, &QLabel::text, &QLabel::setText);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        // Top-level windows and dock widgets use their window title.
        if (widget->isWindow() || qobject_cast<QDockWidget*>(widget))
            return bind(widget, &QWidget::windowTitle, &QWidget::setWindowTitle);
        // indexOf is evaluated inside each lambda, so a tab moved after the pair was built is
        // still found.
        if (QTabWidget* tabs = tabWidgetOfPage(widget))
            return {[tabs, widget] { return tabs->tabText(tabs->indexOf(widget)); },
                    [tabs, widget](const QString& v) { tabs->setTabText(tabs->indexOf(widget), v); }};
        if (QToolBox* box = toolBoxOfPage(widget))
            return {[box, widget] { return box->itemText(box->indexOf(widget)); },
                    [box, widget](const QString& v) { box->setItemText(box->indexOf(widget), v); }};
    }
    // A plain child widget that is no tab or tool-box page has no native Caption.
    return {};
}

Accessor nativeAccessor(QObject* object, const QString& property)
{
    // Only these four names have native accessors; any other name, "Filter" included, goes
    // straight to namedProperty.
    if (property == QLatin1String("Caption"))
        return captionOf(object);
    if (property == QLatin1String("Hint")) {
        if (auto* action = qobject_cast<QAction*>(object))
            return bind(action, &QAction::toolTip, &QAction::setToolTip);
        if (auto* widget = qobject_cast<QWidget*>(object))
            return bind(widget, &QWidget::toolTip, &QWidget::setToolTip);
    }
    if (property == QLatin1String("Title")) {
        if (auto* dialog = qobject_cast<QFileDialog*>(object))
            return bind(static_cast<QWidget*>(dialog), &QWidget::windowTitle, &QWidget::setWindowTitle);
    }
    if (property == QLatin1String("Text")) {
        if (auto* edit = qobject_cast<QLineEdit*>(object))
            return bind(edit, &QLineEdit::text, &QLineEdit::setText);
    }
    return {};
}

// A Qt property of the very name, declared or dynamic, holding text.
Accessor namedProperty(QObject* object, const QString& property)
{
    // Property names are looked up as Latin-1 bytes.
    const QByteArray name = property.toLatin1();
    const int index = object->metaObject()->indexOfProperty(name.constData());
    // A declared property counts only when its type is QString. A dynamic property counts whatever
    // its type, and reading converts it with toString, which gives an empty text when it cannot
    // convert.
    const bool declared = index >= 0 && object->metaObject()->property(index).metaType().id() == QMetaType::QString;
    const bool dynamic = object->dynamicPropertyNames().contains(name);
    if (!declared && !dynamic)
        return {};
    return {[object, name] { return object->property(name.constData()).toString(); },
            [object, name](const QString& v) { object->setProperty(name.constData(), v); }};
}

Accessor accessorOf(const QObject* object, const QString& property)
{
    if (!object)
        return {};
    // Cast away const because the setter needs a mutable object; HasTextProperty and
    // ReadTextProperty never call the setter.
    auto* mutableObject = const_cast<QObject*>(object);
    if (Accessor native = nativeAccessor(mutableObject, property))
        return native;
    return namedProperty(mutableObject, property);
}

} // namespace

bool HasTextProperty(const QObject* object, const QString& property)
{
    // Builds the pair only to test it, then discards it.
    return static_cast<bool>(accessorOf(object, property));
}

QString ReadTextProperty(const QObject* object, const QString& property)
{
    const Accessor accessor = accessorOf(object, property);
    return accessor ? accessor.get() : QString();
}

void WriteTextProperty(QObject* object, const QString& property, const QString& value)
{
    if (const Accessor accessor = accessorOf(object, property))
        accessor.set(value);
}

} // namespace scribane
