#include "foundation/text/secret_text.h"

namespace scribane {

namespace {

bool isSchemeCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

// Where an address's host part ends: its path, parameters or bookmark, or
// the end of the address in running text.
bool endsAuthority(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('\\') ||
           c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
           c.isSpace() || c.category() == QChar::Other_Control;
}

struct PasswordSpan {
    qsizetype colon = -1; // the ":" before the password
    qsizetype end = -1;   // the "@" after it
};

// The password of the address whose "://" is at `separator`; none (colon
// -1) when the address has no scheme, no user information or no password.
// The host part is read as the SharePoint layer reads it: up to the first
// "/", "?" or "#", the user information before its last "@", the user name
// before the first ":".
PasswordSpan passwordAt(const QString& text, qsizetype separator)
{
    if (separator == 0 || !isSchemeCharacter(text.at(separator - 1)))
        return {};
    const qsizetype start = separator + 3;
    qsizetype end = start;
    while (end < text.size() && !endsAuthority(text.at(end)))
        ++end;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return {};
    const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || colon >= at || colon + 1 == at)
        return {};
    return {colon, at};
}

// The text with each address password replaced by `replacement` (which
// takes the place of the ":" too).
QString replacePasswords(const QString& text, const QString& replacement)
{
    static const QLatin1String separatorText("://");
    qsizetype separator = text.indexOf(separatorText);
    if (separator < 0)
        return text;
    QString result;
    qsizetype copied = 0;
    while (separator >= 0) {
        const PasswordSpan span = passwordAt(text, separator);
        qsizetype next = separator + 3;
        if (span.colon >= 0) {
            result += QStringView(text).mid(copied, span.colon - copied);
            result += replacement;
            copied = span.end;
            next = span.end;
        }
        separator = text.indexOf(separatorText, next);
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

QString SecretMask()
{
    return QStringLiteral("***");
}

bool IsSecretName(const QString& propertyName)
{
    return propertyName.endsWith(QLatin1String("Password"), Qt::CaseInsensitive);
}

QString MaskedText(const QString& text)
{
    return replacePasswords(text, QLatin1Char(':') + SecretMask());
}

QString MaskedValue(const QString& propertyName, const QString& value)
{
    if (IsSecretName(propertyName))
        return value.isEmpty() ? value : SecretMask();
    return MaskedText(value);
}

QString WithoutAddressPasswords(const QString& text)
{
    return replacePasswords(text, QString());
}

} // namespace scribane
