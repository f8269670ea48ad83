/*
 * Opens addresses through a replaceable opener kept in a function-local static. With none
 * installed, a path beginning with "/" becomes a file URL, anything else is parsed as a URL, and
 * QDesktopServices opens it. ShellOpen works on a copy of the opener; SetShellOpener swaps in a
 * new one and hands back the old.
 */
#include "foundation/shell_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace scribane {

namespace {
ShellOpener& installedOpener()
{
    static ShellOpener opener;
    return opener;
}
} // namespace

bool ShellOpen(const QString& address)
{
    const ShellOpener opener = installedOpener();
    if (opener)
        return opener(address);
    const QUrl url = address.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(address) : QUrl(address);
    return QDesktopServices::openUrl(url);
}

ShellOpener SetShellOpener(ShellOpener opener)
{
    ShellOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

} // namespace scribane
