#pragma once
// The translatable text properties of the program's Qt objects, under the
// names language files use: "Caption" (a window's title, the text of a
// button, label, action or menu, the title of a group box, the text of a tab
// page), "Hint" (the tool tip), "Title" (a file dialog's title), "Text" (a
// line edit's text) and "Filter". An object that has none of these natively
// may offer a Qt property of that very name.

#include <QString>

class QObject;

namespace scribane {

// True when `object` has the text property `property`.
bool HasTextProperty(const QObject* object, const QString& property);
// The text of the property; empty when the object has no such property.
QString ReadTextProperty(const QObject* object, const QString& property);
// Sets the property; nothing happens when the object has no such property.
void WriteTextProperty(QObject* object, const QString& property, const QString& value);

} // namespace scribane
