// Language files translate the main window's controls by their names: every
// component the window is known by must be found under its name.
#include "shell/main_window/main_form.h"

#include <QAction>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace scribane {
namespace {

// Every name is matched exactly, case included, so a renamed control or action must be renamed
// both here and in the language files; the groups follow the parts of the window the names belong
// to.
const char* const kComponentNames[] = {
    // the base window
    "sbMainContainer", "pnlMainContainer", "ToolBar1", "ToolButton2", "ToolButton3", "ToolButton5", "PageControl",
    "sheetReplacements", "helpPanelLocation", "helpPanelSplitter", "StatusBar", "MainMenu1", "File1", "Open1",
    "Recentfiles1", "Save1", "Saveas1", "Sendto1", "Exit1", "Edit1", "EditCut1", "EditCopy1", "EditPaste1",
    "EditSelectAll1", "Options1", "Changelanguage1", "Setapplicaitonloglevel1", "Help1", "Contents1", "Index1",
    "ShowTipoftheDay1", "ScribaneHomePage1", "QuorvelontheWeb1", "SubscribetoScribaneupdatelist1",
    "Technicalsupport1", "TellAFriend", "Checkwebforupdates1", "About1",
    // the pages
    "sheetFiles", "sbFiles", "pnlHelpFilesToProcess", "GroupBox1", "search_subdir", "lblFilesMethod", "scanForFiles",
    "useTextFile", "useListOfFiles", "Label1", "startFolder", "Label5", "fileType", "lblStartDate", "lblEndDate",
    "dtStartDate", "dtStartTime", "dtEndDate", "dtEndTime", "listFilename", "ListOfFiles", "importFiles",
    "btnAddSharepointURL", "btnSelectSharePointURL", "lblSharePoint", "sbActions", "pnlHelpActions",
    "pnlActionsContainer", "optionsSheet", "sbOptions", "pnlHelpOptions", "backupMode", "retainFileDates",
    "retainLastAccess", "LongestFirst", "allowAlerts", "readOnly", "keepVisible", "acceptRevisions", "disableAddins",
    "preventOverlap", "Label8", "password", "Label2", "unprotectPassword", "isoName", "LabelRevision", "LabelBy",
    "isoIncrement", "tabRestartControl", "sbRestart", "pnlHelpRestart", "restartFilename", "lblRestart",
    "appVersion", "Label3", "RestartDocCount", "RestartDocCountLabel", "autoKillSeconds", "autoKillLabel",
    "ExeLocation", "officeLocation", "goSheet", "pnlHelpGo", "linkReport", "Showclipboardcontents1",
    // the grid
    "myTree", "checkFromGrid", "checkFromFile", "editFromFilename", "lblImportFormat", "lblIncrementalSearch",
    "gridButtonsPanel", "pnlUseFile", "pmnuMyTree", "mnuiSearch", "addNode", "btnInsert", "deleteButton",
    "copyButton", "clearButton", "Importsearchreplacelist2", "Exportsearchreplacelist2",
    "Removeleadingtrailingspaces2", "TAB", "BackTab",
    // job start
    "Search", "Replace", "buttonFind", "buttonReplace", "MonitorOffice", "detectOfficePanel", "closeOfficeApp",
    "btnTerminate",
    // the option panel
    "sbActionsContainer2", "pnlActionsContainer2", "Label7", "searchType", "LabelLookIn", "lookInType", "btnAll",
    "btnNone", "match_case", "whole_word", "prompt", "SkipIfIdentical", "highlightLabel", "highlight",
    "replaceHighlightColor", "matchByte",
    // the product's window
    "firstOnly", "insideFieldCodes", "forceSave", "updateFieldCodes", "lblReadOnlyRecommend", "readOnlyRecommend",
};

// One test covers the whole list, and it passes only when every name resolves to some object of
// the window.
TEST(MainFormComponentNames, EveryComponentIsFoundByItsName)
{
    // Only the object tree of the built window is inspected; no control is used.
    auto form = createForm<TForm1>();
    // Every absent name is gathered, so one failure lists all of them instead of stopping at the
    // first.
    QStringList missing;
    for (const char* name : kComponentNames) {
        // The names are plain ASCII, so the Latin-1 conversion gives the same text.
        const QString n = QString::fromLatin1(name);
        // findChild searches all descendants recursively by default and accepts any QObject, so
        // actions and menu items count as well as widgets, at any depth; with duplicates, the
        // first match is enough.
        if (!form->findChild<QObject*>(n))
            missing << n;
    }
    // On failure the message is the comma-separated list of missing names, e.g. "Label1, TAB" if
    // only those two were absent.
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

} // namespace
} // namespace scribane
