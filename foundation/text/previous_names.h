#pragma once
// Earlier component and class names under which older language files still
// find their texts. The base form keeps them and answers through
// TPreviousNames; the string loader asks through the functions below.

#include <QString>

class QObject;
class QWidget;

namespace scribane {

class TPreviousNames {
public:
    virtual ~TPreviousNames() = default;
    // The previous name registered for `currentName`; the name itself when none.
    virtual QString GetPreviousName(const QString& currentName) const = 0;
};

// The previous name of `name` in `form` when the form keeps previous names,
// else `name`.
QString PreviousNameOf(const QObject* form, const QString& name);
// The form of a component: for a widget, the window that contains it; for
// anything else, the window of the first widget among its parents.
QWidget* FormOf(const QObject* component);
// PreviousNameOf the component's form; `name` when it has no form.
QString ComponentPreviousName(const QObject* component, const QString& name);

} // namespace scribane
