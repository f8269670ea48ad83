// The main window's settings files: the title, opening over unsaved changes,
// closing with them, and the default settings file written at close.
#include "tests/shell/default_form_fixture.h"

#include "foundation/threads/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace scribane::testing {
namespace {

class DefaultFormFiles : public DefaultFormTest {
protected:
    // A settings file with FirstOnly as given, written by the window.
    QString writeJob(const QString& name, bool firstOnly)
    {
        // Jobs are written into the fixture's documents folder.
        const QString path = documents.path() + QLatin1Char('/') + name;
        auto job = create<TSettings>();
        job->SetFirstOnly(firstOnly);
        job->saveToFile(path);
        return path;
    }
    static bool firstOnlyIn(const QString& path)
    {
        // A fresh TSettings reads the file back, so the result reflects what is on disk, not the
        // window's pages.
        auto job = create<TSettings>();
        job->loadFromFile(path);
        return job->FirstOnly();
    }
    // The window with `path` loaded and an unsaved edit (FirstOnly now true).
    TTestMainWindow& editedWindowOn(const QString& path)
    {
        TTestMainWindow& form = start();
        form.openForReal = true;
        form.openFile(path);
        form.pageFirstOnly = true;
        // The FirstOnly page change becomes an unsaved edit only once changeOccured marks the
        // window changed.
        form.changeOccured();
        return form;
    }
};

TEST_F(DefaultFormFiles, TitleFollowsFileAndChanges)
{
    TTestMainWindow& form = start();
    // Before any file is named, the window title and ApplicationTitle both read "Untitled".
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Untitled - Scribane"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Untitled - Scribane"));
    form.changeOccured();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Untitled (modified) - Scribane"));

    const QString path = documents.path() + QStringLiteral("/jobs.sbj");
    // SaveFile clears the changed flag, and the title shows only the file name, not the folder.
    form.SaveFile(path);
    EXPECT_FALSE(form.hasChanged());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("jobs.sbj - Scribane"));
    form.changeOccured();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("jobs.sbj (modified) - Scribane"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("jobs.sbj (modified) - Scribane"));
    // Qt's display name, which a desktop's window title would get appended,
    // never carries the title a second time.
    form.SaveFile(path);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("jobs.sbj - Scribane"));
    EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(QStringLiteral("jobs.sbj")));
}

TEST_F(DefaultFormFiles, OpenOverUnsavedChangesAsks5180)
{
    const QString current = writeJob(QStringLiteral("current.sbj"), false);
    const QString other = writeJob(QStringLiteral("other.sbj"), false);

    // Cancel: nothing is loaded, the edit stays.
    {
        TTestMainWindow& form = editedWindowOn(current);
        // The answer is queued before openFile, which asks the question.
        messages->answer(mrCancel);
        form.openFile(other);
        ASSERT_EQ(messages->shown().size(), 1u);
        EXPECT_EQ(messages->shown()[0].text, QStringLiteral("Save current settings?"));
        EXPECT_EQ(form.productSettings()->CurrentFileName(), current);
        EXPECT_TRUE(form.pageFirstOnly);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("current.sbj (modified) - Scribane"));
    }
    // No: the other file is loaded, the edit is lost.
    {
        SetRegistration(nullptr);
        TTestMainWindow& form = editedWindowOn(current);
        messages->answer(mrNo);
        form.openFile(other);
        EXPECT_EQ(form.productSettings()->CurrentFileName(), other);
        EXPECT_FALSE(form.pageFirstOnly);
        // Answering No leaves the edit unsaved: the file on disk still has FirstOnly false.
        EXPECT_FALSE(firstOnlyIn(current));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("other.sbj - Scribane"));
    }
    // Yes: the edit is saved into the current file, then the other loads.
    {
        SetRegistration(nullptr);
        TTestMainWindow& form = editedWindowOn(current);
        messages->answer(mrYes);
        form.openFile(other);
        // Answering Yes writes the edit into the current file before the other file is loaded.
        EXPECT_TRUE(firstOnlyIn(current));
        EXPECT_EQ(form.productSettings()->CurrentFileName(), other);
        EXPECT_FALSE(form.hasChanged());
    }
}

TEST_F(DefaultFormFiles, UnreadableFileKeepsSettingsAndTitle)
{
    const QString broken = documents.path() + QStringLiteral("/broken.sbj");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Truncated XML. openFile is expected to throw while the title and the current file name stay
    // as before.
    file.write("<settings UseRTTI=\"True\"><Version>x");
    file.close();
    TTestMainWindow& form = start();
    form.openForReal = true;
    EXPECT_THROW(form.openFile(broken), Exception);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Untitled - Scribane"));
    EXPECT_TRUE(form.productSettings()->CurrentFileName().isEmpty());
}

TEST_F(DefaultFormFiles, SaveUntitledAsksForAName)
{
    TTestMainWindow& form = start();
    form.pageFirstOnly = true;
    form.changeOccured();
    // On an untitled window Save asks for a name. An empty saveAnswer cancels the dialog, and the
    // changes stay.
    form.Save1Click(); // dialog cancelled
    EXPECT_EQ(form.saveDialogs, 1);
    EXPECT_TRUE(form.hasChanged());

    form.saveAnswer = documents.path() + QStringLiteral("/named.sbj");
    form.Save1Click();
    EXPECT_TRUE(firstOnlyIn(form.saveAnswer));
    EXPECT_FALSE(form.hasChanged());
    // Named now: Save writes there without asking.
    form.changeOccured();
    form.Save1Click();
    // Still two dialogs: the cancelled one and the one that gave the name. The third Save wrote
    // without asking.
    EXPECT_EQ(form.saveDialogs, 2);
    EXPECT_FALSE(form.hasChanged());

    // Save as starts from the current name.
    form.saveAnswer.clear();
    // With saveAnswer cleared, Save as is cancelled; only the folder and name it started from are
    // checked.
    form.Saveas1Click();
    EXPECT_EQ(form.saveDialogStartedAt, documents.path() + QStringLiteral("/named.sbj"));
}

TEST_F(DefaultFormFiles, OpenCommandOpensTheChosenFile)
{
    const QString job = writeJob(QStringLiteral("chosen.sbj"), true);
    TTestMainWindow& form = start();
    form.openForReal = true;
    // With an empty openAnswer the dialog is cancelled, and nothing is opened.
    form.Open1Click(); // cancelled
    EXPECT_TRUE(form.opened.isEmpty());
    form.openAnswer = job;
    form.Open1Click();
    EXPECT_EQ(form.opened, QStringList{job});
    EXPECT_TRUE(form.pageFirstOnly);
}

TEST_F(DefaultFormFiles, CloseQueryAnswers2050)
{
    const QString current = writeJob(QStringLiteral("current.sbj"), false);
    // Each case says whether the window is on current.sbj or untitled, which answer the question
    // gets, and what the save dialog returns.
    struct Case {
        const char* name;
        bool named;
        int answer;
        QString saveAnswer;
        bool closes;
        bool savedIntoCurrent;
    };
    const QString elsewhere = documents.path() + QStringLiteral("/elsewhere.sbj");
    // An untitled window answered Yes shows the save dialog. Cancelling it keeps the window open,
    // while naming a file closes it and leaves current.sbj untouched.
    const Case cases[] = {
        {"cancel", true, mrCancel, {}, false, false},
        {"no", true, mrNo, {}, true, false},
        {"yes", true, mrYes, {}, true, true},
        {"yes, save dialog cancelled", false, mrYes, {}, false, false},
        {"yes, saved under a new name", false, mrYes, elsewhere, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // current.sbj is rewritten with FirstOnly false for each case, so an earlier case's Yes
        // does not carry over.
        writeJob(QStringLiteral("current.sbj"), false);
        SetRegistration(nullptr);
        ScopedMessageScript boxes;
        TTestMainWindow& form = c.named ? editedWindowOn(current) : start();
        if (!c.named) {
            form.pageFirstOnly = true;
            form.changeOccured();
        }
        form.saveAnswer = c.saveAnswer;
        boxes->answer(c.answer);
        form.show();
        // close() returns false when the close was refused.
        EXPECT_EQ(form.close(), c.closes);
        // At least one message is required, and the first must be the question about saving.
        ASSERT_GE(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("Save current settings?"));
        EXPECT_EQ(firstOnlyIn(current), c.savedIntoCurrent);
        if (!c.saveAnswer.isEmpty()) {
            EXPECT_TRUE(firstOnlyIn(c.saveAnswer));
        }
    }
}

TEST_F(DefaultFormFiles, UnchangedWindowClosesWithoutAsking)
{
    TTestMainWindow& form = start();
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(DefaultFormFiles, CloseWritesThePagesIntoTheDefaultFile)
{
    TTestMainWindow& form = start();
    // The default settings file already exists after start-up.
    const QString defaults = userFolder() + QStringLiteral("settings.SBJ");
    ASSERT_TRUE(QFileInfo::exists(defaults));
    EXPECT_FALSE(firstOnlyIn(defaults));
    form.pageFirstOnly = true;
    form.show();
    // Close writes the pages into it without asking, even though the window was never marked
    // changed.
    ASSERT_TRUE(form.close());
    EXPECT_TRUE(firstOnlyIn(defaults));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(DefaultFormFiles, CloseReportsDefaultsThatCannotBeWritten)
{
    TTestMainWindow& form = start();
    const QString defaults = userFolder() + QStringLiteral("settings.SBJ");
    // A folder where the file should be: no user, root included, can write it.
    ASSERT_TRUE(QFile::remove(defaults));
    // A folder now sits at the file's path. The close still succeeds and shows one message whose
    // lines are separated by CRLF.
    ASSERT_TRUE(QDir().mkpath(defaults));
    form.show();
    EXPECT_TRUE(form.close());
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, QStringLiteral("Unable to save defaults to \r\n") + userFolder() +
                                             QStringLiteral("settings.SBJ\r\nCheck that you have write access"));
}

// Records each file passed to AddRecentFile, so the test can check what reached the ribbon.
class TRibbonMainWindow : public TTestMainWindow, public IRibbonAware {
public:
    void AddRecentFile(const QString& AFileName) override { recent << AFileName; }
    QStringList recent;
};

TEST_F(DefaultFormFiles, RecentFilesReachTheRibbon)
{
    env->setParameters({});
    auto form = createForm<TRibbonMainWindow>();
    EXPECT_TRUE(form->IsRibbonAware());
    const QString path = documents.path() + QStringLiteral("/ribbon.sbj");
    form->SaveFile(path);
    form->openForReal = true;
    form->openFile(path);
    // The path appears twice: once from SaveFile and once from openFile.
    EXPECT_EQ(form->recent, QStringList({path, path}));
}

TEST_F(DefaultFormFiles, DefaultExtension)
{
    // The default extension is uppercase and includes the leading dot.
    EXPECT_EQ(start().defaultExt(), QStringLiteral(".SBJ"));
}

} // namespace
} // namespace scribane::testing
