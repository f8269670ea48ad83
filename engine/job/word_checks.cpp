/*
 * Helpers the job thread calls around its document loop. They map a version number to a caption,
 * give a one-time hint for web and text files, and rewrite a document through a new file to change
 * its read-only recommendation. Rows and captions go through IJobThreadHost; failures are logged
 * and reported rather than thrown.
 */
#include "engine/job/word_checks.h"

#include "engine/job/job_thread_host.h"
#include "foundation/context/registration.h"
#include "foundation/files/paths.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "platform/rtl/exception.h"
#include "platform/system/last_error.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace scribane {

namespace {

struct VersionRow {
    double atLeast;
    int textId; // -1: not translated
    const char* text;
};

// Ordered from the highest threshold down; the first row whose threshold the version reaches wins,
// so 12.0 and 12.9 both take the row for 12.
const VersionRow kVersionRows[] = {
    {15, -1, "Word 2016 or later detected (version=%g)"},
    {14, 10103, "Word 2013 or later detected (version=%g)"},
    {13, 10102, "Word 2010 or later detected (version=%g)"},
    {12, 10101, "Word 2007 or later detected (version=%g)"},
    {11, 10100, "Word XP or later detected (version=%g)"},
    {10, 10110, "Word 2002 detected (version=%g)"},
    {9, 10120, "Word 2000 detected (version=%g) - documents will always be shown as modified due to a MS Word bug."},
    {8, 10130, "Word 98 detected (version=%g)"},
    {7, 10140, "Word 97 or earlier detected (version=%g)"},
};

bool exists(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A dangling symbolic link counts as existing, so its name is never reused.
    return info.exists() || info.isSymLink();
}

// "<name>.new", else "<name>.new2" to "<name>.new99"; empty when all exist.
QString freeNewName(const QString& fileName)
{
    const QString first = fileName + QStringLiteral(".new");
    if (!exists(first))
        return first;
    // For "a.doc": "a.doc.new", then "a.doc.new2" up to "a.doc.new99".
    for (int n = 2; n <= 99; ++n) {
        const QString candidate = first + QString::number(n);
        if (!exists(candidate))
            return candidate;
    }
    return QString();
}

// Gives `newFile` the owner, group and mode bits of `original` (as far as
// the system allows), so that replacing the document keeps them.
void takeOwnerAndMode(const QString& original, const QString& newFile)
{
    struct stat status {};
    const QByteArray from = QFile::encodeName(original);
    const QByteArray to = QFile::encodeName(newFile);
    // Without the original's status nothing is copied, and the new file keeps the mode it was
    // created with.
    if (::stat(from.constData(), &status) != 0)
        return;
    // chown usually fails for an unprivileged process unless the owner is unchanged, so the
    // failure is logged only at debug level.
    if (::chown(to.constData(), status.st_uid, status.st_gid) != 0)
        DefaultLogger()->logDebug(QStringLiteral("ChangeReadOnlyRecommended: cannot give the owner of ") + original + QStringLiteral(" to ") + newFile);
    ::chmod(to.constData(), status.st_mode & 07777);
}

void closeWithoutSaving(const ole::OleObject& document)
{
    try {
        document.call(QStringLiteral("Close"), {ole::OleVariant(std::int32_t(0))});
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("ChangeReadOnlyRecommended.Close "), &e);
    }
}

} // namespace

QString wordVersionCaption(double version)
{
    // Versions below 7 match no row and get the upgrade caption; for example 6.5 gives the
    // fallback text.
    for (const VersionRow& row : kVersionRows)
        if (version >= row.atLeast)
            return TranslateFormat(row.textId, QString::fromUtf8(row.text), {version});
    return Format(QStringLiteral("Please upgrade Scribane - unknown version of MS Word detected (version=%g)"), {version});
}

double checkWordVersion(IJobThreadHost& host, const ole::OleObject& application)
{
    double version = 7;
    try {
        bool ok = false;
        // The C locale parses "16.0" with a dot whatever the user's locale; trimmed drops
        // surrounding blanks.
        const double read = QLocale::c().toDouble(application.get(QStringLiteral("Version")).toString().trimmed(), &ok);
        if (ok)
            version = read;
    } catch (...) {
        // Any failure counts as Word 97.
    }
    host.showOfficeVersion(wordVersionCaption(version));
    // This also catches the default 7 used when the version could not be read, so an unreadable
    // version gets the Word 97 error row too.
    if (version >= 7 && version < 8)
        host.addErrorRow(TranslateFormat(10150,
                                         QStringLiteral("Word 97 (version=%g) has too many bugs to work successfully with Scribane.\r\n"
                                                        "Please upgrade Word 97 to Word 98 or later, or use Scribane with Word 98 or later"),
                                         {version}));
    return version;
}

QString THtmlHint::suggestionAddress()
{
    return QStringLiteral("https://www.quorvel.com/runelast.html?from=scribane_html_suggest");
}

void THtmlHint::checkHtmlExtension(IJobThreadHost& host, const QString& fileName)
{
    // FGiven is set only when a hint is shown, so documents of other types do not use up the
    // once-per-job hint.
    if (FGiven)
        return;
    // Uppercased so that ".htm" and ".Html" match too.
    const QString ext = extractFileExt(fileName).toUpper();
    if (ext != QLatin1String(".HTML") && ext != QLatin1String(".HTM") && ext != QLatin1String(".TXT"))
        return;
    const QString text =
        TranslateFormat(7010, QStringLiteral("Suggestion - to process %s files use Runelast Pro - it is 1000x faster than %s"),
                        {ext, GetProgramName()});
    host.addErrorRowFor(0, suggestionAddress(), text, QString());
    FGiven = true;
}

bool changeReadOnlyRecommended(IJobThreadHost& host, const ole::OleObject& document, const QString& documentName,
                               bool value)
{
    // A link is left in place: the file it names is replaced.
    const QFileInfo info(documentName);
    // canonicalFilePath is empty for a dangling link; the link's own name is then used.
    const QString fileName = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : documentName;
    const QString newName = freeNewName(fileName);
    if (newName.isEmpty()) {
        const QString text = Format(QStringLiteral("Cannot change \"Read Only Recommend\" of %s: %s.new to %s.new99 exist already"),
                                    {fileName, fileName, fileName});
        DefaultLogger()->logError(QStringLiteral("ChangeReadOnlyRecommended ") + text);
        host.addErrorRow(text);
        // The document is closed even on this early failure, as on every other path.
        closeWithoutSaving(document);
        return false;
    }
    bool saved = false;
    try {
        document.put(QStringLiteral("ReadOnlyRecommended"), value);
        document.call(QStringLiteral("SaveAs"),
                      {newName, ole::OleVariant(std::int32_t(0)), false, QString(), false, QString(), value, false, false,
                       false, false});
        saved = true;
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("ChangeReadOnlyRecommended.SaveAs "), &e);
        host.addErrorRow(QStringLiteral("[ChangeReadOnlyRecommended] Error saving file-") + e.message() + QLatin1Char('-') + newName);
    }
    closeWithoutSaving(document);
    // Only a new file that Word finished writing takes the document's place.
    if (!saved || !QFileInfo::exists(newName))
        return false;
    takeOwnerAndMode(fileName, newName);
    // The new file lies in the same folder as the target, so rename replaces the target in one
    // step instead of leaving it missing.
    if (std::rename(QFile::encodeName(newName).constData(), QFile::encodeName(fileName).constData()) != 0) {
        // Captured right away, before formatting and logging can change errno.
        platform::setLastErrorFromErrno();
        const QString text = Format(QStringLiteral("Cannot rename \"Read Only Recommend\" document %s to %s"), {newName, fileName});
        DefaultLogger()->logError(QStringLiteral("ChangeReadOnlyRecommended.RenameFile ") + text);
        host.addErrorRow(text);
        return false;
    }
    return true;
}

} // namespace scribane
