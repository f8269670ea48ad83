#include "foundation/text/previous_names.h"

#include <QWidget>

namespace scribane {

QString PreviousNameOf(const QObject* form, const QString& name)
{
    if (const auto* names = dynamic_cast<const TPreviousNames*>(form))
        return names->GetPreviousName(name);
    return name;
}

QWidget* FormOf(const QObject* component)
{
    for (const QObject* o = component; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o)->window();
    return nullptr;
}

QString ComponentPreviousName(const QObject* component, const QString& name)
{
    const QWidget* form = FormOf(component);
    return form ? PreviousNameOf(form, name) : name;
}

} // namespace scribane
