/*
 * Tests TStringLoader. It reads a language file of sections and key=value entries and applies them
 * in two ways: numbered strings in [global] through TranslateString and TranslateFormat, and
 * widget and action texts found by object name in the section named after the form class. Previous
 * names of the form and its widgets are also looked up. A combo box or check list entry shorter
 * than the English list is completed from the English items and written back to the file; a longer
 * one replaces the list without writing. The tests also cover a file in a detected code page, a
 * stale cached code page, and a failed write-back, which stops all translation and logs a warning.
 */
#include "foundation/logging/logging.h"
#include "foundation/text/previous_names.h"
#include "foundation/text/string_escape.h"
#include "foundation/text/string_loader.h"
#include "foundation/text/text_encoding.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace scribane;

namespace {

// Empty form whose class name is the section [TTestForm].
class TTestForm : public QWidget {
    Q_OBJECT
};

// A form that keeps previous names, as the base form does.
class TRenamedForm : public QWidget, public TPreviousNames {
    Q_OBJECT
public:
    // Maps the form class and one button to older names so the loader can find entries stored
    // under them. Any other name maps to itself.
    QString GetPreviousName(const QString& currentName) const override
    {
        if (currentName == QLatin1String("TRenamedForm"))
            return QStringLiteral("TOldForm");
        if (currentName == QLatin1String("btnNew"))
            return QStringLiteral("btnOld");
        return currentName;
    }
};

class Translation : public ::testing::Test {
protected:
    void TearDown() override { SetStringLoader(nullptr); }

    // Writes a UTF-8 language file (with byte-order mark) and returns its path.
    QString languageFile(const QString& text, const QString& name = QStringLiteral("Deutsch.ini"))
    {
        const QString path = FFolder.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF" + text.toUtf8());
        return path;
    }

    // Installs a loader over a language file with `text` as the global loader.
    TStringLoader* install(const QString& text)
    {
        // Keeps the path so fileBytes can read back what the loader writes.
        FFile = languageFile(text);
        SetStringLoader(std::make_unique<TStringLoader>(FFile));
        return GetStringLoader();
    }

    QByteArray fileBytes() const
    {
        QFile file(FFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir FFolder;
    QString FFile;
};

// Collects the combo box texts in order so whole lists can be compared.
QStringList comboItems(const QComboBox& cb)
{
    QStringList items;
    for (int i = 0; i < cb.count(); ++i)
        items << cb.itemText(i);
    return items;
}

// Shared [global] section. 4440 is present but empty, -1 is present but never looked up, 12 takes
// two format arguments, 13 holds a malformed octal escape and 15 a tab escape.
const char* const numberedStrings = "[global]\r\n"
                                    "4440=\r\n"
                                    "100=Hallo\r\n"
                                    "-1=never used\r\n"
                                    "12=Datei %s hat %d Zeilen\r\n"
                                    "13=kaputt \\18 escape\r\n"
                                    "14=Wert %d\r\n"
                                    "15=Tab\\there\r\n";

} // namespace

TEST_F(Translation, NumberedStrings)
{
    install(QString::fromLatin1(numberedStrings));
    // An entry that exists but is empty yields the empty string, while a missing one yields the
    // default.
    EXPECT_EQ(TranslateString(4440, "Default"), "");
    EXPECT_EQ(TranslateString(100, "Hello"), "Hallo");
    EXPECT_EQ(TranslateString(9999, "Default"), "Default");
    // Index -1 returns the default even though the file holds a -1 entry.
    EXPECT_EQ(TranslateString(-1, "Default"), "Default");
    EXPECT_EQ(TranslateString(15, "x"), "Tab\there");
    // The malformed escape in entry 13 propagates out of TranslateString.
    EXPECT_THROW(TranslateString(13, "x"), EUnescapeError);
}

TEST_F(Translation, FormatsFallBackToEnglishAndNeverRaise)
{
    install(QString::fromLatin1(numberedStrings));
    // The translation is tried first. If it does not fit the arguments or fails to unescape, the
    // English format is used. If both fail, the result is FormatErr(index): followed by the
    // unformatted English text.
    EXPECT_EQ(TranslateFormat(14, "Value %d", {5}), "Wert 5");
    EXPECT_EQ(TranslateFormat(12, "File %s has %d lines", {"a", 3}), "Datei a hat 3 Zeilen");
    // The translation wants two arguments: the English format is used.
    EXPECT_EQ(TranslateFormat(12, "File %s", {"a"}), "File a");
    // Both broken.
    EXPECT_EQ(TranslateFormat(12, "File %s %d", {"a"}), "FormatErr(12):File %s %d");
    // A malformed escape in the translation.
    EXPECT_EQ(TranslateFormat(13, "Value %d", {5}), "Value 5");
    // A missing entry and index -1 both format the English text directly.
    EXPECT_EQ(TranslateFormat(9999, "Missing %s", {"entry"}), "Missing entry");
    EXPECT_EQ(TranslateFormat(-1, "Never %s", {"translated"}), "Never translated");
}

TEST_F(Translation, WithoutLanguageFileEverythingIsEnglish)
{
    SetStringLoader(nullptr);
    // Even after the loader is cleared, GetStringLoader returns an object, one that does not
    // translate.
    EXPECT_FALSE(GetStringLoader()->translates());
    EXPECT_EQ(TranslateString(100, "Hello"), "Hello");
    EXPECT_EQ(TranslateFormat(7, "%d files", {3}), "3 files");
    // Without a language file a mismatched argument still gives the FormatErr form, since %d
    // cannot take a string.
    EXPECT_EQ(TranslateFormat(7, "%d files", {"three"}), "FormatErr(7):%d files");

    // A file that does not exist: an empty store that still counts as translating.
    SetStringLoader(std::make_unique<TStringLoader>(FFolder.path() + "/None.ini"));
    EXPECT_TRUE(GetStringLoader()->translates());
    EXPECT_EQ(TranslateString(100, "Hello"), "Hello");
}

TEST_F(Translation, ShortComboTranslationIsCompletedAndWrittenBack)
{
    // The file's translation lists three items while the combo box has five.
    TStringLoader* loader = install("; Deutsch\r\n"
                                    "\r\n"
                                    "[TTestForm]\r\n"
                                    "searchType.items=Normal\\r\\nPlatzhalter\\r\\nKlingt wie\\r\\n\r\n"
                                    "\r\n");
    TTestForm form;
    auto* cb = new QComboBox(&form);
    cb->setObjectName("searchType");
    cb->addItems({"Normal", "Wildcards", "Sounds like", "All word forms", "Glyphmatch"});
    // Selects the last item to check that the selection survives the rebuild.
    cb->setCurrentIndex(4);

    // LoadCombo keeps the three translated items and appends the two English ones after them. It
    // writes the completed list back into the same entry, leaving the mark, the comment and the
    // blank lines in place.
    loader->LoadCombo(cb);
    EXPECT_EQ(comboItems(*cb),
              QStringList({"Normal", "Platzhalter", "Klingt wie", "All word forms", "Glyphmatch"}));
    EXPECT_EQ(cb->currentIndex(), 4);
    EXPECT_EQ(QString::fromUtf8(fileBytes()),
              QString::fromUtf8("\xEF\xBB\xBF; Deutsch\r\n"
                                "\r\n"
                                "[TTestForm]\r\n"
                                "searchType.items=Normal\\r\\nPlatzhalter\\r\\nKlingt wie\\r\\nAll word forms\\r\\n"
                                "Glyphmatch\\r\\n\r\n"
                                "\r\n"));

    // The next start reads the five translated items and writes nothing.
    const QByteArray written = fileBytes();
    // The new loader rereads the file from disk, so the check relies on what was written, not on
    // state held in memory.
    SetStringLoader(std::make_unique<TStringLoader>(FFile));
    TTestForm again;
    auto* second = new QComboBox(&again);
    second->setObjectName("searchType");
    second->addItems({"Normal", "Wildcards", "Sounds like", "All word forms", "Glyphmatch"});
    GetStringLoader()->LoadCombo(second);
    EXPECT_EQ(comboItems(*second), comboItems(*cb));
    EXPECT_EQ(fileBytes(), written);
}

TEST_F(Translation, LongerListTranslationReplacesTheListWithoutWriting)
{
    // Four translated items against three English ones, the last with no trailing escape.
    // loadCombos finds the combo box by walking the form.
    TStringLoader* loader = install("[TTestForm]\r\nhighlight.items=Eins\\r\\nZwei\\r\\nDrei\\r\\nVier\r\n");
    const QByteArray before = fileBytes();
    TTestForm form;
    auto* cb = new QComboBox(&form);
    cb->setObjectName("highlight");
    cb->addItems({"One", "Two", "Three"});
    loader->loadCombos(&form);
    EXPECT_EQ(comboItems(*cb), QStringList({"Eins", "Zwei", "Drei", "Vier"}));
    // The bytes are unchanged, so the longer list was not written back.
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(Translation, CheckListKeepsItsCheckStates)
{
    // Two translated items for a three-item check list.
    TStringLoader* loader = install("[TTestForm]\r\nlookIn.items=Text\\r\\nKopfzeilen\r\n");
    TTestForm form;
    auto* list = new QListWidget(&form);
    list->setObjectName("lookIn");
    for (const char* text : {"Body", "Headers", "Footers"}) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Texts are replaced in place, so every item keeps its check state. The untranslated third
    // item keeps its English text and is appended to the written entry.
    loader->LoadCheckListBox(list);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Text");
    EXPECT_EQ(list->item(1)->text(), "Kopfzeilen");
    EXPECT_EQ(list->item(2)->text(), "Footers");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
    EXPECT_TRUE(fileBytes().contains("lookIn.items=Text\\r\\nKopfzeilen\\r\\nFooters\\r\\n\r\n"));
}

TEST_F(Translation, FormWalkTranslatesTextsByObjectName)
{
    // Caption entries set the visible text (window title, button, label, group box, menu, action,
    // tool button and tab text), and Hint entries set the tool tip.
    TStringLoader* loader = install("[TTestForm]\r\n"
                                    "testForm.Caption=Testfenster\r\n"
                                    "OKBtn.Caption=&Gut\r\n"
                                    "OKBtn.Hint=Speichern und schlie\xC3\x9F" "en\r\n"
                                    "Label1.Caption=Beschriftung\r\n"
                                    "Options.Caption=Optionen\r\n"
                                    "chkEmpty.Caption=\r\n"
                                    "edtName.Hint=Ein Name\r\n"
                                    "lblBlank.Caption=Nie\r\n"
                                    "mnuFile.Caption=&Datei\r\n"
                                    "actOpen.Caption=\xC3\x96" "ffnen\r\n"
                                    "actOpen.Hint=Datei \xC3\xB6" "ffnen\r\n"
                                    "btnTool.Caption=Werkzeug\r\n"
                                    "pageOne.Caption=Seite eins\r\n");
    TTestForm form;
    // The form's own object name keys its window title.
    form.setObjectName("testForm");
    form.setWindowTitle("Test window");
    auto* ok = new QPushButton("&OK", &form);
    ok->setObjectName("OKBtn");
    auto* label = new QLabel("Caption", &form);
    label->setObjectName("Label1");
    auto* group = new QGroupBox("Options", &form);
    group->setObjectName("Options");
    auto* check = new QCheckBox("Keep dates", group);
    check->setObjectName("chkEmpty");
    auto* edit = new QLineEdit(group);
    edit->setObjectName("edtName");
    // A label with no text, to show that an empty caption stays untranslated even when an entry
    // exists.
    auto* blank = new QLabel(&form);
    blank->setObjectName("lblBlank");
    auto* menu = new QMenu("&File", &form);
    menu->setObjectName("mnuFile");
    QAction* open = menu->addAction("Open");
    open->setObjectName("actOpen");
    auto* tool = new QToolButton(&form);
    tool->setObjectName("btnTool");
    tool->setText("Tool");
    auto* tabs = new QTabWidget(&form);
    // The tab page is named, and its tab text is found through the page's name.
    auto* page = new QWidget;
    page->setObjectName("pageOne");
    tabs->addTab(page, "Page one");

    loader->LoadForm(&form);
    EXPECT_EQ(form.windowTitle(), "Testfenster");
    EXPECT_EQ(ok->text(), "&Gut");
    EXPECT_EQ(ok->toolTip(), QString::fromUtf8("Speichern und schließen"));
    EXPECT_EQ(label->text(), "Beschriftung");
    EXPECT_EQ(group->title(), "Optionen");
    EXPECT_EQ(check->text(), "Keep dates"); // an empty translation never clears a text
    EXPECT_EQ(edit->toolTip(), "Ein Name");  // hints may be added
    EXPECT_EQ(blank->text(), "");            // an empty caption is not translated
    EXPECT_EQ(menu->title(), "&Datei");
    EXPECT_EQ(open->text(), QString::fromUtf8("Öffnen"));
    EXPECT_EQ(open->toolTip(), QString::fromUtf8("Datei öffnen"));
    EXPECT_EQ(tool->text(), "Werkzeug");
    EXPECT_EQ(tabs->tabText(0), "Seite eins");
    // The walk also sets the form's font to the loader's default font.
    EXPECT_EQ(form.font(), TStringLoader::GetDefaultFont());
}

TEST_F(Translation, PreviousNamesFindOlderEntries)
{
    TStringLoader* loader = install("[TOldForm]\r\nbtnOld.Caption=Alt\r\n\r\n[TRenamedForm]\r\nbtnNew.Caption=Neu\r\n");
    TRenamedForm form;
    auto* button = new QPushButton("New", &form);
    button->setObjectName("btnNew");
    // The entry under the previous form and button names wins over the one under the current
    // names.
    loader->LoadForm(&form);
    EXPECT_EQ(button->text(), "Alt");
}

TEST_F(Translation, UntranslatablePropertiesKeepTheirTexts)
{
    TStringLoader* loader = install("[TTestForm]\r\nbtn.Caption=Knopf\r\nbtn.Hint=Tipp\r\nother.Caption=Anderer\r\n");
    TTestForm form;
    auto* button = new QPushButton("Button", &form);
    button->setObjectName("btn");
    auto* other = new QPushButton("Other", &form);
    other->setObjectName("other");
    // "caption" blocks only the Caption entry, so the hint is still applied; "*" blocks every
    // entry for the object.
    loader->MakeUntranslatable(button, "caption");
    loader->MakeUntranslatable(other, "*");
    loader->LoadForm(&form);
    EXPECT_EQ(button->text(), "Button");
    EXPECT_EQ(button->toolTip(), "Tipp");
    EXPECT_EQ(other->text(), "Other");
}

TEST_F(Translation, MalformedEscapeInAComponentTextRaisesOutOfLoadForm)
{
    // \19 is a malformed octal escape; it raises out of LoadForm instead of being skipped.
    TStringLoader* loader = install("[TTestForm]\r\nbtn.Caption=bad \\19x\r\n");
    TTestForm form;
    auto* button = new QPushButton("Button", &form);
    button->setObjectName("btn");
    EXPECT_THROW(loader->LoadForm(&form), EUnescapeError);
}

TEST_F(Translation, FailedWriteBackStopsTranslating)
{
    // The file gets its own temporary folder so the folder can be removed after the loader has
    // read the file.
    QTemporaryDir doomed;
    const QString path = doomed.path() + "/Deutsch.ini";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[global]\r\n1=Eins\r\n[TTestForm]\r\nlist.items=A\\r\\n\r\n");
    }
    SetStringLoader(std::make_unique<TStringLoader>(path));
    EXPECT_EQ(TranslateString(1, "One"), "Eins");
    // With the folder gone the file cannot be created again, so the later write-back fails.
    ASSERT_TRUE(doomed.remove());

    TTestForm form;
    auto* cb = new QComboBox(&form);
    cb->setObjectName("list");
    cb->addItems({"One", "Two"});
    // The one-item translation is still completed in memory with the English second item, even
    // though writing fails.
    GetStringLoader()->LoadCombo(cb);
    EXPECT_EQ(comboItems(*cb), QStringList({"A", "Two"}));
    // After the failed write the loader stops translating, so even the [global] entry read earlier
    // falls back to English.
    EXPECT_FALSE(GetStringLoader()->translates());
    EXPECT_EQ(TranslateString(1, "One"), "One");

    // The failure appears in the CSV log as a warning row, carrying the file system error with the
    // path.
    QFile csv(CsvLogFileNameHook());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray rows = csv.readAll();
    EXPECT_TRUE(rows.contains(",Warning,Error writing back value: ")) << rows.toStdString();
    EXPECT_TRUE(rows.contains("Cannot create file \"" + path.toUtf8() + "\"")) << rows.toStdString();
}

TEST_F(Translation, LanguageFileInItsDetectedCodePage)
{
    const QString russian = QString::fromUtf8(
        "Поиск и замена текста во многих документах одновременно. Выберите папку с документами, "
        "задайте строки поиска и замены, затем нажмите кнопку запуска. Программа сохранит отчёт.");
    const QString path = FFolder.path() + "/Russian.ini";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is encoded in code page 1251 with no byte-order mark, so the loader must detect
        // the code page from the bytes.
        file.write(TEncoding::fromCodePage(1251).encode("[global]\r\n1=" + russian + "\r\n"));
    }
    SetStringLoader(std::make_unique<TStringLoader>(path));
    EXPECT_EQ(TranslateString(1, "x"), russian);
    // The detected code page is kept on the loader's store.
    EXPECT_EQ(GetStringLoader()->store().Encoding().codePage(), 1251);
}

TEST_F(Translation, MarkedFileWithAStaleCachedCodePageKeepsEverySectionOnWriteBack)
{
    // The cache still holds the code page of an older file of the same name.
    QFile cache(FFolder.path() + "/encodings.cfg");
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    // Caches 1251 for this file name in the same folder, while the file itself is UTF-8 with a
    // byte-order mark.
    cache.write("[CodePages]\r\nDeutsch.ini=1251\r\n");
    cache.close();

    const QString text = QString::fromLatin1(numberedStrings) + "\r\n[TTestForm]\r\nsearchType.items=Normal\\r\\n\r\n";
    TStringLoader* loader = install(text);
    // The UTF-8 text reads correctly despite the cached code page.
    EXPECT_EQ(TranslateString(100, "x"), "Hallo");
    TTestForm form;
    auto* cb = new QComboBox(&form);
    cb->setObjectName("searchType");
    cb->addItems({"Normal", "Wildcards"});
    // Completing the one-item list makes the loader write the whole file back.
    loader->LoadCombo(cb);

    const QByteArray written = fileBytes();
    // The written file still starts with the mark and the [global] section, so it was written as
    // UTF-8 with the earlier section kept.
    ASSERT_TRUE(written.startsWith("\xEF\xBB\xBF[global]\r\n")) << written.toStdString();
    // Rereading the written file must give back every numbered string unchanged, including the
    // empty one and the unescaped tab.
    SetStringLoader(std::make_unique<TStringLoader>(FFile));
    for (const auto& [index, expected] : {std::pair{100, "Hallo"}, {12, "Datei %s hat %d Zeilen"}, {14, "Wert %d"},
                                          {15, "Tab\there"}, {4440, ""}})
        EXPECT_EQ(TranslateString(index, "x"), expected) << index;
    EXPECT_TRUE(written.contains("searchType.items=Normal\\r\\nWildcards\\r\\n")) << written.toStdString();
}

#include "translation_string_loader_test.moc"
