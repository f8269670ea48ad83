/*
 * Maps language names to language-file paths in a folder, and file names back to culture codes.
 * FindLanguageFile tries candidates in a fixed order, built from the named culture and the local
 * culture. LanguageFileSearch supplies exact culture files, and wildcard scans of the folder cover
 * the rest. LanguageNameToFile first gets the user's folder from the installed hooks and lets the
 * copy hook fill it, then runs that search. The hooks live in one process-wide slot guarded by a
 * mutex and are read as a copy, so a hook may run while another thread replaces them.
 */
#include "foundation/text/language_files.h"

#include "foundation/files/environment.h"
#include "foundation/files/file_mask.h"
#include "foundation/files/paths.h"
#include "foundation/logging/logging.h"
#include "foundation/text/cultures.h"
#include "foundation/text/format.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace scribane {

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool fileExists(const QString& path)
{
    // An empty path is rejected before the file system is touched, and a directory with a matching
    // name does not count.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

class LanguageFileSearch {
public:
    // The folder gets its trailing delimiter here, so every candidate path is formed by plain
    // concatenation.
    LanguageFileSearch(const QString& folder, bool mustExist)
        : FFolder(includeTrailingPathDelimiter(folder)), FMustExist(mustExist) {}

    // The file of culture `x`: its code, then (when it must exist) its
    // language code, then its country code.
    QString tryLanguageFile(const TLanguage& x, QString& foundName) const
    {
        if (x.IsNull())
            return {};
        QString candidate = FFolder + x.Code + QLatin1String(".ini");
        DefaultLogger()->logInfo(QStringLiteral("LanguageNameToFile trying : ") + candidate);
        // Without mustExist the culture's own code file is returned unchecked, giving the caller a
        // path to create: culture de-AT in folder "L/" gives "L/de-AT.ini" whether or not it
        // exists.
        if (FMustExist && !fileExists(candidate)) {
            candidate = FFolder + x.LanguageCode() + QLatin1String(".ini");
            DefaultLogger()->logInfo(QStringLiteral("    trying : ") + candidate);
            if (!fileExists(candidate)) {
                candidate = FFolder + x.CountryCode() + QLatin1String(".ini");
                DefaultLogger()->logInfo(QStringLiteral("    trying : ") + candidate);
                if (!fileExists(candidate))
                    candidate.clear();
            }
        }
        // foundName stays untouched when nothing is found, so the caller's value or an earlier
        // result survives a failed attempt.
        if (!candidate.isEmpty())
            foundName = x.Name;
        return candidate;
    }

    // The first file of the folder, in name order, that matches `mask`.
    QString findFirstMatchingFile(const QString& mask) const
    {
        // Hidden and system files are listed too, and the case-insensitive name sort decides which
        // of several matches is taken.
        const QStringList names =
            QDir(FFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            if (MatchesFileMask(name, mask)) {
                const QString path = FFolder + name;
                DefaultLogger()->logInfo(QStringLiteral("    found partial-name: ") + path);
                return path;
            }
        }
        return {};
    }

    const QString& folder() const { return FFolder; }

private:
    QString FFolder;
    bool FMustExist;
};

// Guards the single hooks slot; every read and replacement of the hooks goes through it.
std::mutex hooksLock;
TLanguageFolderHooks& installedHooks()
{
    static TLanguageFolderHooks hooks;
    return hooks;
}

QString fallbackLanguageFolder()
{
    return environment()->documentsFolder() + QLatin1String("Quorvel/Scribane/Languages/");
}

// Returns a copy so the hooks can be called after the lock is released, without holding it during
// file-system work.
TLanguageFolderHooks currentHooks()
{
    std::lock_guard guard(hooksLock);
    return installedHooks();
}

} // namespace

QString LanguageFileToCode(const QString& fileName, int fallback)
{
    const QString base = extractFileBaseName(fileName);
    // "schinese" must match exactly, but "tchinese" only needs to be the first eight characters,
    // so "tchinese_x" also maps to zh-CHT.
    if (sameText(base, QLatin1String("schinese")))
        return QStringLiteral("zh-CHS");
    if (sameText(base.left(8), QLatin1String("tchinese")))
        return QStringLiteral("zh-CHT");

    const TLanguage byName = FindLanguageByName(base);
    // A name lookup counts only when the culture's language name equals the base name, case aside;
    // otherwise the base name is tried as a code.
    if (!byName.IsNull() && sameText(byName.LanguageName(), base))
        return byName.Code;
    if (!LanguageOfCode(base).IsNull())
        return base;
    // Searches first with a dash appended ("fr" becomes "fr-"), and uses the bare base name only
    // when that finds nothing.
    TLanguage byCode = FindLanguageByPartialCode(base + QLatin1Char('-'));
    if (byCode.IsNull())
        byCode = FindLanguageByPartialCode(base);
    if (!byCode.IsNull())
        return byCode.Code;

    // Reached only when no culture matched the base name in any of the ways above.
    switch (fallback) {
    case 0: return {};
    case 1: return QStringLiteral("en-US");
    case 2: return GetLocalLanguageCode();
    default: throw ENotImplemented(QStringLiteral("Not implemented: ") + QString::number(fallback));
    }
}

QString FindLanguageFile(const QString& languageName, const QString& folder, QString& foundName, bool mustExist,
                         bool raiseIfMissing)
{
    // Even when a file need not exist, an existing one wins. A strict, non-raising pass runs first
    // on a copy of foundName, which is copied back only if that pass found a file.
    if (!mustExist) {
        QString existingName = foundName;
        const QString existing = FindLanguageFile(languageName, folder, existingName, true, false);
        if (fileExists(existing)) {
            foundName = existingName;
            return existing;
        }
    }

    const LanguageFileSearch search(folder, mustExist);
    // b is the culture named by languageName (possibly null) and l the local culture. The steps
    // below try them in a fixed order, each running only while result is still empty.
    const TLanguage b = FindLanguageByName(languageName);
    const TLanguage l = GetLocalLanguage();
    QString result;

    // Finds by each mask in turn; the found name becomes `name` on success.
    auto findByMasks = [&](std::initializer_list<QString> masks, const QString& name) {
        for (const QString& mask : masks) {
            result = search.findFirstMatchingFile(mask);
            if (!result.isEmpty()) {
                foundName = name;
                return;
            }
        }
    };

    if (sameText(languageName, b.Name))
        result = search.tryLanguageFile(b, foundName);
    if (result.isEmpty() && sameText(languageName, l.Name))
        result = search.tryLanguageFile(l, foundName);
    // A name equal to the local culture's language name first tries the local culture's files. It
    // then tries "<language code>-*.ini", "<language code>.ini" and "<country code>.ini", and
    // reports the local culture's name.
    if (result.isEmpty() && sameText(languageName, l.LanguageName())) {
        result = search.tryLanguageFile(l, foundName);
        if (result.isEmpty())
            findByMasks({l.LanguageCode() + QLatin1String("-*.ini"), l.LanguageCode() + QLatin1String(".ini"),
                         l.CountryCode() + QLatin1String(".ini")},
                        l.Name);
    }
    if (result.isEmpty() && sameText(languageName, b.LanguageName())) {
        result = search.tryLanguageFile(b, foundName);
        if (result.isEmpty())
            findByMasks({b.LanguageCode() + QLatin1String("-*.ini"), b.LanguageCode() + QLatin1String(".ini")},
                        b.Name);
    }
    // Files named after the language itself come only after every code-based file.
    if (result.isEmpty() && (sameText(languageName, l.Name) || sameText(languageName, l.LanguageName())))
        findByMasks({l.LanguageName() + QLatin1String(".ini")}, l.Name);
    if (result.isEmpty() && !b.IsNull())
        findByMasks({b.LanguageName() + QLatin1String(".ini")}, b.Name);
    // The language name is finally tried directly as a file name, which keeps a file that no
    // culture describes reachable.
    if (result.isEmpty() && !languageName.isEmpty())
        findByMasks({languageName + QLatin1String(".ini")}, languageName);
    // The last resort is the local culture's file; without mustExist this is its code file,
    // unchecked, unless the local culture is null.
    if (result.isEmpty())
        result = search.tryLanguageFile(l, foundName);

    // With mustExist but without raiseIfMissing, a missing file gives an empty result, never an
    // exception.
    if (mustExist && raiseIfMissing && !fileExists(result)) {
        throw Exception(Format(QStringLiteral("Cannot find language file matching \"%s\" (neither actual %s nor local %s) in \"%s\""),
                               {languageName, b.Code, l.Code, search.folder()}));
    }
    return result;
}

QString LanguageNameToFile(const QString& languageName, QString& foundName, bool mustExist)
{
    const TLanguageFolderHooks hooks = currentHooks();
    // An unset userLanguageFolder hook falls back to the documents folder; either way the trailing
    // delimiter is enforced.
    const QString folder = includeTrailingPathDelimiter(hooks.userLanguageFolder ? hooks.userLanguageFolder()
                                                                                 : fallbackLanguageFolder());
    DefaultLogger()->log(QStringLiteral("LanguageNameToFile: looking in \"%s\" for language \"%s\". Local language is: %s"),
                         {folder, languageName, GetWindowsLanguageName()}, llNone);

    // Tested before copying, because the copy hook may create the folder, and upgrade must reflect
    // whether the folder existed already.
    const bool upgrade = QFileInfo(folder).isDir();
    if (hooks.copyInstalledLanguages)
        hooks.copyInstalledLanguages(folder, upgrade);
    else
        QDir().mkpath(folder);

    // The first pass accepts only existing files and never raises; the second applies the caller's
    // mustExist and raises when a required file is missing.
    const QString existing = FindLanguageFile(languageName, folder, foundName, true, false);
    if (fileExists(existing))
        return existing;
    return FindLanguageFile(languageName, folder, foundName, mustExist, true);
}

TLanguageFolderHooks SetLanguageFolderHooks(TLanguageFolderHooks hooks)
{
    // Replaces the whole slot, so a caller who wants the earlier state back must pass in the
    // returned hooks.
    std::lock_guard guard(hooksLock);
    TLanguageFolderHooks previous = installedHooks();
    installedHooks() = std::move(hooks);
    return previous;
}

} // namespace scribane
