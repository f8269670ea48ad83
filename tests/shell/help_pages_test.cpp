// The installed help pages: every help context the program names opens a
// page of its own that is there and well-formed, every link between pages
// leads somewhere, and F1 opens the page of what has the focus.

#include "tests/shell/main_form_ribbon_fixture.h"

#include "foundation/context/help_topics.h"
#include "foundation/context/registration.h"
#include "engine/replace/query_replace_form.h"
#include "sharepoint/sharepoint_auth_form.h"
#include "shell/periphery/help_key.h"
#include "shell/periphery/help_panel.h"
#include "shell/periphery/update_form.h"
#include "shell/status/check_office.h"
#include "shell/status/status_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <set>

namespace scribane::testing {
namespace {

// Returns the help folder with its trailing slash, so callers append a page name directly;
// SCRIBANE_SHARE_DIR must expand to a string literal, since it is joined to the rest by literal
// concatenation.
QString installedHelp()
{
    return QStringLiteral(SCRIBANE_SHARE_DIR "/Help/");
}

// Two levels above the share folder, normalised by cleanPath so that relativeFilePath in the scan
// yields paths such as "tests/..." whose prefixes can be compared.
QString sourceRoot()
{
    return QDir::cleanPath(QStringLiteral(SCRIBANE_SHARE_DIR "/../.."));
}

// What one read of a page yields: wellFormed stays false when the file cannot be opened or the XML
// breaks, and error then carries the reason.
struct PageContent {
    bool wellFormed = false;
    QString error;
    QStringList links;
    QSet<QString> ids;
};

// Reads the page as XML, not as loose HTML, so a page counts as well-formed only if it parses as
// XML; ids are gathered from elements of any tag, and links from every "a" and "link" element.
PageContent readPage(const QString& path)
{
    PageContent page;
    QFile file(path);
    // An unopened file returns at once with wellFormed still false and no ids or links.
    if (!file.open(QIODevice::ReadOnly)) {
        page.error = file.errorString();
        return page;
    }
    QXmlStreamReader xml(&file);
    // After a parse error atEnd() becomes true, so the loop stops at the first error and the ids
    // and links gathered before it are kept.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute(QStringLiteral("id")))
            page.ids.insert(attributes.value(QStringLiteral("id")).toString());
        // An "a" without href adds an empty link; the link check treats that as a link to its own
        // page with no place, which passes.
        if (xml.name() == QLatin1String("a") || xml.name() == QLatin1String("link"))
            page.links << attributes.value(QStringLiteral("href")).toString();
    }
    // hasError is read only after the loop, because the reader reports an error through atEnd
    // rather than through a return value.
    page.wellFormed = !xml.hasError();
    page.error = xml.errorString();
    return page;
}

// Pages are the contents, the index and every topic's page, each of which must be present and
// parse as XML.
TEST(HelpPages, EveryTopicOpensAWellFormedPageOfItsOwn)
{
    QStringList pages{QString::fromLatin1(HelpContentsPage), QString::fromLatin1(HelpIndexPage)};
    std::set<int> contexts;
    for (const THelpTopic& topic : HelpTopics()) {
        // insert().second is false for a context already seen, so each context belongs to exactly
        // one topic.
        EXPECT_TRUE(contexts.insert(topic.context).second) << "context listed twice: " << topic.context;
        // The lookup must give back the very page the topic table lists for that context.
        EXPECT_EQ(HelpTopicPage(topic.context), QString::fromLatin1(topic.page));
        pages << QString::fromLatin1(topic.page);
    }
    for (const QString& name : pages) {
        const PageContent page = readPage(installedHelp() + name);
        EXPECT_TRUE(page.wellFormed) << name.toStdString() << ": " << page.error.toStdString();
    }
    // A context the program does not know opens the contents.
    EXPECT_TRUE(HelpTopicPage(12345).isEmpty());
    // An unknown context falls back to index.html in the program's help folder, while a known one
    // such as 290 gives its own page, list-file-format.html.
    EXPECT_EQ(TRegistration::HelpContextPage(12345), TRegistration::HelpFolder() + QStringLiteral("index.html"));
    EXPECT_EQ(TRegistration::HelpContextPage(290), TRegistration::HelpFolder() + QStringLiteral("list-file-format.html"));
}

TEST(HelpPages, EveryLinkLeadsToAnInstalledPageAndPlace)
{
    // Only *.html files are checked; the guard of 15 keeps an empty or wrong folder from passing
    // with no pages at all.
    const QStringList names = QDir(installedHelp()).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GE(names.size(), 15);
    for (const QString& name : names) {
        const PageContent page = readPage(installedHelp() + name);
        // ASSERT, since links cannot be trusted from a page that did not parse.
        ASSERT_TRUE(page.wellFormed) << name.toStdString() << ": " << page.error.toStdString();
        for (const QString& link : page.links) {
            // Web and mail links are skipped; only links to the installed files are followed.
            if (link.startsWith(QStringLiteral("http")) || link.startsWith(QStringLiteral("mailto:")))
                continue;
            // "options.html#backup" splits into file "options.html" and anchor "backup"; "#top"
            // gives an empty file, so the target is the page itself; a link with no '#' has an
            // empty anchor and skips the place check.
            const QString file = link.section(QLatin1Char('#'), 0, 0);
            const QString anchor = link.section(QLatin1Char('#'), 1);
            const QString target = file.isEmpty() ? name : file;
            ASSERT_TRUE(QFileInfo::exists(installedHelp() + target))
                << name.toStdString() << " links to a missing " << link.toStdString();
            if (!anchor.isEmpty()) {
                // The target is read again for each anchored link; its ids come from elements of
                // any tag.
                EXPECT_TRUE(readPage(installedHelp() + target).ids.contains(anchor))
                    << name.toStdString() << " links to a missing place " << link.toStdString();
            }
        }
    }
}

// The help contexts written in the program's sources, in the forms the code
// names them: a window's or a page's "HelpContext", ShowHelpContext(n), a
// question's help context after its buttons, an error's helpContext().
std::map<int, QString> contextsNamedInTheSources()
{
    // Static, so the patterns are compiled once; each captures the context number as group 1, and
    // the lazy [^;]*? keeps a match inside one statement.
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral(R"(ShowHelpContext\(\s*(\d+)\s*\))")),
        QRegularExpression(QStringLiteral(R"("HelpContext"\s*,\s*(\d+))")),
        QRegularExpression(QStringLiteral(R"(\bHelpContext\s*=\s*(\d+))")),
        QRegularExpression(QStringLiteral(R"(helpContext\(\)\s*const\s*\{\s*return\s+(\d+))")),
        QRegularExpression(QStringLiteral(R"(setPageTexts\([^;]*?,\s*(\d+)\s*\);)")),
        QRegularExpression(QStringLiteral(R"(TMsgDlgBtn::\w+\s*\}\s*,\s*(\d+)\s*\))")),
        QRegularExpression(QStringLiteral(R"(EJobValidationError\([^;]*?,\s*(\d+)\s*\);)")),
    };
    std::map<int, QString> found;
    const QString root = sourceRoot();
    // Every .cpp and .h below the source root, in all subfolders.
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // Tests, build output, the platform folder and hidden folders are left out, so numbers the
        // tests themselves write, such as 12345, are not taken for contexts of the program.
        if (relative.startsWith(QStringLiteral("tests/")) || relative.startsWith(QStringLiteral("build")) ||
            relative.startsWith(QStringLiteral("platform/")) || relative.startsWith(QLatin1Char('.')))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression& form : forms) {
            for (auto match = form.globalMatch(text); match.hasNext();) {
                // toInt gives 0 for a number too large for int, and the check below drops it, as
                // it drops an explicit 0.
                const int context = match.next().captured(1).toInt();
                // emplace keeps the first file found for a context, so the failure message names
                // one file even when several name it.
                if (context > 0)
                    found.emplace(context, relative);
            }
        }
    }
    return found;
}

TEST(HelpPages, EveryHelpContextTheCodeNamesHasAPage)
{
    // The known list proves the patterns still match the sources; without it, a scan that found
    // nothing would pass the loop below.
    const std::map<int, QString> named = contextsNamedInTheSources();
    // The forms above do find the program's contexts (an empty scan would
    // prove nothing).
    for (int known : {210, 220, 250, 270, 280, 290, 300, 310, 320, 330, 340, 350, 530, 1170, 1350})
        EXPECT_TRUE(named.count(known)) << "the scan no longer finds context " << known;
    for (const auto& [context, file] : named) {
        const QString page = HelpTopicPage(context);
        EXPECT_FALSE(page.isEmpty()) << file.toStdString() << " names help context " << context
                                     << ", which has no page";
        // The isEmpty() branch keeps a context with no page from failing twice; a page that is
        // named must exist in the installed folder.
        EXPECT_TRUE(page.isEmpty() || QFileInfo::exists(installedHelp() + page)) << page.toStdString();
    }
}

TEST(HelpPages, TheReleaseNotesAndTheLicenceAreInstalled)
{
    // The release notes must open and begin with their heading line; the licence must parse as XML
    // like the help pages.
    QFile notes(QStringLiteral(SCRIBANE_SHARE_DIR "/whatsnew.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(notes.readAll().startsWith("Scribane release notes"));
    const PageContent licence = readPage(QStringLiteral(SCRIBANE_SHARE_DIR "/license.htm"));
    EXPECT_TRUE(licence.wellFormed) << licence.error.toStdString();
}

// ---------------------------------------------------------------- F1

class HelpKeyTest : public MainFormRibbonTest {
protected:
    // Copies each installed page into the folder where the program looks for help, skipping files
    // already there, then clears spawned so launches made while starting do not count.
    void SetUp() override
    {
        MainFormRibbonTest::SetUp();
        // The pages where the program looks for them.
        const QString folder = TRegistration::HelpFolder();
        QDir().mkpath(folder);
        for (const QString& name : QDir(installedHelp()).entryList(QDir::Files))
            if (!QFileInfo::exists(folder + name))
                QFile::copy(installedHelp() + name, folder + name);
        spawned.clear();
    }

    // Focuses the target, then sends F1 to whatever widget really holds the focus; returns the
    // file name of the last spawned target, or an empty string when nothing was spawned.
    QString pressF1(QWidget* target)
    {
        spawned.clear();
        focus(target);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        return spawned.isEmpty() ? QString() : QFileInfo(spawned.constLast()).fileName();
    }
};

// The page chosen decides the topic, not the focused control: the grid on the replacements page
// opens search-lines.html.
TEST_F(HelpKeyTest, F1OpensThePageOfTheFocusedPage)
{
    showActive();
    const struct {
        QWidget* page;
        QWidget* focused;
        const char* expected;
    } cases[] = {
        {form->sheetFiles, form->search_subdir, "files-to-process.html"},
        {form->sheetReplacements, grid, "search-lines.html"},
        {form->optionsSheet, form->backupMode, "options.html"},
        {form->tabRestartControl, form->RestartDocCount, "restart-control.html"},
    };
    for (const auto& c : cases) {
        form->PageControl->setCurrentWidget(c.page);
        EXPECT_EQ(pressF1(c.focused), QString::fromLatin1(c.expected)) << c.expected;
    }
    // F1 must open a page without raising any message box.
    EXPECT_TRUE(messages->shown().empty());
}

// Clicking a page's tab and pressing F1 opens that page's topic, whatever
// had the keyboard before.
TEST_F(HelpKeyTest, F1RightAfterClickingATabOpensThatPagesTopic)
{
    showActive();
    const struct {
        QWidget* page;
        const char* expected;
    } cases[] = {
        {form->optionsSheet, "options.html"},
        {form->sheetFiles, "files-to-process.html"},
        {form->tabRestartControl, "restart-control.html"},
        {form->sheetReplacements, "search-lines.html"},
    };
    QTabBar* tabs = form->PageControl->tabBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each round starts on the replacements page with the grid focused, so the keyboard is on
        // another page before the tab is clicked.
        form->PageControl->setCurrentWidget(form->sheetReplacements);
        focus(grid);
        const int index = form->PageControl->indexOf(c.page);
        ASSERT_GE(index, 0);
        // Clicks the centre of the tab's rectangle, as a person would.
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
        ASSERT_EQ(form->PageControl->currentWidget(), c.page);
        spawned.clear();
        // When the click leaves no widget with focus, F1 goes to the main form itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, Qt::Key_F1);
        // ASSERT, because the file name below reads the last spawned entry.
        ASSERT_FALSE(spawned.isEmpty());
        EXPECT_EQ(QFileInfo(spawned.constLast()).fileName(), QString::fromLatin1(c.expected));
    }
}

TEST_F(HelpKeyTest, F1WithoutATopicOpensTheContents)
{
    QWidget plain;
    // A widget with no context anywhere above it reports 0; a child inherits the "HelpContext"
    // property set on its window.
    EXPECT_EQ(HelpContextFor(&plain), 0);
    QWidget window;
    window.setProperty("HelpContext", 1170);
    QWidget child(&window);
    EXPECT_EQ(HelpContextFor(&child), 1170);
    // Context 0 opens the contents, index.html; 1170, inherited from the window, opens
    // replace-prompt.html.
    ShowHelpFor(&plain);
    ShowHelpFor(&child);
    ASSERT_EQ(spawned.size(), 2);
    EXPECT_EQ(QFileInfo(spawned.at(0)).fileName(), QStringLiteral("index.html"));
    EXPECT_EQ(QFileInfo(spawned.at(1)).fileName(), QStringLiteral("replace-prompt.html"));
}

// ---------------------------------------------------------------- controls

// The control names the pages give: every <i> element (placeholders are
// <var>), "File → Save" as its two names, by page.
std::vector<std::pair<QString, QString>> controlNamesOfThePages()
{
    std::vector<std::pair<QString, QString>> names;
    for (const QString& name : QDir(installedHelp()).entryList({QStringLiteral("*.html")}, QDir::Files)) {
        QFile file(installedHelp() + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("i"))
                continue;
            // IncludeChildElements takes the text of nested tags as well; reading the text moves
            // the reader past the element's end, so an "i" nested in another "i" is not listed on
            // its own.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            // "File → Save" gives "File" and "Save" as two names, each of which must be shown by
            // some window.
            for (const QString& part : text.split(QStringLiteral(" → ")))
                names.emplace_back(name, part);
        }
    }
    return names;
}

// A control's text as a person reads it: no "&" of a shortcut key, no
// closing colon or ellipsis, blanks as one.
QString shownText(QString text)
{
    // Rich text is rendered to plain text first, so a label such as "<b>Find</b> what:" compares
    // as "Find what".
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    // A doubled "&&" stands for a literal ampersand; parking it as \x01 keeps it from being
    // removed with the single mnemonic marks, so "Save && E&xit" becomes "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.simplified();
    // At most one "..." and then one ":" are cut, each followed by a trim: "Open..." gives "Open",
    // "Find what:" gives "Find what".
    for (const QString& end : {QStringLiteral("..."), QStringLiteral(":")})
        if (text.endsWith(end))
            text = text.left(text.size() - end.size()).trimmed();
    return text;
}

// Adds every text a person can read on the window and its children, in the form shownText gives
// it; empty results are skipped.
void collectTexts(const QWidget* window, QSet<QString>& texts)
{
    const auto add = [&texts](const QString& text) {
        if (const QString shown = shownText(text); !shown.isEmpty())
            texts.insert(shown);
    };
    add(window->windowTitle());
    for (const QAction* action : window->findChildren<QAction*>())
        add(action->text());
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        for (const QAction* action : widget->actions())
            add(action->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button->text());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(label->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            add(group->title());
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            add(menu->title());
        if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        if (const auto* box = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i)
                add(box->itemText(i));
        // Item views add their column headers and every cell of their model's top-level rows,
        // since index() is called with no parent.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            if (const QAbstractItemModel* model = view->model()) {
                for (int column = 0; column < model->columnCount(); ++column)
                    add(model->headerData(column, Qt::Horizontal).toString());
                for (int row = 0; row < model->rowCount(); ++row)
                    for (int column = 0; column < model->columnCount(); ++column)
                        add(model->index(row, column).data().toString());
            }
        }
    }
}

// Every control a page names is on one of the program's windows under that
// name: the main window with its menus and ribbon, the status window, the
// not-responding dialog, the replace prompt, the SharePoint log-in, the
// update window and the help panel.
TEST_F(HelpKeyTest, EveryControlAPageNamesIsOnAWindowUnderThatName)
{
    showActive();
    QSet<QString> texts;
    // Collects from the main window first, then from each other window, into one set.
    collectTexts(form.get(), texts);
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(createForm<TTstatusForm>());
    windows.push_back(createForm<TcheckOffice>());
    windows.push_back(createForm<TQueryReplace>());
    windows.push_back(createForm<TfrmSharePointAuth>());
    windows.push_back(createForm<TupdateForm>());
    windows.push_back(createForm<ThelpPanelForm>());
    for (const auto& window : windows)
        collectTexts(window.get(), texts);
    // A common label proves the texts are read at all, before names are looked up in them.
    ASSERT_TRUE(texts.contains(QStringLiteral("Find what"))) << "the window's texts are read";
    const auto names = controlNamesOfThePages();
    // At least 40 names, so a page folder read as empty cannot pass.
    ASSERT_GE(names.size(), 40u);
    for (const auto& [page, name] : names)
        EXPECT_TRUE(texts.contains(name)) << page.toStdString() << " names \"" << name.toStdString()
                                          << "\", which no window shows";
}

} // namespace
} // namespace scribane::testing
