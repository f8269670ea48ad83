// Search-line list files through the window: the tab-separated and CSV
// readers and writers, the Import and Export buttons, "/I=" and a job whose
// lines come from a list file.
#include "tests/shell/list_files_fixture.h"

#include "jobmodel/settings_with_list.h"
#include "shell/office_pages/file_edit.h"

#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace scribane::testing {
namespace {

using ListFiles = ListFilesTest;

// Lines whose values differ from the defaults in every column.
std::vector<TListFileValues> variedLines(bool withCsvOnlyTexts)
{
    std::vector<TListFileValues> lines;
    TListFileValues a;
    a.find = QStringLiteral("colour");
    a.replace = QStringLiteral("color");
    lines.push_back(a);
    TListFileValues b;
    b.find = QStringLiteral("Grüße, Straße");
    b.replace = QString();
    b.searchType = 5;
    b.ranges = 3;
    b.matchCase = true;
    b.wholeWord = true;
    b.matchByte = true;
    b.prompt = true;
    b.insideFieldCodes = true;
    b.firstOnly = true;
    b.highlight = 1;
    b.skipIfIdentical = false;
    b.replaceHighlightColor = 255;
    lines.push_back(b);
    if (withCsvOnlyTexts) {
        TListFileValues c;
        c.find = QStringLiteral("\"quoted\" text");
        c.replace = QStringLiteral("two\r\nlines, \"and\" a comma");
        c.searchType = 2;
        lines.push_back(c);
        TListFileValues d;
        d.find = QStringLiteral("ends with a quote\"");
        d.replace = QStringLiteral("\"");
        lines.push_back(d);
    }
    return lines;
}

void fillGrid(TForm1& form, const std::vector<TListFileValues>& lines)
{
    form.myTree->clearRows();
    for (const TListFileValues& v : lines)
        form.myTree->appendRow(v.makeLine());
}

// ---------------------------------------------------------------- writing and reading back

TEST_F(ListFiles, AnExportedFileReadsBackAsTheSameLines)
{
    for (const char* name : {"round.tab", "round.csv", "ROUND.CSV"}) {
        const bool csv = QString::fromLatin1(name).endsWith(QLatin1String("csv"), Qt::CaseInsensitive);
        const std::vector<TListFileValues> lines = variedLines(csv);
        fillGrid(*form, lines);
        const QString path = root + QString::fromLatin1(name);
        form->saveStrings(form->officeSettings()->SearchLines(), path);
        form->myTree->clearRows();
        form->addStringsToTree(path);
        EXPECT_EQ(gridValues(), lines) << name;
    }
    EXPECT_TRUE(messages->shown().empty());
}

// Texts a careless CSV reader or writer loses: backslashes before and
// after quotes (folder names, Perl patterns), quotes alone and doubled,
// delimiters, every kind of line break, tabs, a leading apostrophe, blanks at
// the ends, formula signs and letters outside Latin.
TEST_F(ListFiles, HostileLinesComeBackExactlyFromAnExportedCsv)
{
    const QStringList texts = {
        QStringLiteral("D:\\Docs\\"),
        QStringLiteral("\\\"(\\w+)\\\""),
        QStringLiteral("\\server\\share\\"),
        QStringLiteral("ends with a backslash\\"),
        QStringLiteral("\""),
        QStringLiteral("\"\""),
        QStringLiteral("\"\"\"leading quotes"),
        QStringLiteral("'apostrophe first"),
        QStringLiteral("a,b,,c"),
        QStringLiteral("lf\nonly"),
        QStringLiteral("cr\ronly"),
        QStringLiteral("crlf\r\nboth"),
        QStringLiteral("\"quoted\nacross\" lines\""),
        QStringLiteral("tab\tinside"),
        QStringLiteral("  blanks at both ends  "),
        QStringLiteral("=SUM(A1:A3)"),
        QStringLiteral("Ελληνικά 日本語 😀"),
    };
    std::vector<TListFileValues> lines;
    for (int i = 0; i < texts.size(); ++i) {
        TListFileValues v;
        v.find = texts.at(i);
        v.replace = texts.at(texts.size() - 1 - i);
        v.searchType = i % 2 == 0 ? 5 : 0;
        lines.push_back(v);
    }
    fillGrid(*form, lines);
    const QString path = root + QStringLiteral("hostile.csv");
    form->saveStrings(form->officeSettings()->SearchLines(), path);
    form->myTree->clearRows();
    form->addStringsToTree(path);
    EXPECT_EQ(gridValues(), lines);
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(ListFiles, FilesAreUtf8WithAHeaderAndCrLfLineEnds)
{
    fillGrid(*form, {texts(QStringLiteral("Grüße"), QStringLiteral("say \"hi\""))});
    const QString tab = root + QStringLiteral("out.tab");
    const QString csv = root + QStringLiteral("out.csv");
    form->saveStrings(form->officeSettings()->SearchLines(), tab);
    form->saveStrings(form->officeSettings()->SearchLines(), csv);

    const QStringList headers = form->listFileHeaders();
    ASSERT_EQ(headers.size(), 13);
    EXPECT_EQ(headers.mid(0, 4), (QStringList{"Find what", "Replace with", "Search type", "Search location"}));
    EXPECT_EQ(headers.last(), QStringLiteral("replaceHighlightColor"));

    const QString tabText = headers.join(QLatin1Char('\t')) + QStringLiteral("\r\n") +
                            QStringLiteral("Grüße\tsay \"hi\"\t0\t7\tfalse\tfalse\tfalse\tfalse\tfalse\tfalse\t0\t"
                                           "true\t65535\r\n");
    EXPECT_EQ(readFile(tab), tabText.toUtf8());
    QStringList quotedHeaders;
    for (const QString& h : headers)
        quotedHeaders << QLatin1Char('"') + h + QLatin1Char('"');
    const QString csvText = quotedHeaders.join(QLatin1Char(',')) + QStringLiteral("\r\n") +
                            QStringLiteral(R"("Grüße","say ""hi""","0","7","false","false","false","false",)"
                                           R"("false","false","0","true","65535")") +
                            QStringLiteral("\r\n");
    EXPECT_EQ(readFile(csv), csvText.toUtf8());
}

TEST_F(ListFiles, AnExportThatCannotBeWrittenLeavesNoFileAndSaysWhy)
{
    fillGrid(*form, {texts(QStringLiteral("a"), QStringLiteral("b"))});
    const QString path = root + QStringLiteral("no such folder/out.csv");
    try {
        form->saveStrings(form->officeSettings()->SearchLines(), path);
        ADD_FAILURE() << "the export must fail";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"") + path + QStringLiteral("\".")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// ---------------------------------------------------------------- reading

TEST_F(ListFiles, MissingFieldsTakeTheColumnDefaultsAndEmptyOnesZero)
{
    const QString path = writeFile(QStringLiteral("fields.csv"),
                                   "\"only\",\"two\"\r\n"
                                   "\r\n"
                                   ",skipped,5\r\n"
                                   "empty location,x,1,\r\n"
                                   "nine,y,4,2,yes,NO,1,-1,TRUE,maybe,1,no,12\r\n"
                                   "lone\r\n");
    form->addStringsToTree(path);
    TListFileValues emptyLocation = texts(QStringLiteral("empty location"), QStringLiteral("x"));
    emptyLocation.searchType = 1;
    emptyLocation.ranges = 1; // present but empty: 0, which the line turns into 1
    TListFileValues nine = texts(QStringLiteral("nine"), QStringLiteral("y"));
    nine.searchType = 4;
    nine.ranges = 2;
    nine.matchCase = true;
    nine.wholeWord = false;
    nine.matchByte = true;
    nine.prompt = true;
    nine.insideFieldCodes = true;
    nine.firstOnly = false; // "maybe": the column's default
    nine.highlight = 1;
    nine.skipIfIdentical = false;
    nine.replaceHighlightColor = 12;
    const std::vector<TListFileValues> expected = {texts(QStringLiteral("only"), QStringLiteral("two")),
                                                   emptyLocation, nine, texts(QStringLiteral("lone"), QString())};
    EXPECT_EQ(gridValues(), expected);
    EXPECT_EQ(form->statusText(), QStringLiteral("Done. Imported rows: 4"));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(ListFiles, TheHeaderIsSkippedAndAFieldMayHoldALineBreak)
{
    const QString path =
        writeFile(QStringLiteral("multi.csv"),
                  (headerLine(QStringLiteral(",")) + QStringLiteral("\r\n\"two\nlines\",\"and \"\"quotes\"\"\"\r\n"))
                      .toUtf8());
    form->addStringsToTree(path);
    // The line break stays as the file has it (here LF), so an exported
    // text comes back exactly.
    EXPECT_EQ(gridValues(), (std::vector<TListFileValues>{
                                texts(QStringLiteral("two\nlines"), QStringLiteral("and \"quotes\""))}));

    // In a tab file the header is skipped too, and only on the first line.
    form->myTree->clearRows();
    const QString tab = writeFile(QStringLiteral("twice.tab"), (headerLine(QStringLiteral("\t")) + QStringLiteral("\r\n") +
                                                                QStringLiteral("a\tb\r\n"))
                                                                   .toUtf8());
    form->addStringsToTree(tab);
    EXPECT_EQ(gridFinds(), QStringList{QStringLiteral("a")});
}

TEST_F(ListFiles, OlderFilesInWindows1252AndFilesWithAByteOrderMarkAreRead)
{
    form->addStringsToTree(writeFile(QStringLiteral("old.tab"), QByteArray("Stra\xDF" "e\tStr.\r\n")));
    form->addStringsToTree(writeFile(QStringLiteral("bom.csv"), QByteArray("\xEF\xBB\xBF\"Gr\xC3\xBC\xC3\x9F" "e\",x\n")));
    EXPECT_EQ(gridFinds(), (QStringList{QStringLiteral("Straße"), QStringLiteral("Grüße")}));
}

TEST_F(ListFiles, AForeignHeaderAsksAboutItsNumbersOnLine1)
{
    const QByteArray foreign =
        "Suchen nach\tErsetzen durch\tSearch type\tSearch location\tMatch Case\tWhole Word\tMatch Byte\tPrompt\t"
        "Inside Field Codes\tFirst Only\tHighlight\tskipIfIdentical\treplaceHighlightColor\r\n"
        "a\tb\r\n";
    const QString path = writeFile(QStringLiteral("german.tab"), foreign);

    // OK to each box: the header becomes a line with zeros, the import goes on.
    for (int i = 0; i < 4; ++i)
        messages->answer(mrOk);
    form->addStringsToTree(path);
    QStringList boxes;
    for (const MessageRequest& request : messages->shown())
        boxes << request.text;
    EXPECT_EQ(boxes, (QStringList{"\"Search type\" is not a valid integer value on line 1",
                                  "\"Search location\" is not a valid integer value on line 1",
                                  "\"Highlight\" is not a valid integer value on line 1",
                                  "\"replaceHighlightColor\" is not a valid integer value on line 1"}));
    EXPECT_EQ(gridFinds(), (QStringList{QStringLiteral("Suchen nach"), QStringLiteral("a")}));
    ASSERT_EQ(gridValues().size(), 2u);
    EXPECT_EQ(gridValues()[0].ranges, 1);
    EXPECT_EQ(gridValues()[0].replaceHighlightColor, 0);

    // Cancel: the conversion error reaches the caller, the rows already
    // there stay.
    messages->answer(mrCancel);
    EXPECT_THROW(form->addStringsToTree(path), EConvertError);
    EXPECT_EQ(gridFinds(), (QStringList{QStringLiteral("Suchen nach"), QStringLiteral("a")}));
}

TEST_F(ListFiles, CancelOnABadNumberKeepsTheRowsBefore)
{
    const QString path = writeFile(QStringLiteral("bad.csv"), "one,1\r\ntwo,2\r\nthree,3,x\r\nfour,4\r\n");
    messages->answer(mrCancel);
    try {
        form->addStringsToTree(path);
        ADD_FAILURE() << "Cancel must end the import";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"x\" is not a valid integer value on line 3"));
    }
    EXPECT_EQ(gridFinds(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_TRUE(form->myTree->updatesEnabled());
}

TEST_F(ListFiles, AQuoteLeftOpenAtTheEndOfTheFileIsAnError)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;
        QStringList rowsBefore;
    };
    const std::vector<Case> cases = {
        {"open.csv", "one,1\r\ntwo,2\r\n\"three,3\r\nfour,4\r\nfive,5\r\n", 3, {"one", "two"}},
        {"closed then open.csv", "a,\"x\r\ny\",\"still\r\nopen\r\n", 2, {}},
        {"open.tab", "one\t1\r\n\"two\t2\r\n", 2, {"one"}},
    };
    for (const Case& c : cases) {
        form->myTree->clearRows();
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        try {
            form->addStringsToTree(path);
            ADD_FAILURE() << c.name << ": an open quote must fail";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The quoted field that begins on line %1 of \"%2\" has no closing "
                                                  "quote: the file ends inside it")
                                       .arg(c.line)
                                       .arg(path))
                << c.name;
        }
        EXPECT_EQ(gridFinds(), c.rowsBefore) << c.name;
        EXPECT_NE(form->statusText(), QStringLiteral("Done. Imported rows: %1").arg(c.rowsBefore.size())) << c.name;
    }
}

TEST_F(ListFiles, AMissingFileRaisesTheOpenError)
{
    EXPECT_THROW(form->addStringsToTree(root + QStringLiteral("missing.csv")), EFOpenError);
    EXPECT_TRUE(form->myTree->updatesEnabled());
}

// ---------------------------------------------------------------- while an import runs

TEST_F(ListFiles, TheStatusBarCountsAndImportGoAndCloseWaitForTheEnd)
{
    QByteArray bytes;
    for (int i = 0; i < 1001; ++i)
        bytes += "row" + QByteArray::number(i) + ",x\r\n";
    bytes += "last,y,oops\r\n";
    const QString path = writeFile(QStringLiteral("long.csv"), bytes);

    QString statusDuring;
    bool importOn = true;
    bool goOn = true;
    bool closed = true;
    bool painting = true;
    messages->onPresent([&](const MessageRequest&) {
        painting = form->myTree->updatesEnabled();
        statusDuring = form->statusText();
        importOn = form->Importsearchreplacelist2->isEnabled();
        goOn = form->buttonFind->isEnabled() || form->buttonReplace->isEnabled() || form->Replace->isEnabled();
        closed = form->close();
    });
    messages->answer(mrOk);
    form->checkFromFileChange(false);
    form->chooseImportFileName = [&] { return path; };
    form->Importsearchreplacelist2->click();

    EXPECT_EQ(statusDuring, QStringLiteral("Importing row 1001"));
    EXPECT_FALSE(importOn);
    EXPECT_FALSE(goOn);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(painting);
    EXPECT_TRUE(form->myTree->updatesEnabled());
    EXPECT_EQ(form->statusText(), QStringLiteral("Done. Imported rows: 1002"));
    EXPECT_TRUE(form->Importsearchreplacelist2->isEnabled());
    EXPECT_TRUE(form->buttonFind->isEnabled());
    EXPECT_TRUE(form->buttonReplace->isEnabled());
    EXPECT_TRUE(form->Replace->isEnabled());
}

// ---------------------------------------------------------------- the buttons

TEST_F(ListFiles, ImportAppendsAfterTheRowsAndMakesTheGridTheSource)
{
    fillGrid(*form, {texts(QStringLiteral("kept"), QStringLiteral("k"))});
    form->checkFromFileChange(true);
    form->myTree->setFocusedCell(-1, TSearchLineGrid::colFind);
    form->SethasChanged(false);
    const QString path = writeFile(QStringLiteral("more.csv"), "new1,n1\r\nnew2,n2\r\n");
    form->chooseImportFileName = [&] { return path; };

    form->Importsearchreplacelist2Click();
    EXPECT_EQ(gridFinds(), (QStringList{"kept", "new1", "new2"}));
    EXPECT_TRUE(form->checkFromGrid->isChecked());
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(form->myTree->isEnabled());
    EXPECT_TRUE(form->addNode->isEnabled());
    EXPECT_TRUE(form->Importsearchreplacelist2->isEnabled());
    EXPECT_FALSE(form->editFromFilename->isEnabled());
    EXPECT_EQ(form->myTree->focusedRow(), 0);
    EXPECT_TRUE(form->Exportsearchreplacelist2->isEnabled());
    EXPECT_EQ(form->statusText(), QStringLiteral("Done. Imported rows: 2"));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(ListFiles, ACancelledImportDialogChangesNothing)
{
    fillGrid(*form, {texts(QStringLiteral("kept"), QStringLiteral("k"))});
    form->checkFromFileChange(false);
    form->SethasChanged(false);
    form->chooseImportFileName = [] { return QString(); };
    form->Importsearchreplacelist2->click();
    EXPECT_EQ(gridFinds(), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(form->hasChanged());
}

TEST_F(ListFiles, AFailedImportIsToldAndItsRowsStay)
{
    form->checkFromFileChange(false);
    const QString path = writeFile(QStringLiteral("broken.csv"), "good,1\r\n\"never closed\r\n");
    form->chooseImportFileName = [&] { return path; };
    form->SethasChanged(false);
    form->Importsearchreplacelist2->click();
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtError);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("begins on line 2"))) << shown[0].text.toStdString();
    EXPECT_EQ(gridFinds(), QStringList{QStringLiteral("good")});
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(form->Importsearchreplacelist2->isEnabled());
}

TEST_F(ListFiles, ExportWritesTheGridWithoutAQuestion)
{
    fillGrid(*form, {texts(QStringLiteral("a"), QStringLiteral("1")), texts(QStringLiteral("b"), QStringLiteral("2"))});
    form->checkFromFileChange(false);
    form->myTree->setFocusedCell(0, TSearchLineGrid::colFind);
    form->updateGridButtons();
    const QString path = root + QStringLiteral("export.tab");
    writeFile(QStringLiteral("export.tab"), "old contents");
    form->chooseExportFileName = [&] { return path; };
    form->Exportsearchreplacelist2->click();
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_EQ(form->statusText(), QStringLiteral("Exporting row 2"));
    const QList<QByteArray> lines = readFile(path).split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two lines, nothing after the last CR LF
    EXPECT_TRUE(lines[1].startsWith("a\t1\t0\t7\t"));
    EXPECT_TRUE(lines[2].startsWith("b\t2\t0\t7\t"));
    // The settings' list is the grid's again.
    EXPECT_EQ(form->officeSettings()->SearchLines()->Count(), 2);
}

// ---------------------------------------------------------------- other readers of list files

TEST_F(ListFiles, TheImportSwitchFillsTheGrid)
{
    fillGrid(*form, {texts(QStringLiteral("kept"), QStringLiteral("k"))});
    form->checkFromFileChange(true);
    const QString path = writeFile(QStringLiteral("switch.tab"), "from\tswitch\r\n");
    form->eachCommandLineParam(QStringLiteral("/I=") + path);
    EXPECT_EQ(gridFinds(), (QStringList{"kept", "from"}));
    EXPECT_TRUE(form->checkFromGrid->isChecked());
    EXPECT_TRUE(form->myTree->updatesEnabled());
    EXPECT_TRUE(messages->shown().empty());

    form->eachCommandLineParam(QStringLiteral("/I=") + root + QStringLiteral("missing.tab"));
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Cannot open file"))) << shown[0].text.toStdString();
}

TEST_F(ListFiles, AJobWithAListFileGetsTheFilesLinesAndTheGridStays)
{
    fillGrid(*form, {texts(QStringLiteral("grid"), QStringLiteral("g"))});
    const QString path =
        writeFile(QStringLiteral("job.csv"), (headerLine(QStringLiteral(",")) + "\r\nfile1,f1,1\r\nfile2,f2\r\n").toUtf8());
    form->checkFromFileChange(true);
    form->editFromFilename->setText(path);
    std::unique_ptr<TSettingsBaseWithList> job = form->prepareToRun();
    QStringList jobFinds;
    for (int i = 0; i < job->SearchLines()->Count(); ++i)
        jobFinds << job->SearchLine(i)->Search_Box();
    EXPECT_EQ(jobFinds, (QStringList{"file1", "file2"}));
    EXPECT_EQ(job->SearchLine(0)->SearchType(), 1);
    EXPECT_TRUE(job->SearchLines()->OwnsObjects());
    EXPECT_EQ(gridFinds(), QStringList{QStringLiteral("grid")});

    // A list file that fails stops the job start with its error.
    const QString bad = writeFile(QStringLiteral("bad.csv"), "a,b,notanumber\r\n");
    form->editFromFilename->setText(bad);
    messages->answer(mrCancel);
    EXPECT_THROW(form->prepareToRun(), EConvertError);
    form->editFromFilename->setText(root + QStringLiteral("open.csv"));
    writeFile(QStringLiteral("open.csv"), "\"a,b\r\n");
    form->Replace->trigger();
    EXPECT_TRUE(factory->jobs.empty());
    EXPECT_TRUE(shownTexts().last().contains(QStringLiteral("has no closing quote")));
}

} // namespace
} // namespace scribane::testing
