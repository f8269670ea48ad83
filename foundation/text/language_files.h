#pragma once
// Which language file belongs to a language name, and which culture a
// language file's name stands for. A language name is a language file's base
// name as the language dialog shows it ("German") or a culture's English name
// ("German - Germany").

#include <QString>

#include <functional>

namespace scribane {

// The culture code a language file's name stands for ("de-DE.ini" de-DE,
// "German.ini" de-AT, "fr.ini" fr-BE, "schinese.ini" zh-CHS). When none:
// `fallback` 0 gives "", 1 "en-US", 2 the local culture's code; any other
// value raises "Not implemented: ".
QString LanguageFileToCode(const QString& fileName, int fallback);

// The path of the language file for `languageName` in `folder`; sets
// `foundName` to the language name the file stands for. With `mustExist` the
// result is an existing file or empty (and with `raiseIfMissing` a missing
// file raises); without it the result is never empty.
QString FindLanguageFile(const QString& languageName, const QString& folder, QString& foundName, bool mustExist,
                         bool raiseIfMissing);

// The language file for `languageName` in the user's Languages folder, after
// bringing the installed language files there.
QString LanguageNameToFile(const QString& languageName, QString& foundName, bool mustExist);

// Where the user's language files live and how the installed ones get there;
// the application context installs its own answers at start-up.
struct TLanguageFolderHooks {
    // The user's Languages folder, ending with "/". Fallback: the documents
    // folder + "Quorvel/Scribane/Languages/".
    std::function<QString()> userLanguageFolder;
    // Copies the installed language files into `folder` (creating it):
    // `upgrade` true replaces older user copies by newer installed ones (the
    // folder existed already), false copies only missing files (first run).
    // Fallback: creates the folder and copies nothing.
    std::function<void(const QString& folder, bool upgrade)> copyInstalledLanguages;
};
// Installs `hooks` (empty members keep the fallbacks); returns the previous ones.
TLanguageFolderHooks SetLanguageFolderHooks(TLanguageFolderHooks hooks);

} // namespace scribane
