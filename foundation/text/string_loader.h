#pragma once
// The process-wide string loader: every text the user sees is translated
// through one TStringLoader over one language file. Program code asks for
// numbered strings with an English default (TranslateString,
// TranslateFormat); windows have their component texts translated by
// objectName() (LoadForm) and their lists by position (LoadCombo,
// LoadCheckListBox). A language file that lacks an entry leaves the English
// default in place.
//
// Language file layout: section "global" holds numbered strings ("4440=");
// a form's section (its class name, or the previous name registered for it)
// holds "<component>.<Caption|Hint|Title|Filter|Text>", "<list>.items" and,
// keyed by their English text, the texts of tool-bar bands (a QToolBar's
// actions); every value is escaped (string_escape.h). A radio group
// (TRadioGroup) has its items translated as one list, "<group>.items", in
// its form's class section.
//
// TranslateString and TranslateFormat may be called from any thread: the
// store is complete when the loader is made and lookups never change it.

#include "foundation/text/format.h"
#include "foundation/text/mem_ini_file.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QComboBox;
class QToolBar;
class QListWidget;
class QObject;
class QWidget;

namespace scribane {

class TRadioGroup;

class TStringLoader {
public:
    // Opens `fileName` in the encoding DetectCharacterEncoding finds. No file
    // name gives a loader that translates nothing; a file that does not exist
    // gives an empty store. An error while opening is logged and leaves the
    // loader non-translating.
    explicit TStringLoader(const QString& fileName);
    ~TStringLoader();
    TStringLoader(const TStringLoader&) = delete;
    TStringLoader& operator=(const TStringLoader&) = delete;

    // False when every lookup gives its default (no file, or after a failed
    // open or write-back).
    bool translates() const { return !myIsLibrary.load(); }
    const TQVMemIniFile& store() const { return *FMemIniFile; }
    const QFont& defaultFont() const { return FDefaultFont; }

    // The translation of numbered string `index`, or `internalValue`. Raises
    // EUnescapeError for a malformed escape in the entry.
    QString loadResourceStr(int index, const QString& internalValue) const;

    // Gives `form` the default font and translates it and every object below
    // it from the form's section.
    void LoadForm(QWidget* form);
    // The same walk with the given section and without the font.
    void LoadFormStrings(QWidget* form, const QString& section);
    // Translates a list's items; a translation with fewer items than the
    // program's list is completed from the program's items and written back.
    void LoadCombo(QComboBox* cb);
    void LoadCheckListBox(QListWidget* cb);
    // LoadCombo for every combo box in `form`.
    void loadCombos(QWidget* form);

    // Stores `value`, escaped, under section and key and saves the file. A
    // failure is logged and stops the loader translating.
    void writeBackValue(const QString& section, const QString& name, const QString& value);

    // Excludes one property of one object from translation; "*" excludes all
    // of its properties.
    void MakeUntranslatable(const QObject* instance, const QString& property);

    // The font every translated form takes: the toolkit's default font.
    static QFont GetDefaultFont();

private:
    bool isUntranslatable(const QObject* component, const QString& property) const;
    QString TranslatedValue(const QObject* component, const QString& property, const QString& current) const;
    void TranslateComponent(QObject* component);
    void TranslateProperty(QObject* component, const QString& property);
    void TranslateBands(QToolBar* bar);
    void TranslateRadioGroupItems(TRadioGroup* group);
    // The translated items of a list owned by a form; completed and written
    // back when shorter than `items`.
    QStringList translatedList(const QObject* list, const QStringList& items);

    std::unique_ptr<TQVMemIniFile> FMemIniFile;
    QString FSection;
    QHash<const QObject*, QSet<QString>> FUntranslatables;
    std::unique_ptr<QObject> FUntranslatableWatch;
    QFont FDefaultFont;
    std::atomic<bool> myIsLibrary{false};
};

// The translated numbered string (GetStringLoader()->loadResourceStr).
QString TranslateString(int index, const QString& defaultText);
// The translated format applied to `args`. A translation that cannot be read
// or does not fit the arguments falls back to `format`; when that fails too,
// the result is "FormatErr(<index>):" followed by `format`. Never raises.
// Index -1 stands for a format that is never translated.
QString TranslateFormat(int index, const QString& format, const FormatArgs& args);

// The global loader; a non-translating one is made when none is installed.
TStringLoader* GetStringLoader();
// Frees the installed loader and installs `loader`.
void SetStringLoader(std::unique_ptr<TStringLoader> loader);

// A list's items joined, each followed by CR LF; and the reverse (line
// breaks CR LF, CR or LF; a final break opens no empty item).
QString JoinListItems(const QStringList& items);
QStringList SplitListItems(const QString& text);

} // namespace scribane
