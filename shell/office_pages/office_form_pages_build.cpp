// The five pages of the Office window and their controls, with the change
// events that mark the settings as changed.
#include "shell/office_pages/default_office_form.h"

#include "shell/office_pages/date_time_picker.h"
#include "shell/office_pages/file_edit.h"
#include "shell/office_pages/page_controls.h"
#include "shell/grid/search_line_grid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace scribane {

namespace {

// The narrowest the Files and Actions pages' panels get; the pages scroll
// below it instead of squeezing their controls.
constexpr int MinimumPanelWidth = 810;

// Creates an unparented page that only gets its parent when it is added as a tab. The object name
// is how the page and its controls can be found by name later.
QWidget* newPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

// A scroll box filling `page` around a panel that takes the box's client
// size (never less than its own minimum).
QScrollArea* newScrollBox(QWidget* page, const char* name, QWidget* panel)
{
    // If the page already has a layout, it is reused, so a second call on the same page stacks
    // another box under the first. Otherwise a zero-margin vertical layout is made so the box
    // fills the whole page.
    QLayout* layout = page->layout();
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* box = new QScrollArea(page);
    box->setObjectName(QLatin1String(name));
    box->setFrameShape(QFrame::NoFrame);
    // With a resizable widget, the panel follows the viewport's size down to the panel's minimum.
    // Below that the box scrolls: a panel with a minimum width of 810 in a 700-pixel viewport
    // scrolls sideways by about 110 pixels.
    box->setWidgetResizable(true);
    box->setWidget(panel);
    layout->addWidget(box);
    return box;
}

// Unparented like newPage. A panel gets its parent from setWidget, setParent or the layout it is
// put into.
QWidget* newPanel(const char* name)
{
    auto* panel = new QWidget;
    panel->setObjectName(QLatin1String(name));
    return panel;
}

void setPageTexts(QTabWidget* pages, QWidget* page, const QString& caption, const QString& hint, int helpContext)
{
    // Looks the tab up by its widget rather than by its position, so captions stay with the right
    // page whatever order the tabs end up in.
    const int index = pages->indexOf(page);
    pages->setTabText(index, caption);
    // An empty hint leaves both the tab tooltip and the page hint untouched, which is how the
    // Restart and Go pages are given none.
    if (!hint.isEmpty()) {
        pages->setTabToolTip(index, hint);
        setHint(page, hint);
    }
    // The page's help topic for F1.
    page->setProperty("HelpContext", helpContext);
}

// QSpinBox starts at 0 and setRange clamps the value, so a spin box starts at its minimum, for
// example 0 for a range of 0 to 10000.
QSpinBox* newSpinEdit(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    return spin;
}

// A free-text combo accepts typed values. NoInsert keeps pressing Enter from adding the typed text
// to the list, so the list stays the fixed presets.
QComboBox* newComboBox(QWidget* parent, const char* name, bool freeText, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(freeText);
    if (freeText)
        combo->setInsertPolicy(QComboBox::NoInsert);
    // Adding items to an empty combo makes the first one current, so a combo never starts blank.
    combo->addItems(items);
    return combo;
}

TFileEdit* newFileEdit(QWidget* parent, const char* name, TFileEdit::TKind kind)
{
    auto* edit = new TFileEdit(kind, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The picker's kind picks date or time entry. The hint is set through the picker's own setHint,
// not the free setHint used for the other controls.
TDateTimePicker* newPicker(QWidget* parent, const char* name, TDateTimePicker::TKind kind, const QString& hint)
{
    auto* picker = new TDateTimePicker(kind, parent);
    picker->setObjectName(QLatin1String(name));
    picker->setHint(hint);
    return picker;
}

// Password echo mode shows bullets instead of the typed characters. The text itself is kept as
// typed.
QLineEdit* newPasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A row of widgets, the last one taking the rest of the width unless a
// stretch closes the row.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretchAtEnd = false)
{
    // The layout is created without a parent. The caller must hand it to addLayout or setLayout,
    // which then owns it.
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // With a closing stretch, the spare width goes to the stretch and every widget keeps its
    // natural size, as in the ISO revision row.
    if (stretchAtEnd)
        layout->addStretch(1);
    return layout;
}

} // namespace

void TdefaultOfficeForm::buildPages()
{
    // Pages are built before they are ordered and captioned, because both steps look the pages up
    // by widget. The Actions page, sheetReplacements, is not created here: buildActionsPage only
    // fills the page the base window already has.
    buildFilesPage();
    buildActionsPage();
    buildOptionsPage();
    buildRestartPage();
    buildGoPage();

    // The base window's Actions page comes second.
    const QList<QWidget*> order{sheetFiles, sheetReplacements, optionsSheet, tabRestartControl, goSheet};
    // Each pass pins one page at position i; moving a tab shifts the ones between to the right. If
    // sheetReplacements were at 2 with another tab at 1, then at i = 1, at = 2 moves it to 1 and
    // pushes the other to 2. Every page in the list must already be a tab of PageControl. Tabs not
    // in the list end up after index 4.
    for (int i = 0; i < order.size(); ++i) {
        const int at = PageControl->indexOf(order.at(i));
        if (at != i)
            PageControl->tabBar()->moveTab(at, i);
    }
    // The ampersand makes the following character the tab's mnemonic, so Alt+1 to Alt+4 and Alt+G
    // jump to the pages. The last number on each call is stored as the page's HelpContext.
    setPageTexts(PageControl, sheetFiles, QStringLiteral("Step &1. Files to process"),
                 QStringLiteral("This tab is where you specify the files you want to process"), 260);
    setPageTexts(PageControl, sheetReplacements, QStringLiteral("Step &2. Actions"),
                 QStringLiteral("This tab is where you specify one or more search and replace actions"), 210);
    setPageTexts(PageControl, optionsSheet, QStringLiteral("Step &3. Options"),
                 QStringLiteral("This tab is where you specify extra processing options"), 250);
    // The Restart page has a topic of its own: 300 is the Glyphmatch page.
    setPageTexts(PageControl, tabRestartControl, QStringLiteral("Step &4. Restart Control"), QString(), 350);
    setPageTexts(PageControl, goSheet, QStringLiteral("&Go!"), QString(), 340);

    // "Show clipboard contents": the system has no clipboard viewer to open,
    // so the item stays hidden; the command explains why.
    Showclipboardcontents1 = new QAction(QStringLiteral("Show clipboard contents"), this);
    // The action's parent is the window, so adding it to the menu or to the window below only
    // decides where it is listed, not who owns it.
    Showclipboardcontents1->setObjectName(QStringLiteral("Showclipboardcontents1"));
    Showclipboardcontents1->setVisible(false);
    // Options1 may be null; the action is then added to the window itself. It stays hidden either
    // way.
    if (Options1)
        Options1->addAction(Showclipboardcontents1);
    else
        addAction(Showclipboardcontents1);
    connect(Showclipboardcontents1, &QAction::triggered, this, [this] { Showclipboardcontents1Click(); });

    // These builders run after the pages exist. connectPageEvents comes last because it wires
    // controls from every page, including myTree, which none of the page builders above create.
    buildGridArea();
    buildOptionPanel();
    buildGoArea();

    connectPageEvents();
}

void TdefaultOfficeForm::buildFilesPage()
{
    // The Files page is inserted at index 0 while the later pages are appended, so it starts first
    // before the ordering loop runs.
    sheetFiles = newPage("sheetFiles");
    PageControl->insertTab(0, sheetFiles, QString());
    GroupBox1 = newPanel("GroupBox1");
    // Keeps the panel at least MinimumPanelWidth wide; sbFiles scrolls rather than squeezing the
    // grid below.
    GroupBox1->setMinimumWidth(MinimumPanelWidth);
    sbFiles = newScrollBox(sheetFiles, "sbFiles", GroupBox1);
    QWidget* p = GroupBox1;

    pnlHelpFilesToProcess = newHelpText(
        p, "pnlHelpFilesToProcess",
        {QString(), QStringLiteral("This is where you specify which files you want to process."),
         QStringLiteral("Drag & drop files or folders, or specify a starting folder. You can also connect to a "
                        "SharePoint site."),
         QStringLiteral("Remember you can press [F1] for help at any time!"), QString()});

    search_subdir = newCheckBox(p, "search_subdir", QStringLiteral("&Include subfolders"),
                                QStringLiteral("Search for documents in subfolders of the starting folder"));
    lblFilesMethod = newLabel(p, "lblFilesMethod", QStringLiteral("Files method"));
    // All three radio buttons share the parent p, so Qt's auto-exclusivity lets only one be
    // checked at a time. None is checked here.
    scanForFiles = new QRadioButton(QStringLiteral("Scan for files"), p);
    scanForFiles->setObjectName(QStringLiteral("scanForFiles"));
    useTextFile = new QRadioButton(QStringLiteral("Get filenames from a text file"), p);
    useTextFile->setObjectName(QStringLiteral("useTextFile"));
    setHint(useTextFile, QStringLiteral("A text file containing a list of filenames or wildcards, one per line"));
    useListOfFiles = new QRadioButton(QStringLiteral("List of files, folders and wildcards"), p);
    useListOfFiles->setObjectName(QStringLiteral("useListOfFiles"));
    setHint(useListOfFiles, QStringLiteral("Specify each file to process in the list below"));

    Label1 = newLabel(p, "Label1", QStringLiteral("&Start folder"));
    startFolder = newFileEdit(p, "startFolder", TFileEdit::TKind::folder);
    startFolder->setHint(QStringLiteral("Choose the folder to start searching for files in"));
    // The buddy lets the label's mnemonic, Alt+S, move focus to startFolder.
    Label1->setBuddy(startFolder);
    btnSelectSharePointURL = newButton(p, "btnSelectSharePointURL", QStringLiteral("Select Sharepoint URL"));
    Label5 = newLabel(p, "Label5", QStringLiteral("File types"));
    // Editable, so the user can type their own semicolon-separated patterns besides the four
    // presets.
    fileType = newComboBox(p, "fileType", true,
                           {QStringLiteral("*.doc;*.dot;*.rtf"), QStringLiteral("*.html;*.htm"),
                            QStringLiteral("*.txt;*.ans;*.asc"), QStringLiteral("*.wri;*.wpd;*.wps;*.mcw")});
    fileType->setCurrentIndex(0);
    Label5->setBuddy(fileType);
    lblStartDate = newLabel(p, "lblStartDate", QStringLiteral("Start Date"));
    lblEndDate = newLabel(p, "lblEndDate", QStringLiteral("End Date"));
    dtStartDate = newPicker(p, "dtStartDate", TDateTimePicker::TKind::date, QStringLiteral("Check and select start date"));
    dtStartTime = newPicker(p, "dtStartTime", TDateTimePicker::TKind::time, QStringLiteral("Check and select start time"));
    dtEndDate = newPicker(p, "dtEndDate", TDateTimePicker::TKind::date, QStringLiteral("Check and select end date"));
    dtEndTime = newPicker(p, "dtEndTime", TDateTimePicker::TKind::time, QStringLiteral("Check and select end time"));

    // The list file, the extension and the filter are given to the TFileEdit, which uses them for
    // its browse dialog.
    listFilename = newFileEdit(p, "listFilename", TFileEdit::TKind::file);
    listFilename->setDefaultExt(QStringLiteral(".txt"));
    listFilename->setFilter(QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
    listFilename->setDialogTitle(QStringLiteral("Browse for a list file to load"));

    ListOfFiles = new QPlainTextEdit(p);
    ListOfFiles->setObjectName(QStringLiteral("ListOfFiles"));
    // No wrapping and permanent scroll bars keep one entry per line, so long paths scroll instead
    // of breaking across lines.
    ListOfFiles->setLineWrapMode(QPlainTextEdit::NoWrap);
    ListOfFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListOfFiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    importFiles = newButton(p, "importFiles", QStringLiteral("Import currently open files from Microsoft Word"));
    btnAddSharepointURL = newButton(p, "btnAddSharepointURL", QStringLiteral("Add Sharepoint URL"));

    lblSharePoint = newLabel(p, "lblSharePoint", QStringLiteral("SharePoint Server"));
    setHint(lblSharePoint, QStringLiteral("Click here for details on connecting to SharePoint"));
    // The label is made to look like a link: underlined, blue, with a hand cursor. Its click
    // handler is attached in connectPageEvents through onLeftClick.
    QFont linkFont = lblSharePoint->font();
    linkFont.setUnderline(true);
    lblSharePoint->setFont(linkFont);
    lblSharePoint->setStyleSheet(QStringLiteral("color: blue"));
    lblSharePoint->setCursor(Qt::PointingHandCursor);
    lblLoadingSharepointLocation = newLabel(
        p, "lblLoadingSharepointLocation",
        QStringLiteral("Loading SharePoint location. This may take a minute, please wait..."));
    // Starts hidden, so the bottom row shows only the link until the label is made visible.
    lblLoadingSharepointLocation->setVisible(false);

    auto* layout = new QVBoxLayout(p);
    layout->addWidget(pnlHelpFilesToProcess);
    layout->addWidget(search_subdir);
    layout->addWidget(lblFilesMethod);
    layout->addWidget(scanForFiles);
    auto* scan = new QGridLayout;
    // The 24-pixel left margin indents the scan settings under their radio button; the list file
    // row and the file list use the same indent.
    scan->setContentsMargins(24, 0, 0, 0);
    scan->addWidget(Label1, 0, 0);
    // startFolder and fileType span columns 1 and 2, while each date and its time share those
    // columns one apiece. The equal stretch on columns 1 and 2 splits the spare width evenly
    // between date and time.
    scan->addWidget(startFolder, 0, 1, 1, 2);
    scan->addWidget(btnSelectSharePointURL, 0, 3);
    scan->addWidget(Label5, 1, 0);
    scan->addWidget(fileType, 1, 1, 1, 2);
    scan->addWidget(lblStartDate, 2, 0);
    scan->addWidget(dtStartDate, 2, 1);
    scan->addWidget(dtStartTime, 2, 2);
    scan->addWidget(lblEndDate, 3, 0);
    scan->addWidget(dtEndDate, 3, 1);
    scan->addWidget(dtEndTime, 3, 2);
    scan->setColumnStretch(1, 1);
    scan->setColumnStretch(2, 1);
    layout->addLayout(scan);
    layout->addWidget(useTextFile);
    auto* listFile = row({listFilename});
    listFile->setContentsMargins(24, 0, 0, 0);
    layout->addLayout(listFile);
    layout->addWidget(useListOfFiles);
    auto* list = new QGridLayout;
    list->setContentsMargins(24, 0, 0, 0);
    // The file list spans three rows. Row 2 stretches, so the two buttons stay at the top next to
    // the list while it grows.
    list->addWidget(ListOfFiles, 0, 0, 3, 1);
    list->addWidget(importFiles, 0, 1);
    list->addWidget(btnAddSharepointURL, 1, 1);
    list->setRowStretch(2, 1);
    list->setColumnStretch(0, 1);
    // A stretch factor of 1 gives the file list section all the height the other rows leave over.
    layout->addLayout(list, 1);
    layout->addLayout(row({lblSharePoint, lblLoadingSharepointLocation}, true));
}

void TdefaultOfficeForm::buildActionsPage()
{
    // sheetReplacements is the base window's page; no tab is added here, and only the scroll box
    // and its panel are placed into it.
    pnlActionsContainer = newPanel("pnlActionsContainer");
    pnlActionsContainer->setMinimumWidth(MinimumPanelWidth);
    sbActions = newScrollBox(sheetReplacements, "sbActions", pnlActionsContainer);

    pnlHelpActions = newHelpText(
        pnlActionsContainer, "pnlHelpActions",
        {QString(), QStringLiteral("This is where you specify what to search for, and what to replace it with."),
         QStringLiteral("Type each phrase into the table, or reference an Excel search/replace list in our special "
                        "format."),
         QStringLiteral("You can also import and export the table to our special format.")});
    pnlGridArea = newPanel("pnlGridArea");
    // pnlGridArea and sbActionsContainer2 are children of the container. The layout below only
    // decides where they sit.
    pnlGridArea->setParent(pnlActionsContainer);
    pnlActionsContainer2 = newPanel("pnlActionsContainer2");
    // A second scroll area inside the page's own scroll box lets the option panel scroll on its
    // own, apart from the grid.
    sbActionsContainer2 = new QScrollArea(pnlActionsContainer);
    sbActionsContainer2->setObjectName(QStringLiteral("sbActionsContainer2"));
    sbActionsContainer2->setFrameShape(QFrame::NoFrame);
    sbActionsContainer2->setWidgetResizable(true);
    sbActionsContainer2->setWidget(pnlActionsContainer2);

    auto* layout = new QVBoxLayout(pnlActionsContainer);
    layout->addWidget(pnlHelpActions);
    auto* sides = new QHBoxLayout;
    // The grid side takes stretch 1 and so gets all spare width; the option panel's scroll area
    // keeps its size hint, never narrower than 280.
    sides->addWidget(pnlGridArea, 1);
    // Room for the option panel's longest captions.
    sbActionsContainer2->setMinimumWidth(280);
    sides->addWidget(sbActionsContainer2);
    layout->addLayout(sides, 1);
}

void TdefaultOfficeForm::buildOptionsPage()
{
    optionsSheet = newPage("optionsSheet");
    // Appended after the Files page; the ordering loop in buildPages then fixes the final
    // positions.
    PageControl->addTab(optionsSheet, QString());
    QWidget* p = newPanel("pnlOptions");
    sbOptions = newScrollBox(optionsSheet, "sbOptions", p);

    pnlHelpOptions = newHelpText(p, "pnlHelpOptions",
                                 {QString(), QStringLiteral("This is where you can set extra options."),
                                  QStringLiteral("Create backups, set passwords and more")});
    backupMode = newCheckBox(p, "backupMode", QStringLiteral("Backup mode"),
                             QStringLiteral("Keep a copy of the original file"));
    retainFileDates = newCheckBox(p, "retainFileDates", QStringLiteral("Retain file Modified dates"),
                                  QStringLiteral("Modify a file without changing file date"));
    retainLastAccess = newCheckBox(p, "retainLastAccess", QStringLiteral("Retain file Last Access dates"),
                                   QStringLiteral("Modify a file without changing Last Access date"));
    LongestFirst = newCheckBox(p, "LongestFirst", QStringLiteral("Process longest 'Find What' strings first"),
                               QStringLiteral("Useful when one \"Find What\" is included in another one."));
    allowAlerts = newCheckBox(p, "allowAlerts", QStringLiteral("Allow alerts"),
                              QStringLiteral("When alerts are disabled, the dialog box default is chosen"));
    readOnly = newCheckBox(p, "readOnly", QStringLiteral("Process read only files"),
                           QStringLiteral("Also process read only files"));
    keepVisible = newCheckBox(p, "keepVisible",
                              QStringLiteral("Keep Microsoft Word visible while changes are being made"),
                              QStringLiteral("Slower, but handy for debugging"));
    acceptRevisions = newCheckBox(
        p, "acceptRevisions", QStringLiteral("Accept revisions"),
        QStringLiteral("Accept revisions before processing - otherwise they can prevent matches from being found"));
    disableAddins = newCheckBox(p, "disableAddins", QStringLiteral("Disable addins"),
                                QStringLiteral("Disable any AddIns to prevent them interfering with the process"));
    preventOverlap = newCheckBox(p, "preventOverlap", QStringLiteral("Prevent overlap of search/replaces"),
                                 QStringLiteral("Prevent chaining of search/replaces where a early replace gets "
                                                "changed by a subsequent search"));
    Label8 = newLabel(p, "Label8", QStringLiteral("Password for open"));
    password = newPasswordEdit(p, "password");
    Label8->setBuddy(password);
    Label2 = newLabel(p, "Label2", QStringLiteral("Password to unprotect"));
    unprotectPassword = newPasswordEdit(p, "unprotectPassword");
    Label2->setBuddy(unprotectPassword);
    // The product's window shows them when its documents can be protected.
    Label2->setVisible(false);
    unprotectPassword->setVisible(false);

    isoGroup = new QGroupBox(QStringLiteral(" ISO-9001 version control "), p);
    isoGroup->setObjectName(QStringLiteral("isoGroup"));
    LabelRevision = newLabel(isoGroup, "LabelRevision", QStringLiteral("'Revision' document property name"));
    isoName = new QLineEdit(isoGroup);
    isoName->setObjectName(QStringLiteral("isoName"));
    setHint(isoName, QStringLiteral("The name of the Microsoft Word custom document property containing the "
                                    "revision number"));
    LabelRevision->setBuddy(isoName);
    LabelBy = newLabel(isoGroup, "LabelBy", QStringLiteral("by"));
    // The free-text combo offers 1.0 and 0.1 but also takes any typed increment.
    isoIncrement = newComboBox(isoGroup, "isoIncrement", true, {QStringLiteral("1.0"), QStringLiteral("0.1")});
    setHint(isoIncrement, QStringLiteral("The amount to increase the revision by when a change occurs"));
    isoGroup->setLayout(row({LabelRevision, isoName, LabelBy, isoIncrement}, true));

    auto* layout = new QVBoxLayout(p);
    layout->addWidget(pnlHelpOptions);
    // The list order is the order the check boxes appear on the page.
    for (QWidget* box : {static_cast<QWidget*>(backupMode), static_cast<QWidget*>(retainFileDates),
                         static_cast<QWidget*>(retainLastAccess), static_cast<QWidget*>(LongestFirst),
                         static_cast<QWidget*>(allowAlerts), static_cast<QWidget*>(readOnly),
                         static_cast<QWidget*>(keepVisible), static_cast<QWidget*>(acceptRevisions),
                         static_cast<QWidget*>(disableAddins), static_cast<QWidget*>(preventOverlap)})
        layout->addWidget(box);
    auto* passwords = new QGridLayout;
    passwords->addWidget(Label8, 0, 0);
    passwords->addWidget(password, 0, 1);
    passwords->addWidget(Label2, 1, 0);
    passwords->addWidget(unprotectPassword, 1, 1);
    // The stretch in the empty third column keeps both password fields at their natural width
    // instead of the full panel width.
    passwords->setColumnStretch(2, 1);
    layout->addLayout(passwords);
    layout->addWidget(isoGroup);
    // The closing stretch keeps every option at the top when the page is taller than its content.
    layout->addStretch(1);
}

void TdefaultOfficeForm::buildRestartPage()
{
    tabRestartControl = newPage("tabRestartControl");
    PageControl->addTab(tabRestartControl, QString());
    QWidget* p = newPanel("pnlRestart");
    sbRestart = newScrollBox(tabRestartControl, "sbRestart", p);

    pnlHelpRestart = newHelpText(
        p, "pnlHelpRestart",
        {QString(), QStringLiteral("This is where you specify restart options."),
         QStringLiteral("Restart is very important for large (200+ files) or long-running jobs (30 minutes+)")});

    grpRestartControl = new QGroupBox(QStringLiteral(" Restart Control "), p);
    grpRestartControl->setObjectName(QStringLiteral("grpRestartControl"));
    // The label's text says the named file itself is excluded: processing resumes with the file
    // after it.
    lblRestart = newLabel(grpRestartControl, "lblRestart", QStringLiteral("File to restart after (ie excludes this file)"));
    restartFilename = newFileEdit(grpRestartControl, "restartFilename", TFileEdit::TKind::file);
    restartFilename->setHint(
        QStringLiteral("Restart processing after this file - skip it and all files before it"));
    restartFilename->setDialogTitle(QStringLiteral("Browse for Application"));
    lblRestart->setBuddy(restartFilename);
    auto* restart = new QGridLayout(grpRestartControl);
    restart->addWidget(lblRestart, 0, 0);
    restart->addWidget(restartFilename, 0, 1);
    restart->setColumnStretch(1, 1);

    grpWordControl = new QGroupBox(QStringLiteral(" Microsoft Word Control "), p);
    grpWordControl->setObjectName(QStringLiteral("grpWordControl"));
    QWidget* g = grpWordControl;
    Label3 = newLabel(g, "Label3",
                      QStringLiteral("Version of Microsoft Word to invoke (use ONLY with multiple MS Word installations)"));
    appVersion = newComboBox(g, "appVersion", false,
                             {QStringLiteral("Automatic"), QStringLiteral("Word 98"), QStringLiteral("Word 2000"),
                              QStringLiteral("Word 2002"), QStringLiteral("Word XP")});
    Label3->setBuddy(appVersion);
    RestartDocCountLabel = newLabel(
        g, "RestartDocCountLabel", QStringLiteral("Restart Microsoft Word after this many documents (0 for never)"));
    // With a range of 0 to 10000, the spin box starts at 0, which the label gives as "never".
    // autoKillSeconds below works the same way, with 0 meaning ignore.
    RestartDocCount = newSpinEdit(g, "RestartDocCount", 0, 10000);
    RestartDocCountLabel->setBuddy(RestartDocCount);
    autoKillLabel = newLabel(g, "autoKillLabel",
                             QStringLiteral("Restart Microsoft Word automatically if unresponsive for this many "
                                            "seconds (0 to ignore)"));
    autoKillSeconds = newSpinEdit(g, "autoKillSeconds", 0, 10000);
    autoKillLabel->setBuddy(autoKillSeconds);
    officeLocation = newLabel(g, "officeLocation",
                              QStringLiteral("Location of WINWORD.EXE (to restart from catastrophic failures)"));
    ExeLocation = newFileEdit(g, "ExeLocation", TFileEdit::TKind::file);
    ExeLocation->setDefaultExt(QStringLiteral(".exe"));
    ExeLocation->setFilter(QStringLiteral("Executable files (*.exe)|*.exe"));
    ExeLocation->setDialogTitle(QStringLiteral("Browse for Application"));
    officeLocation->setBuddy(ExeLocation);
    auto* word = new QGridLayout(g);
    word->addWidget(Label3, 0, 0);
    word->addWidget(appVersion, 0, 1);
    word->addWidget(RestartDocCountLabel, 1, 0);
    word->addWidget(RestartDocCount, 1, 1);
    word->addWidget(autoKillLabel, 2, 0);
    word->addWidget(autoKillSeconds, 2, 1);
    word->addWidget(officeLocation, 3, 0);
    // ExeLocation spans columns 1 and 2, and column 2 carries the stretch. The path field takes
    // the spare width while the combo and spin boxes stay narrow in column 1.
    word->addWidget(ExeLocation, 3, 1, 1, 2);
    word->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(p);
    layout->addWidget(pnlHelpRestart);
    layout->addWidget(grpRestartControl);
    layout->addWidget(grpWordControl);
    layout->addStretch(1);
}

void TdefaultOfficeForm::buildGoPage()
{
    // The Go page has no scroll box; its layout sits directly on goSheet.
    goSheet = newPage("goSheet");
    PageControl->addTab(goSheet, QString());
    pnlHelpGo = newHelpText(goSheet, "pnlHelpGo",
                            {QString(), QStringLiteral("Your job is now ready!"),
                             QStringLiteral("Now choose if you want to just search, or search and replace"), QString()});
    linkReport = newCheckBox(goSheet, "linkReport", QStringLiteral("Generate a hyperlink report"),
                             QStringLiteral("Includes before and after values"));
    pnlGoArea = newPanel("pnlGoArea");
    pnlGoArea->setParent(goSheet);
    auto* layout = new QVBoxLayout(goSheet);
    layout->addWidget(pnlHelpGo);
    layout->addWidget(linkReport);
    // pnlGoArea takes the remaining height. Its contents come from buildGoArea, which runs after
    // this page is built.
    layout->addWidget(pnlGoArea, 1);
}

void TdefaultOfficeForm::connectPageEvents()
{
    // Edits by the user mark the settings as changed. "File to restart
    // after" has no change event of its own.
    auto changed = [this](QObject* sender) { return [this, sender] { changeOccured(sender); }; };
    // toggled fires for setChecked calls as well as clicks, so any check box changed from code
    // also reaches changeOccured. backupMode is not in this list; it has its own handler below.
    for (QCheckBox* box : {search_subdir, retainFileDates, retainLastAccess, LongestFirst, allowAlerts, readOnly,
                           keepVisible, acceptRevisions, disableAddins, preventOverlap, linkReport})
        connect(box, &QCheckBox::toggled, this, changed(box));
    // listFilename and ExeLocation mark the change in listFilenameChange.
    connect(startFolder, &TFileEdit::textChanged, this, changed(startFolder));
    for (TDateTimePicker* picker : {dtStartDate, dtStartTime, dtEndDate, dtEndTime})
        connect(picker, &TDateTimePicker::changed, this, changed(picker));
    // QLineEdit::textChanged fires on setText too, not only when the user types.
    for (QLineEdit* edit : {password, unprotectPassword, isoName})
        connect(edit, &QLineEdit::textChanged, this, changed(edit));
    for (QSpinBox* spin : {RestartDocCount, autoKillSeconds})
        connect(spin, &QSpinBox::valueChanged, this, changed(spin));
    // activated fires only when the user picks an item, never for setCurrentIndex. For editable
    // combos, textEdited adds typing in the edit field, again user input only.
    for (QComboBox* combo : {fileType, isoIncrement, appVersion}) {
        connect(combo, &QComboBox::activated, this, changed(combo));
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, changed(combo));
    }
    // textChanged fires for setPlainText as well as for typing.
    connect(ListOfFiles, &QPlainTextEdit::textChanged, this, changed(ListOfFiles));

    // clicked fires only for user clicks, not for setChecked. All three buttons go to the same
    // handler.
    for (QRadioButton* button : {scanForFiles, useTextFile, useListOfFiles})
        connect(button, &QRadioButton::clicked, this, [this] { scanForFilesClick(); });
    connect(backupMode, &QCheckBox::toggled, this, [this] { backupModeClick(); });

    // The Files page's helpers (office_form_files_page.cpp).
    auto guarded = [this](std::function<void()> command) { return [this, command] { runGuarded(command); }; };
    connect(importFiles, &QPushButton::clicked, this, guarded([this] { importFilesClick(); }));
    for (QPushButton* button : {btnAddSharepointURL, btnSelectSharePointURL})
        connect(button, &QPushButton::clicked, this, guarded([this, button] { btnAddSharepointURLClick(button); }));
    connect(startFolder, &TFileEdit::doubleClicked, this, guarded([this] { startFolderDblClick(); }));
    // The two edits share handlers whose closures capture only this, so the handlers are not told
    // which edit fired.
    for (TFileEdit* edit : {listFilename, ExeLocation}) {
        connect(edit, &TFileEdit::textChanged, this, guarded([this] { listFilenameChange(); }));
        connect(edit, &TFileEdit::doubleClicked, this, guarded([this] { listFilenameDblClick(); }));
    }
    onLeftClick(lblSharePoint, guarded([this] { lblSharePointClick(); }));

    // The option panel shows a line only while one is focused or selected.
    connect(myTree, &QTreeWidget::currentItemChanged, this, [this] { updateOptionPanelEnabled(); });
    connect(myTree, &QTreeWidget::itemSelectionChanged, this, [this] { updateOptionPanelEnabled(); });
    // Sets the panel's initial state before either signal has fired.
    updateOptionPanelEnabled();
}

} // namespace scribane
