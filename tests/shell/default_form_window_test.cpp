// The main window's frame: menus and their keys, sizes, status texts, the
// help and web commands, the edit commands and the end of the program.
#include "tests/shell/default_form_fixture.h"

#include "foundation/context/language_dialog.h"
#include "foundation/windows/log_level_dialog.h"
#include "foundation/windows/modal_run.h"
#include "shell/periphery/help_panel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QLabel>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

namespace scribane::testing {
namespace {

using DefaultFormWindow = DefaultFormTest;

// Each row names an action to find by object name and gives its expected text, shortcut, Tag
// property, visibility and, for visible rows, enablement. The table expects two actions hidden in
// a window started without parameters: Setapplicaitonloglevel1 and SubscribetoScribaneupdatelist1.
// Cut and Select All each appear twice, as EditCut1/CutMenuItem and
// EditSelectAll1/SelectAllMenuItem, with the same text and keys.
TEST_F(DefaultFormWindow, MenuItems)
{
    TTestMainWindow& form = start();
    struct Item {
        const char* name;
        QString text;
        QKeySequence keys;
        int tag; // -1: none
        bool enabled;
        bool visible;
    };
    const Item items[] = {
        {"Open1", "&Open...", QKeySequence("Ctrl+O"), -1, true, true},
        {"Save1", "&Save", QKeySequence("Ctrl+S"), -1, true, true},
        {"Saveas1", "Save as...", {}, -1, true, true},
        {"Sendto1", "Send to...", {}, -1, true, true},
        {"Exit1", "E&xit", QKeySequence("Alt+F4"), -1, true, true},
        {"EditCut1", "Cu&t", QKeySequence("Ctrl+X"), -1, true, true},
        {"EditCopy1", "&Copy", QKeySequence("Ctrl+C"), -1, true, true},
        {"EditPaste1", "&Paste", QKeySequence("Ctrl+V"), -1, true, true},
        {"EditSelectAll1", "Select &All", QKeySequence("Ctrl+A"), -1, true, true},
        {"CutMenuItem", "Cu&t", QKeySequence("Ctrl+X"), -1, true, true},
        {"SelectAllMenuItem", "Select &All", QKeySequence("Ctrl+A"), -1, true, true},
        {"Changelanguage1", "&Change language...", {}, -1, true, true},
        {"Setapplicaitonloglevel1", "&Set application loglevel", {}, -1, true, false},
        {"Contents1", "&Contents", QKeySequence("F1"), 0, true, true},
        {"Index1", "&Index", {}, 9, true, true},
        {"ShowTipoftheDay1", "Show Tip of the Day", {}, -1, true, true},
        {"ScribaneHomePage1", "xx Home Page", {}, 6, true, true},
        {"QuorvelontheWeb1", "Quorvel on the Web", {}, 7, true, true},
        {"SubscribetoScribaneupdatelist1", "Subscribe to xx update list", {}, 10, true, false},
        {"Technicalsupport1", "Technical support", {}, 8, true, true},
        {"TellAFriend", "Tell a Friend", {}, 14, true, true},
        {"Checkwebforupdates1", "Check web for xx updates", {}, -1, true, true},
        {"About1", "&About...", {}, -1, true, true},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        // findChild searches the whole object tree, so actions owned by menus as well as by the
        // window are found. The ASSERT returns from the whole test, so one missing action also
        // skips the checks for every later row.
        auto* action = form.findChild<QAction*>(QLatin1String(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), item.text);
        EXPECT_EQ(action->shortcut(), item.keys);
        // Tag is a dynamic property. A missing property reads as an invalid QVariant whose toInt()
        // is 0, so the row for Contents1 (tag 0) cannot tell "no Tag" from "Tag 0".
        if (item.tag >= 0) {
            EXPECT_EQ(action->property("Tag").toInt(), item.tag);
        }
        EXPECT_EQ(action->isVisible(), item.visible);
        // A hidden action counts as disabled.
        if (item.visible) {
            EXPECT_EQ(action->isEnabled(), item.enabled);
        }
    }
    EXPECT_EQ(form.Open1->statusTip(), QStringLiteral("Open a Scribane settings file"));
    EXPECT_EQ(form.Exit1->toolTip(), QStringLiteral("Close this program"));
    for (const char* name : {"File1", "Edit1", "Options1", "Help1", "Recentfiles1"})
        EXPECT_NE(form.findChild<QMenu*>(QLatin1String(name)), nullptr) << name;
    // The recent-files submenu is expected disabled right after start-up with a fresh documents
    // folder.
    EXPECT_FALSE(form.Recentfiles1->isEnabled());
    for (const char* name : {"sbMainContainer", "pnlMainContainer", "CoolBar1", "ToolBar1", "PageControl",
                             "sheetReplacements", "helpPanelLocation", "helpPanelSplitter", "StatusBar", "MainMenu1"})
        EXPECT_NE(form.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // Only the first page's tab is checked. Its ampersand makes "1" the mnemonic.
    EXPECT_EQ(form.PageControl->tabText(0), QStringLiteral("&1. Actions"));
    EXPECT_EQ(form.ToolButton2->toolTip(), QStringLiteral("Open a settings file"));
    EXPECT_EQ(form.ToolButton3->toolTip(), QStringLiteral("Save the current settings"));
    EXPECT_EQ(form.ToolButton5->toolTip(), QStringLiteral("Help"));
}

// Start-up with no parameters must leave tag 0, no suppression, the welcome text in the status bar
// and the help panel docked. No message box may be asked for along the way.
TEST_F(DefaultFormWindow, StartUpState)
{
    TTestMainWindow& form = start();
    EXPECT_EQ(form.windowTag(), 0);
    EXPECT_FALSE(form.suppressed);
    EXPECT_EQ(form.statusText(), QStringLiteral("Welcome to Scribane!"));
    // The help panel has docked into its place.
    EXPECT_TRUE(form.helpPanelLocation->isVisibleTo(&form));
    EXPECT_EQ(form.helpPanel->parentWidget(), form.helpPanelLocation);
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(DefaultFormWindow, HelpPanelPlaceShowsAPanelDockedIntoIt)
{
    TTestMainWindow& form = start();
    EXPECT_TRUE(form.helpPanelLocation->isVisibleTo(&form));
    auto* splitter = qobject_cast<QSplitter*>(form.helpPanelSplitter);
    ASSERT_NE(splitter, nullptr);
    // value(1) is the second pane of the splitter. It returns 0 instead of failing if the splitter
    // has a single pane, so a missing pane fails the check rather than crashing.
    EXPECT_EQ(splitter->sizes().value(1), 190);
}

// The first window creates the application context, so its createRegistration runs once. A second
// window finds a context already set and does not call createRegistration. It shares the same
// object, still gets its own settings, and starts untitled with tag 0.
TEST_F(DefaultFormWindow, FurtherWindowsUseTheExistingContext)
{
    TTestMainWindow& first = start();
    EXPECT_EQ(first.registrations, 1);
    // The pointer is kept so the check after the second window compares identity, not just
    // non-null.
    TRegistration* context = GetRegistrationOrNil();
    // The second window is made directly rather than through start(), so the fixture's window
    // stays the first one. The local unique_ptr frees the second window at the end of the test
    // body, before TearDown frees the first.
    auto second = createForm<TTestMainWindow>();
    QCoreApplication::processEvents();
    EXPECT_EQ(second->registrations, 0);
    EXPECT_EQ(GetRegistrationOrNil(), context);
    ASSERT_NE(second->GetSettings(), nullptr);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Untitled - Scribane"));
    EXPECT_EQ(second->windowTag(), 0);
}

// Start-up copies files from the program's folder into the user folder given by userFolder(). The
// .xml file must arrive; the .txt file beside it must not.
TEST_F(DefaultFormWindow, InstalledXmlFilesReachTheUserFolder)
{
    QTemporaryDir install;
    for (const char* name : {"styles.xml", "notes.txt"}) {
        QFile file(install.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The program file itself is never created. Only the folder of this path holds the files the
    // test expects to be copied.
    env->setProgramFilePath(install.path() + QStringLiteral("/scribane"));
    start();
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("styles.xml")));
    EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("notes.txt")));
}

// Shrinking the window to 600x400 must leave it at least 750x500. The inner panel must keep at
// least 800x600 inside the smaller scroll box sbMainContainer. Once the window is larger than
// that, the panel takes the scroll box's whole width.
TEST_F(DefaultFormWindow, MinimumSizes)
{
    TTestMainWindow& form = start();
    form.show();
    form.resize(600, 400);
    EXPECT_GE(form.width(), 750);
    EXPECT_GE(form.height(), 500);
    // Child geometry is settled by queued layout events, so the panel sizes are read only after
    // processing them.
    QCoreApplication::processEvents();
    EXPECT_GE(form.pnlMainContainer->width(), 800);
    EXPECT_GE(form.pnlMainContainer->height(), 600);
    // Larger windows give the panel all their room.
    form.resize(1000, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.pnlMainContainer->width(), form.sbMainContainer->width());
}

TEST_F(DefaultFormWindow, ResizeShowsTheSizeOnceStarted)
{
    // These two lines match start() without its processEvents(), so the window is seen before its
    // deferred start-up has run.
    env->setParameters({});
    window = createForm<TTestMainWindow>();
    // The deferred start-up has not run: no size text.
    window->FormResize();
    EXPECT_TRUE(window->statusText().isEmpty());
    QCoreApplication::processEvents();
    window->show();
    window->resize(910, 720);
    // Polls up to 100 times 10 ms (about one second), because a resize reaches the window
    // asynchronously under a window manager.
    for (int i = 0; i < 100 && !window->statusText().startsWith(QStringLiteral("Width")); ++i)
        QTest::qWait(10);
    const QRect outer = window->frameGeometry();
    // The expected size is the frame geometry, the outer size including the window frame, and the
    // text has two spaces before "Height".
    EXPECT_EQ(window->statusText(), QStringLiteral("Width: %1  Height: %2").arg(outer.width()).arg(outer.height()));
}

// A status-tip event writes its text to the status bar. An empty tip, as Qt sends when the pointer
// leaves a widget, must leave the last hint in place. Switching pages shows the new page's tool
// tip.
TEST_F(DefaultFormWindow, HintsAndPagesReachTheStatusBar)
{
    TTestMainWindow& form = start();
    QStatusTipEvent tip(QStringLiteral("A control's hint"));
    QCoreApplication::sendEvent(&form, &tip);
    EXPECT_EQ(form.statusText(), QStringLiteral("A control's hint"));
    QStatusTipEvent empty{QString()};
    QCoreApplication::sendEvent(&form, &empty);
    EXPECT_EQ(form.statusText(), QStringLiteral("A control's hint"));

    // addTab reparents the page into PageControl, which then owns and frees it.
    auto* page = new QWidget;
    page->setToolTip(QStringLiteral("The second page"));
    form.PageControl->addTab(page, QStringLiteral("Two"));
    form.PageControl->setCurrentWidget(page);
    EXPECT_EQ(form.statusText(), QStringLiteral("The second page"));
}

// Empty Help/index.html and Help/keywords.html files are made under a fake install folder for the
// two local help commands. Each command must pass exactly one target to the shell opener that
// SetUp replaced (recorded in spawned). The web commands' targets must carry source=<the action's
// object name>.
TEST_F(DefaultFormWindow, HelpCommandsByTag)
{
    QTemporaryDir install;
    QDir().mkpath(install.path() + QStringLiteral("/Help"));
    for (const char* page : {"/Help/index.html", "/Help/keywords.html"}) {
        QFile file(install.path() + QLatin1String(page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    env->setProgramFilePath(install.path() + QStringLiteral("/scribane"));
    TTestMainWindow& form = start();
    const QString folder = install.path() + QLatin1Char('/');
    struct Case {
        QAction* item;
        QString target; // what the opened target starts with
        QString source; // the tracking source it carries, if any
    };
    const Case cases[] = {
        {form.Contents1, folder + "Help/index.html", {}},
        {form.Index1, folder + "Help/keywords.html", {}},
        {form.ScribaneHomePage1, "https://www.quorvel.com/scribane.html", "source=ScribaneHomePage1"},
        {form.QuorvelontheWeb1, "https://www.quorvel.com", "source=QuorvelontheWeb1"},
        {form.Technicalsupport1, "https://www.quorvel.com", "source=Technicalsupport1"},
        {form.TellAFriend, "mailto:", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        spawned.clear();
        c.item->trigger();
        ASSERT_EQ(spawned.size(), 1);
        EXPECT_TRUE(spawned[0].startsWith(c.target)) << spawned[0].toStdString();
        // contains() with an empty string is always true, so rows without a source check only the
        // target's start.
        EXPECT_TRUE(spawned[0].contains(c.source)) << spawned[0].toStdString();
    }
    spawned.clear();
    form.ToolButton5->click();
    EXPECT_EQ(spawned, QStringList{folder + "Help/index.html"});
    // The fixture's opener always reports success, so no command may have asked for a message box.
    EXPECT_TRUE(messages->shown().empty());
}

// onAboutButton stores a Tag on the sender before acting. Code 3 is stored as 7 and opens a web
// target carrying source=btnWeb. Code 4 is stored unchanged and adds a target ending in
// Products.Txt, checked through last().
TEST_F(DefaultFormWindow, AboutButtonsAndUnknownTags)
{
    TTestMainWindow& form = start();
    QObject button;
    button.setObjectName(QStringLiteral("btnWeb"));
    form.onAboutButton(&button, 3);
    EXPECT_EQ(button.property("Tag").toInt(), 7);
    ASSERT_EQ(spawned.size(), 1);
    EXPECT_TRUE(spawned[0].contains(QStringLiteral("source=btnWeb"))) << spawned[0].toStdString();
    form.onAboutButton(&button, 4);
    EXPECT_EQ(button.property("Tag").toInt(), 4);
    EXPECT_TRUE(spawned.last().endsWith(QStringLiteral("Products.Txt"))) << spawned.last().toStdString();

    QObject odd;
    odd.setObjectName(QStringLiteral("oddLink"));
    odd.setProperty("Tag", 3);
    // A sender whose Tag 3 reaches Usermanual1Click directly must throw. FAIL() ends the test if
    // nothing is thrown.
    try {
        form.Usermanual1Click(&odd);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The message names the tag, the sender's object name and its class name, here the plain
        // QObject.
        EXPECT_EQ(e.message(), QStringLiteral("for tag 3 of oddLink: QObject"));
    }
}

// Here both the shell opener and the text-editor opener report failure. The TellAFriend command
// must then end in exactly one message box starting "Shell command failed.". The shell opener set
// here is put back by TearDown from the one SetUp saved.
TEST_F(DefaultFormWindow, FailedOpeningIsShown)
{
    TTestMainWindow& form = start();
    SetShellOpener([](const QString&) { return false; });
    const ShellOpener editor = SetTextEditorOpener([](const QString&) { return false; });
    form.TellAFriend->trigger();
    // The text-editor opener is restored before the ASSERT, because a failed ASSERT returns at
    // once and would leave the failing opener in place for later tests.
    SetTextEditorOpener(editor);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown()[0].text.startsWith(QStringLiteral("Shell command failed.")));
}

// The modal runner replaces showing dialogs. It cancels (returns 0) any dialog that is not the
// log-level one. For the log-level dialog it records the level offered, picks llError and accepts
// (returns 1). The offered level must be the one from the settings, and the choice must end up in
// the settings. The global log level is put back at the end, so later tests start from the level
// this one found.
TEST_F(DefaultFormWindow, LogLevelCommandSetsTheSettingsLevel)
{
    TTestMainWindow& form = start({"-debug"});
    const TLogLevel before = GetGlobalLogLevel();
    const auto initial = form.productSettings()->LogLevel();
    TLogLevel offered = llAll;
    const ModalRunner previous = SetModalRunner([&offered](QDialog& dialog) {
        auto* levels = dynamic_cast<TfrmLogLevel*>(&dialog);
        if (!levels)
            return 0;
        offered = levels->GetLogLevel();
        levels->SetLogLevel(llError);
        return 1;
    });
    form.Setapplicaitonloglevel1->trigger();
    SetModalRunner(previous);
    // The settings and the dialog use different enum types, so the settings value is cast and
    // compared by value.
    EXPECT_EQ(offered, static_cast<TLogLevel>(initial));
    EXPECT_EQ(form.productSettings()->LogLevel(), TSettingsBase::llError);
    SetGlobalLogLevel(before);
}

// The runner cancels every dialog (returns 0). If the dialog is the language dialog, it first
// feeds it a link object named lblMoreLanguages with Tag 13. The language dialog must pass that
// link on as a help command, opening one languages.html target that carries the link's name as its
// source.
TEST_F(DefaultFormWindow, LanguageDialogLinksAreHelpCommands)
{
    TTestMainWindow& form = start();
    const ModalRunner previous = SetModalRunner([](QDialog& dialog) {
        // dynamic_cast yields null for any other dialog, which is simply cancelled.
        if (auto* languages = dynamic_cast<TTLangForm*>(&dialog)) {
            QObject link;
            link.setObjectName(QStringLiteral("lblMoreLanguages"));
            link.setProperty("Tag", 13);
            languages->event(&link);
        }
        return 0;
    });
    form.Changelanguage1->trigger();
    SetModalRunner(previous);
    ASSERT_EQ(spawned.size(), 1);
    EXPECT_TRUE(spawned[0].contains(QStringLiteral("languages.html"))) << spawned[0].toStdString();
    EXPECT_TRUE(spawned[0].contains(QStringLiteral("source=lblMoreLanguages"))) << spawned[0].toStdString();
}

// A line edit and a plain-text edit are put on the sheetReplacements page, which owns and frees
// them. Each command must act on whichever editor has focus. The test uses the real system
// clipboard and overwrites what it held.
TEST_F(DefaultFormWindow, EditCommandsWorkOnTheFocusedEditor)
{
    TTestMainWindow& form = start();
    auto* edit = new QLineEdit(form.sheetReplacements);
    edit->setText(QStringLiteral("hello"));
    auto* memo = new QPlainTextEdit(form.sheetReplacements);
    memo->setPlainText(QStringLiteral("memo text"));
    form.show();
    // Keyboard focus is only given inside an active window, so the test waits for activation
    // before moving focus between the editors.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    edit->setFocus();
    form.EditSelectAll1->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("hello"));
    form.EditCopy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));

    memo->setFocus();
    // The popup menu's Select All item selects in the plain-text edit just as EditSelectAll1 did
    // in the line edit.
    form.SelectAllMenuItem->trigger();
    form.EditCut1->trigger();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("memo text"));
    form.EditPaste1->trigger();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("memo text"));
}

// With /Q, the program ends when the thread count returns to zero. Reducing at zero does nothing.
// With codes 2 then 0 noted, the first reduction (2→1) does not end the program; the second (1→0)
// ends it with 2, so the later 0 did not replace the earlier nonzero code.
TEST_F(DefaultFormWindow, LastThreadEndsTheProgramWithExitOnCompletion)
{
    TTestMainWindow& form = start({"/Q"});
    form.reduceThreadCount(); // none running: nothing happens
    EXPECT_EQ(form.threadCount, 0);
    EXPECT_FALSE(form.terminatedWith);
    form.increaseThreadCount();
    form.increaseThreadCount();
    form.noteExitCode(2);
    form.noteExitCode(0);
    form.reduceThreadCount();
    EXPECT_FALSE(form.terminatedWith);
    form.reduceThreadCount();
    EXPECT_EQ(form.terminatedWith, 2);
}

// Without /Q, the count going back to zero must not end the program.
TEST_F(DefaultFormWindow, WithoutExitOnCompletionTheProgramGoesOn)
{
    TTestMainWindow& form = start();
    form.increaseThreadCount();
    form.reduceThreadCount();
    EXPECT_FALSE(form.terminatedWith);
}

// While jobs are alive, a termination request is only recorded. Once jobsAlive() turns false and
// lastJobFreed() is called, the terminator runs with the noted code 1.
TEST_F(DefaultFormWindow, TerminationWaitsForTheLastJobThread)
{
    TTestMainWindow& form = start({"/Q"});
    form.alive = true;
    form.noteExitCode(1);
    form.terminateApplication();
    EXPECT_FALSE(form.terminatedWith);
    EXPECT_TRUE(form.terminationRequested());
    form.alive = false;
    form.lastJobFreed();
    EXPECT_EQ(form.terminatedWith, 1);
}

// lastJobFreed() with no termination pending must do nothing. With no job alive,
// terminateApplication() ends the program at once with the noted code.
TEST_F(DefaultFormWindow, FailedStartBeforeAnyJobEndsWithOne)
{
    TTestMainWindow& form = start({"/Q"});
    form.lastJobFreed(); // nothing pending
    EXPECT_FALSE(form.terminatedWith);
    form.noteExitCode(1);
    form.terminateApplication();
    EXPECT_EQ(form.terminatedWith, 1);
}

// A window that frees its job threads with deleteLater: from the thread's
// end (an event) or, once finished, when asked whether jobs are alive (no
// event at all, which no loop would ever free).
class TThreadMainWindow : public TTestMainWindow {
public:
    // Being const does not stop it from scheduling deletion, because job is a QPointer to a
    // non-const thread. The QPointer only becomes null once the deferred delete has actually run,
    // so the query that schedules it still returns true.
    bool jobsAlive() const override
    {
        if (freeWhenAsked && job && job->isFinished())
            job->deleteLater();
        return !job.isNull();
    }
    // The QPointer nulls itself when the thread object is destroyed, which is what ends "alive".
    QPointer<QThread> job;
    bool freeWhenAsked = false;
};

// Each mode uses its own window, not the fixture's, and a thread that sleeps 100 ms.
// LetJobThreadsFinish must return only after the thread object has really been destroyed, whether
// it is freed by a queued deleteLater from finished or by deleteLater scheduled inside
// jobsAlive(). The window is freed at the end of each pass.
TEST_F(DefaultFormWindow, JobThreadsFreedLaterAreWaitedFor)
{
    for (const bool freeWhenAsked : {false, true}) {
        SCOPED_TRACE(freeWhenAsked);
        env->setParameters({});
        auto form = createForm<TThreadMainWindow>();
        form->freeWhenAsked = freeWhenAsked;
        auto* thread = QThread::create([] { QThread::msleep(100); });
        if (!freeWhenAsked)
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        form->job = thread;
        thread->start();
        LetJobThreadsFinish(*form);
        EXPECT_TRUE(form->job.isNull());
    }
}

// Escape is pressed once with no changes and once after changeOccured(). Neither press may close
// or hide the window, ask about saving, or end the program.
TEST_F(DefaultFormWindow, EscapeNeverClosesTheWindow)
{
    TTestMainWindow& form = start();
    form.show();
    for (const bool changed : {false, true}) {
        if (changed)
            form.changeOccured();
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << changed;
        EXPECT_TRUE(messages->shown().empty()) << "no question about saving";
    }
    EXPECT_FALSE(form.terminatedWith.has_value());
}

} // namespace
} // namespace scribane::testing

namespace scribane::testing {
namespace {

// Pictures for a person to look at: with SCRIBANE_SCREENSHOT_DIR set (run
// under a display, e.g. QT_QPA_PLATFORM=xcb xvfb-run -a), the window and its
// menus are saved there as PNG files.
using DefaultFormPicture = DefaultFormTest;

// Skipped unless the folder variable is set. The window is saved as main_window_base.png after 200
// ms to paint. Each of the four menus is then popped up 20,20 inside the window, saved as
// menu_<object name>.png and hidden before the next one.
TEST_F(DefaultFormPicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    TTestMainWindow& form = start({"-debug"});
    form.show();
    QTest::qWait(200);
    ASSERT_TRUE(form.grab().save(QDir(folder).filePath("main_window_base.png")));
    for (QMenu* menu : {form.File1, form.Edit1, form.Options1, form.Help1}) {
        menu->popup(form.mapToGlobal(QPoint(20, 20)));
        QTest::qWait(200);
        ASSERT_TRUE(menu->grab().save(QDir(folder).filePath("menu_" + menu->objectName() + ".png")));
        menu->hide();
    }
}

} // namespace
} // namespace scribane::testing
