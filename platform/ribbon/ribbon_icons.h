#pragma once
// The icons of ribbon commands: the desktop's icon theme first; where the
// theme has no such icon (or there is no theme, as on a server or in tests),
// a tile of our own that carries the label's first letter, so every command
// has a picture and the buttons line up.

#include <QIcon>
#include <QString>

namespace scribane::ribbon {

// The theme's icon `iconName`, else the fallback tile for `label`.
QIcon RibbonIcon(const QString& iconName, const QString& label);
// The tile drawn for `label` (its first letter or digit on a coloured
// square; the colour follows the letter), painted when the icon is first
// drawn or asked for a picture, never when it is only made.
QIcon FallbackRibbonIcon(const QString& label);

} // namespace scribane::ribbon
