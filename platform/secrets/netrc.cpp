/*
 * Finds a password in a netrc file. ReadNetrcPassword first checks the file's permissions with
 * stat, then gets its tokens from tokensOfFile, which splits the text with tokensOf and keeps the
 * last result under a lock, and then walks the tokens entry by entry. closeEntry judges each entry
 * when the next one starts or the tokens end: it stops at the first machine entry that matches and
 * remembers the first matching default entry as a fallback.
 */
#include "platform/secrets/netrc.h"

#include <QFile>
#include <QMutex>
#include <QStringList>

#include <sys/stat.h>

namespace scribane::platform {

namespace {

// The file's tokens; a "macdef" definition (up to an empty line) is left
// out.
QStringList tokensOf(const QString& text)
{
    QStringList tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        QString token;
        // A quoted token runs to the next quote; a backslash makes the character after it literal,
        // and the closing quote is stepped over.
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n && text.at(i) != QLatin1Char('"')) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                token += text.at(i++);
            }
            ++i;
        } else {
            while (i < n && !text.at(i).isSpace())
                token += text.at(i++);
        }
        // The macdef token, its name and its body are dropped together by jumping past the next
        // blank line, or to the end when there is none.
        if (token == QLatin1String("macdef")) {
            const qsizetype end = text.indexOf(QLatin1String("\n\n"), i);
            i = end < 0 ? n : end + 2;
            continue;
        }
        tokens << token;
    }
    return tokens;
}

// The tokens of the file, read once while it stays the same file with the
// same contents: a job asks for the log-on of every folder and document.
std::optional<QStringList> tokensOfFile(const QString& fileName, const struct stat& info)
{
    struct Read {
        QString fileName;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        QStringList tokens;
    };
    static QMutex lock;
    static std::optional<Read> last;
    const QMutexLocker locked(&lock);
    // Name, device, inode, size and modification time must all match for the kept tokens to be
    // reused; any change to the file has it read again.
    if (last && last->fileName == fileName && last->device == info.st_dev && last->inode == info.st_ino &&
        last->size == info.st_size && last->modified.tv_sec == info.st_mtim.tv_sec &&
        last->modified.tv_nsec == info.st_mtim.tv_nsec)
        return last->tokens;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The caller's stat, the one the permission check used, becomes the key of the kept result.
    last = Read{fileName, info.st_dev, info.st_ino, info.st_size, info.st_mtim, tokensOf(QString::fromUtf8(file.readAll()))};
    return last->tokens;
}

} // namespace

NetrcAnswer ReadNetrcPassword(const QString& fileName, const QString& host, const QString& login)
{
    NetrcAnswer answer;
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return answer;
    // Any group or other permission bit, even execute alone, refuses the file; mode 600 or 400
    // passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        answer.refusal = QStringLiteral("%1 is not used for passwords: users other than its owner may read it "
                                        "(make it readable by you alone: chmod 600 %1)")
                             .arg(fileName);
        return answer;
    }
    const std::optional<QStringList> read = tokensOfFile(fileName, info);
    if (!read)
        return answer;
    const QStringList& tokens = *read;
    std::optional<QString> fallback;
    QString fallbackLogin;
    // One entry at a time: its host (empty for "default"), login, password.
    bool inEntry = false;
    bool isDefault = false;
    QString entryHost;
    QString entryLogin;
    std::optional<QString> entryPassword;
    const auto closeEntry = [&]() -> bool {
        // An entry counts only once it has a password and a non-empty login; when a login is asked
        // for, the entry's must equal it exactly, case included, unlike the host.
        if (!inEntry || !entryPassword || (!login.isEmpty() && entryLogin != login) || entryLogin.isEmpty())
            return false;
        if (!isDefault && entryHost.compare(host, Qt::CaseInsensitive) == 0) {
            answer.password = entryPassword;
            answer.login = entryLogin;
            return true;
        }
        // Only the first default entry that passes is kept; later ones are ignored.
        if (isDefault && !fallback) {
            fallback = entryPassword;
            fallbackLogin = entryLogin;
        }
        return false;
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        // The token after the keyword, or empty at the end; each keyword that takes a value steps
        // i over it.
        const QString value = i + 1 < tokens.size() ? tokens.at(i + 1) : QString();
        if (token == QLatin1String("machine") || token == QLatin1String("default")) {
            if (closeEntry())
                return answer;
            inEntry = true;
            isDefault = token == QLatin1String("default");
            entryHost = isDefault ? QString() : value;
            entryLogin.clear();
            entryPassword.reset();
            // A default entry takes no host, so the next token is left to be read as a keyword.
            if (!isDefault)
                ++i;
        } else if (token == QLatin1String("login")) {
            entryLogin = value;
            ++i;
        } else if (token == QLatin1String("password")) {
            entryPassword = value;
            ++i;
        } else if (token == QLatin1String("account")) {
            // An account's value is skipped; any other unknown token is passed over alone.
            ++i;
        }
    }
    // The last entry is judged here, since no keyword follows it; if it is no matching machine
    // entry, the default fallback is used when there is one.
    if (!closeEntry() && fallback) {
        answer.password = fallback;
        answer.login = fallbackLogin;
    }
    return answer;
}

} // namespace scribane::platform
