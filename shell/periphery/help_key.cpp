/*
 * Routes F1 to context help through one application-wide event filter. The filter claims F1
 * without modifiers at the shortcut-override stage so no menu shortcut fires. On the key press it
 * asks ShowHelpFor about the focus widget. HelpContextFor then walks up the parents to the first
 * positive "HelpContext".
 */
#include "shell/periphery/help_key.h"

#include "foundation/context/registration.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

namespace scribane {

namespace {

bool isHelpKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad modifier is masked out, so Shift+F1 and Ctrl+F1 are not the help key.
    return key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

int ownContext(const QWidget* widget)
{
    // A page control first offers its current page's context, so one tab widget can serve a topic
    // per page.
    if (const auto* pages = qobject_cast<const QTabWidget*>(widget))
        if (const QWidget* page = pages->currentWidget())
            if (const int context = page->property("HelpContext").toInt(); context > 0)
                return context;
    return widget->property("HelpContext").toInt();
}

// F1 is taken before any shortcut sees it (the Help menu's "Contents"
// carries it too), so the focus decides the page.
class THelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isHelpKey(event) || !watched->isWidgetType())
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepted: no shortcut takes the key, which comes as a key press.
            event->accept();
            return true;
        }
        QWidget* focus = QApplication::focusWidget();
        ShowHelpFor(focus ? focus : static_cast<QWidget*>(watched));
        return true;
    }
};

QPointer<THelpKeyFilter>& installedFilter()
{
    // QPointer sets this to null when the filter is destroyed with the application, which lets a
    // later InstallHelpKey install it again.
    static QPointer<THelpKeyFilter> filter;
    return filter;
}

} // namespace

int HelpContextFor(const QWidget* widget)
{
    // The first positive value wins: a field on a page with context 40, inside a window with 10,
    // gives 40.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const int context = ownContext(w); context > 0)
            return context;
    return 0;
}

void ShowHelpFor(const QWidget* widget)
{
    TRegistration* context = GetRegistrationOrNil();
    if (!context)
        return;
    const int topic = HelpContextFor(widget);
    if (topic > 0)
        context->ShowHelpContext(topic);
    else
        context->ShowHelpContents(widget ? widget->window() : nullptr);
}

void InstallHelpKey()
{
    if (installedFilter() || !qApp)
        return;
    installedFilter() = new THelpKeyFilter(qApp);
    qApp->installEventFilter(installedFilter());
}

} // namespace scribane
