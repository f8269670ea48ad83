// The main window's frame: controls, menus, tool bar, the help and web
// commands and the small window commands. Start-up and the command line are
// in default_form_start.cpp, settings files, title and closing in
// default_form_files.cpp.
#include "shell/main_window/default_form.h"

#include "foundation/context/form_info.h"
#include "foundation/files/shell_open.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/threads/messages.h"
#include "foundation/windows/guarded_command.h"
#include "foundation/windows/unseen_windows.h"
#include "jobmodel/settings_base.h"
#include "shell/periphery/about_box.h"
#include "shell/main_window/edit_target.h"
#include "shell/periphery/help_command.h"
#include "shell/periphery/help_panel.h"
#include "shell/periphery/tip_of_the_day.h"
#include "shell/periphery/update_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace scribane {

namespace {

// The main windows that exist, in the order they were made.
std::vector<QPointer<TdefaultForm>>& openForms()
{
    static std::vector<QPointer<TdefaultForm>> forms;
    return forms;
}

void setHint(QAction* action, const QString& hint)
{
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

QAction* newAction(QObject* owner, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QMenu* newMenu(QWidget* parent, const char* name, const QString& caption)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

QAction* newSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QLatin1String(name));
    return separator;
}

} // namespace

TdefaultForm::TdefaultForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    openForms().emplace_back(this);
    applicationTerminator = [](int code) {
        // Queued: the program may be asked to end before its loop runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    };
    setMinimumSize(750, 500);
    resize(820, 660);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);

    auto* scrollBox = new QScrollArea(this);
    scrollBox->setObjectName(QStringLiteral("sbMainContainer"));
    scrollBox->setFrameShape(QFrame::NoFrame);
    scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox->setWidgetResizable(true);
    sbMainContainer = scrollBox;
    layout->addWidget(scrollBox);

    // The main panel follows the window but never gets smaller than
    // 800 x 600: below that it is clipped.
    pnlMainContainer = new QWidget;
    pnlMainContainer->setObjectName(QStringLiteral("pnlMainContainer"));
    pnlMainContainer->setMinimumSize(800, 600);
    auto* panelLayout = new QVBoxLayout(pnlMainContainer);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    buildEditActions();
    buildToolBar();
    panelLayout->addWidget(CoolBar1);

    auto* splitter = new QSplitter(Qt::Horizontal, pnlMainContainer);
    splitter->setObjectName(QStringLiteral("helpPanelSplitter"));
    splitter->setChildrenCollapsible(false);
    helpPanelSplitter = splitter;
    PageControl = new QTabWidget(splitter);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // A click on a page's tab gives the tabs the keyboard, so F1 then opens
    // that page's topic.
    PageControl->tabBar()->setFocusPolicy(Qt::StrongFocus);
    sheetReplacements = new QWidget;
    sheetReplacements->setObjectName(QStringLiteral("sheetReplacements"));
    PageControl->addTab(sheetReplacements, QStringLiteral("&1. Actions"));
    helpPanelLocation = new QWidget(splitter);
    helpPanelLocation->setObjectName(QStringLiteral("helpPanelLocation"));
    auto* helpLayout = new QVBoxLayout(helpPanelLocation);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    helpPanelLocation->hide();
    splitter->addWidget(PageControl);
    splitter->addWidget(helpPanelLocation);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    panelLayout->addWidget(splitter, 1);

    tipsPanel = new QWidget(pnlMainContainer);
    tipsPanel->setObjectName(QStringLiteral("tipsPanel"));
    auto* tipsLayout = new QVBoxLayout(tipsPanel);
    tipsLayout->setContentsMargins(0, 0, 0, 0);
    tipsPanel->hide();
    panelLayout->addWidget(tipsPanel);

    StatusBar = new QStatusBar(pnlMainContainer);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    panelLayout->addWidget(StatusBar);
    scrollBox->setWidget(pnlMainContainer);

    buildMenus();

    FormInfo1 = new TFormInfo(this);
    FormInfo1->setObjectName(QStringLiteral("FormInfo1"));
    FormInfo1->Company = QStringLiteral("Quorvel");
    FormInfo1->FormName = QStringLiteral("Form1");
    FormInfo1->recordSize = true;
    FormInfo1->recordPosition = true;
    // Loaded by FormCreate, once the application context exists.
    FormInfo1->AutoLoad = false;

    connect(PageControl, &QTabWidget::currentChanged, this, [this] { runGuarded([this] { PageControlChange(); }); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            runGuarded([this] { ApplicationEvents1Activate(); });
    });
}

TdefaultForm::~TdefaultForm()
{
    // The per-user window data (recent files, language, tips) are saved as
    // the window goes.
    try {
        if (!FRegistrySavedAtEnd)
            saveRegistry();
    } catch (...) {
        DefaultLogger()->logError(QStringLiteral("saving the per-user window data at the end"));
    }
    auto& forms = openForms();
    std::erase_if(forms, [this](const QPointer<TdefaultForm>& form) { return form.isNull() || form == this; });
}

void TdefaultForm::buildEditActions()
{
    EditCut1 = newAction(this, "EditCut1", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopy1 = newAction(this, "EditCopy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPaste1 = newAction(this, "EditPaste1", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    EditSelectAll1 =
        newAction(this, "EditSelectAll1", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    const std::pair<QAction*, void (TdefaultForm::*)()> handlers[] = {
        {EditCut1, &TdefaultForm::Cut1Click},
        {EditCopy1, &TdefaultForm::Copy1Click},
        {EditPaste1, &TdefaultForm::Paste1Click},
        {EditSelectAll1, &TdefaultForm::SelectAllClick},
    };
    for (const auto& [action, handler] : handlers) {
        action->setProperty("Category", QStringLiteral("Edit"));
        // A line or text editor with the focus takes these keys itself.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    }
}

void TdefaultForm::buildToolBar()
{
    CoolBar1 = new QWidget(pnlMainContainer);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* band = new QHBoxLayout(CoolBar1);
    band->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    band->addWidget(ToolBar1);
    band->addStretch(1);

    const auto button = [this](const char* name, QStyle::StandardPixmap icon, const QString& hint) {
        auto* toolButton = new QToolButton(ToolBar1);
        toolButton->setObjectName(QLatin1String(name));
        toolButton->setIcon(style()->standardIcon(icon));
        toolButton->setToolTip(hint);
        toolButton->setStatusTip(hint);
        toolButton->setAutoRaise(true);
        ToolBar1->addWidget(toolButton);
        return toolButton;
    };
    ToolButton2 = button("ToolButton2", QStyle::SP_DialogOpenButton, QStringLiteral("Open a settings file"));
    ToolButton3 = button("ToolButton3", QStyle::SP_DialogSaveButton, QStringLiteral("Save the current settings"));
    ToolButton5 = button("ToolButton5", QStyle::SP_DialogHelpButton, QStringLiteral("Help"));
    SetHelpTag(ToolButton5, 0);
    connect(ToolButton2, &QToolButton::clicked, this, [this] { runGuarded([this] { Open1Click(); }); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { runGuarded([this] { Save1Click(); }); });
    connect(ToolButton5, &QToolButton::clicked, this,
            [this] { runGuarded([this] { Usermanual1Click(ToolButton5); }); });
}

void TdefaultForm::buildMenus()
{
    const auto onTrigger = [this](QAction* action, void (TdefaultForm::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    const auto helpItem = [this](QAction* action, int tag) {
        SetHelpTag(action, tag);
        connect(action, &QAction::triggered, this, [this, action] { runGuarded([this, action] { Usermanual1Click(action); }); });
    };

    // File
    File1 = newMenu(MainMenu1, "File1", QStringLiteral("&File"));
    MainMenu1->addMenu(File1);
    Open1 = newAction(File1, "Open1", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    setHint(Open1, QStringLiteral("Open a Scribane settings file"));
    onTrigger(Open1, &TdefaultForm::Open1Click);
    File1->addAction(Open1);
    Recentfiles1 = newMenu(File1, "Recentfiles1", QStringLiteral("&Recent files"));
    Recentfiles1->setEnabled(false);
    File1->addMenu(Recentfiles1);
    Save1 = newAction(File1, "Save1", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    setHint(Save1, QStringLiteral("Save a Scribane settings file"));
    onTrigger(Save1, &TdefaultForm::Save1Click);
    File1->addAction(Save1);
    Saveas1 = newAction(File1, "Saveas1", QStringLiteral("Save as..."));
    setHint(Saveas1, QStringLiteral("Save current Scribane settings to a new file"));
    onTrigger(Saveas1, &TdefaultForm::Saveas1Click);
    File1->addAction(Saveas1);
    Sendto1 = newAction(File1, "Sendto1", QStringLiteral("Send to..."));
    onTrigger(Sendto1, &TdefaultForm::Sendto1Click);
    File1->addAction(Sendto1);
    N1 = newSeparator(File1, "N1");
    Exit1 = newAction(File1, "Exit1", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_F4));
    setHint(Exit1, QStringLiteral("Close this program"));
    onTrigger(Exit1, &TdefaultForm::Exit1Click);
    File1->addAction(Exit1);

    // Edit: menu items on the four edit actions (the actions hold the keys).
    Edit1 = newMenu(MainMenu1, "Edit1", QStringLiteral("&Edit"));
    MainMenu1->addMenu(Edit1);
    const std::pair<QAction**, QAction*> items[] = {
        {&CutMenuItem, EditCut1},
        {&CopyMenuItem, EditCopy1},
        {&PasteMenuItem, EditPaste1},
        {&SelectAllMenuItem, EditSelectAll1},
    };
    const char* itemNames[] = {"CutMenuItem", "CopyMenuItem", "PasteMenuItem", "SelectAllMenuItem"};
    int index = 0;
    for (const auto& [item, action] : items) {
        QAction* menuItem = newAction(Edit1, itemNames[index++], action->text(), action->shortcut());
        // Shown in the menu; active only while the menu itself has the keys.
        menuItem->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::changed, menuItem, [menuItem, action = action] {
            menuItem->setText(action->text());
            menuItem->setEnabled(action->isEnabled());
        });
        connect(menuItem, &QAction::triggered, action, &QAction::trigger);
        Edit1->addAction(menuItem);
        *item = menuItem;
    }

    // Options
    Options1 = newMenu(MainMenu1, "Options1", QStringLiteral("&Options"));
    MainMenu1->addMenu(Options1);
    Changelanguage1 = newAction(Options1, "Changelanguage1", QStringLiteral("&Change language..."));
    onTrigger(Changelanguage1, &TdefaultForm::Changelanguage1Click);
    Options1->addAction(Changelanguage1);
    Setapplicaitonloglevel1 = newAction(Options1, "Setapplicaitonloglevel1", QStringLiteral("&Set application loglevel"));
    Setapplicaitonloglevel1->setVisible(false);
    onTrigger(Setapplicaitonloglevel1, &TdefaultForm::Setapplicaitonloglevel1Click);
    Options1->addAction(Setapplicaitonloglevel1);

    // Help
    Help1 = newMenu(MainMenu1, "Help1", QStringLiteral("&Help"));
    MainMenu1->addMenu(Help1);
    Contents1 = newAction(Help1, "Contents1", QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1));
    helpItem(Contents1, 0);
    Help1->addAction(Contents1);
    Index1 = newAction(Help1, "Index1", QStringLiteral("&Index"));
    helpItem(Index1, 9);
    Help1->addAction(Index1);
    ShowTipoftheDay1 = newAction(Help1, "ShowTipoftheDay1", QStringLiteral("Show Tip of the Day"));
    ShowTipoftheDay1->setCheckable(true);
    connect(ShowTipoftheDay1, &QAction::triggered, this,
            [this] { runGuarded([this] { ShowTipoftheDay1Click(ShowTipoftheDay1); }); });
    Help1->addAction(ShowTipoftheDay1);
    On_the_web = newSeparator(Help1, "On_the_web");
    ScribaneHomePage1 = newAction(Help1, "ScribaneHomePage1", QStringLiteral("xx Home Page"));
    helpItem(ScribaneHomePage1, 6);
    Help1->addAction(ScribaneHomePage1);
    QuorvelontheWeb1 = newAction(Help1, "QuorvelontheWeb1", QStringLiteral("Quorvel on the Web"));
    helpItem(QuorvelontheWeb1, 7);
    Help1->addAction(QuorvelontheWeb1);
    SubscribetoScribaneupdatelist1 =
        newAction(Help1, "SubscribetoScribaneupdatelist1", QStringLiteral("Subscribe to xx update list"));
    helpItem(SubscribetoScribaneupdatelist1, 10);
    SubscribetoScribaneupdatelist1->setVisible(false);
    Help1->addAction(SubscribetoScribaneupdatelist1);
    Technicalsupport1 = newAction(Help1, "Technicalsupport1", QStringLiteral("Technical support"));
    helpItem(Technicalsupport1, 8);
    Help1->addAction(Technicalsupport1);
    TellAFriend = newAction(Help1, "TellAFriend", QStringLiteral("Tell a Friend"));
    helpItem(TellAFriend, 14);
    Help1->addAction(TellAFriend);
    N2 = newSeparator(Help1, "N2");
    Checkwebforupdates1 = newAction(Help1, "Checkwebforupdates1", QStringLiteral("Check web for xx updates"));
    onTrigger(Checkwebforupdates1, &TdefaultForm::Checkwebforupdates1Click);
    Help1->addAction(Checkwebforupdates1);
    About1 = newAction(Help1, "About1", QStringLiteral("&About..."));
    onTrigger(About1, &TdefaultForm::About1Click);
    Help1->addAction(About1);

    // Menu keys work while the menus are closed.
    for (QAction* action : {Open1, Save1, Exit1, Contents1})
        addAction(action);
}

void TdefaultForm::runGuarded(const std::function<void()>& command)
{
    RunGuarded(command);
}

// ---------------------------------------------------------------- help and web

void TdefaultForm::Usermanual1Click(QObject* Sender)
{
    FUserManualClick = true;
    try {
        handleHelpCommand(
            Sender, [this](const QString& message, const QString& target) { spawnApp(message, target); },
            [this](QList<TSupportAttachment>& info, QString& appName, QString& appVersion) {
                getSupportInfo(info, appName, appVersion);
            });
    } catch (...) {
        FUserManualClick = false;
        throw;
    }
    FUserManualClick = false;
}

void TdefaultForm::spawnApp(const QString& message, const QString& target)
{
    (void)message;
    ShellOpen(target);
}

void TdefaultForm::onAboutButton(QObject* Sender, int which)
{
    const int tag = which == 3 ? 7 : which == 4 ? 4 : 0;
    if (Sender)
        SetHelpTag(Sender, tag);
    // The about box's own loop runs this: a failure must end here.
    runGuarded([this, Sender] { Usermanual1Click(Sender); });
}

// ---------------------------------------------------------------- small commands

void TdefaultForm::Exit1Click()
{
    close();
}

void TdefaultForm::Cut1Click()
{
    RunEditCommand(TEditCommand::cut);
}

void TdefaultForm::Copy1Click()
{
    RunEditCommand(TEditCommand::copy);
}

void TdefaultForm::Paste1Click()
{
    RunEditCommand(TEditCommand::paste);
}

void TdefaultForm::SelectAllClick()
{
    RunEditCommand(TEditCommand::selectAll);
}

void TdefaultForm::Changelanguage1Click()
{
    ChooseLanguage([this](QObject* sender) { runGuarded([this, sender] { Usermanual1Click(sender); }); });
}

void TdefaultForm::Setapplicaitonloglevel1Click()
{
    if (!settings)
        return;
    const TLogLevel level = ChooseLogLevel(static_cast<TLogLevel>(settings->LogLevel()));
    settings->SetLogLevel(static_cast<TSettingsBase::TLogLevelName>(level));
}

void TdefaultForm::Sendto1Click()
{
    sendEmail(false);
}

void TdefaultForm::sendEmail(bool toSupport)
{
    const TRegistration& context = GetRegistration();
    sendSupportEmail(TRegistration::supportEmail(), context.programName, context.version, toSupport,
                     [this](QList<TSupportAttachment>& info, QString& appName, QString& appVersion) {
                         getSupportInfo(info, appName, appVersion);
                     });
}

void TdefaultForm::Checkwebforupdates1Click()
{
    TupdateForm::showNew();
}

void TdefaultForm::About1Click()
{
    auto box = createForm<TABox>(this);
    box->exec();
}

void TdefaultForm::ApplicationEvents1Activate()
{
    checkForUpdatesIfDue();
}

void TdefaultForm::createHelpPanel()
{
    // Where nobody sees the window the panel, only ever looked at, is not
    // made.
    if (helpPanel || WindowsUnseen())
        return;
    auto panel = createForm<ThelpPanelForm>(helpPanelLocation);
    helpPanel = panel.release();
    helpPanel->prompt->setText(Format(helpPanel->prompt->text(), {GetProgramName()}));
    helpPanelLocation->layout()->addWidget(helpPanel);
    helpPanel->OnClick = [this](QObject* Sender) { runGuarded([this, Sender] { Usermanual1Click(Sender); }); };
    helpPanel->show();
}

void TdefaultForm::ShowTipoftheDay1Click(QObject* Sender)
{
    const bool on = Sender == ShowTipoftheDay1 ? !showTips() : true;
    setShowTips(on);
    ShowTipoftheDay1->setChecked(on);
    if (!on) {
        if (tipOfTheDay)
            tipOfTheDay->hideTips();
        return;
    }
    if (!tipOfTheDay) {
        tipOfTheDay = new TfTipOfTheDay(tipsPanel);
        tipsPanel->layout()->addWidget(tipOfTheDay);
    } else if (tipOfTheDay->isVisible()) {
        return;
    }
    tipsPanel->show();
    tipOfTheDay->turnOn({[this] { return currentTip(); }, [this](int value) { setCurrentTip(value); },
                         [this](bool value) { setShowTips(value); }});
}

void TdefaultForm::DisplayHint(const QString& hint)
{
    if (!hint.isEmpty())
        setStatusText(hint);
}

void TdefaultForm::PageControlChange()
{
    if (QWidget* page = PageControl->currentWidget())
        setStatusText(page->toolTip());
}

void TdefaultForm::FormResize()
{
    if (FTag == -1)
        return;
    const QRect outer = frameGeometry();
    setStatusText(Format(QStringLiteral("Width: %d  Height: %d"), {outer.width(), outer.height()}));
}

QString TdefaultForm::statusText() const
{
    return StatusBar->currentMessage();
}

void TdefaultForm::setStatusText(const QString& text)
{
    StatusBar->showMessage(text);
}

void TdefaultForm::resizeEvent(QResizeEvent* event)
{
    TBaseForm::resizeEvent(event);
    runGuarded([this] { FormResize(); });
}

bool TdefaultForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (event->type() == static_cast<QEvent::Type>(afterCreateEventType())) {
        runAfterCreate();
        return true;
    }
    return TBaseForm::event(event);
}

TdefaultForm* FirstDefaultForm()
{
    for (const QPointer<TdefaultForm>& form : openForms())
        if (form)
            return form.data();
    return nullptr;
}

} // namespace scribane
