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
#include <QTimer>

namespace scribane::testing {
namespace {

using ListFiles = ListFilesTest;

// Lines whose values differ from the defaults in every column.
std::vector<TListFileValues> variedLines(bool withCsvOnlyTexts)
{
    // Line a changes only the two texts; line b gives every option column a value and leaves its
    // Replace text empty, so a reader that drops or shifts a column fails the comparison.
    std::vector<TListFileValues> lines;
    TListFileValues a;
    a.find = QStringLiteral("colour");
    a.replace = QStringLiteral("color");
    lines.push_back(a);
    TListFileValues b;
    b.find = QStringLiteral("Grüße, Straße");
    // The empty Replace field sits between a filled Find field and filled option fields, so the
    // round trip also checks that an empty field keeps its place.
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
    // Only the CSV round trip gets texts with quotes, a CR LF and commas; the tab files are given
    // none of these characters.
    if (withCsvOnlyTexts) {
        TListFileValues c;
        // Both texts of line c need their quotes doubled by the CSV writer, and its Replace text
        // holds a CR LF, so that field spans two lines of the file.
        c.find = QStringLiteral("\"quoted\" text");
        c.replace = QStringLiteral("two\r\nlines, \"and\" a comma");
        c.searchType = 2;
        lines.push_back(c);
        TListFileValues d;
        // Line d ends its Find text with a quote and has a lone quote as its Replace text, both
        // cases where a doubled quote meets the closing quote of the field.
        d.find = QStringLiteral("ends with a quote\"");
        d.replace = QStringLiteral("\"");
        lines.push_back(d);
    }
    return lines;
}

// The round-trip tests save officeSettings()->SearchLines() right after this and compare against
// the same values, so they pass only when the grid's rows are that list's lines.
void fillGrid(TForm1& form, const std::vector<TListFileValues>& lines)
{
    // Clearing first makes the grid hold exactly `lines`, one row each and in their order, so
    // gridValues() can be compared with them whole.
    form.myTree->clearRows();
    for (const TListFileValues& v : lines)
        form.myTree->appendRow(v.makeLine());
}

// ---------------------------------------------------------------- writing and reading back

TEST_F(ListFiles, AnExportedFileReadsBackAsTheSameLines)
{
    // ROUND.CSV checks that the CSV format is chosen by the extension whatever its letter case;
    // csv is worked out the same way, so the expected lines fit the format written.
    for (const char* name : {"round.tab", "round.csv", "ROUND.CSV"}) {
        const bool csv = QString::fromLatin1(name).endsWith(QLatin1String("csv"), Qt::CaseInsensitive);
        const std::vector<TListFileValues> lines = variedLines(csv);
        fillGrid(*form, lines);
        const QString path = root + QString::fromLatin1(name);
        form->saveStrings(form->officeSettings()->SearchLines(), path);
        // The import appends after existing rows, so clearing between writing and reading leaves
        // only what addStringsToTree read.
        form->myTree->clearRows();
        form->addStringsToTree(path);
        EXPECT_EQ(gridValues(), lines) << name;
    }
    // None of the three files, tab or CSV, shows a message box.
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
    // The whole grid is compared, texts and options, against what was written.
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
    // Thirteen headers, one per column of a line: the first four are English labels, and the last
    // is the field name exactly as written.
    ASSERT_EQ(headers.size(), 13);
    EXPECT_EQ(headers.mid(0, 4), (QStringList{"Find what", "Replace with", "Search type", "Search location"}));
    EXPECT_EQ(headers.last(), QStringLiteral("replaceHighlightColor"));

    // The eleven values after the two texts (0, 7, six false, 0, true, 65535) are those of a line
    // made by texts(), so this also fixes those defaults; quotes inside a tab field are written
    // unchanged.
    const QString tabText = headers.join(QLatin1Char('\t')) + QStringLiteral("\r\n") +
                            QStringLiteral("Grüße\tsay \"hi\"\t0\t7\tfalse\tfalse\tfalse\tfalse\tfalse\tfalse\t0\t"
                                           "true\t65535\r\n");
    // The file is compared byte for byte with the UTF-8 text, so ü and ß must be written as UTF-8,
    // with no byte order mark in front.
    EXPECT_EQ(readFile(tab), tabText.toUtf8());
    // In CSV every field is quoted, headers and numbers included, and a quote inside a field is
    // doubled: say "hi" becomes "say ""hi""".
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
    // The folder in the path does not exist, so the file cannot be created.
    const QString path = root + QStringLiteral("no such folder/out.csv");
    try {
        form->saveStrings(form->officeSettings()->SearchLines(), path);
        // Reaching this line means saveStrings returned without throwing.
        ADD_FAILURE() << "the export must fail";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"") + path + QStringLiteral("\".")))
            << e.message().toStdString();
    }
    // After the failed export there is nothing at the path.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// ---------------------------------------------------------------- reading

TEST_F(ListFiles, MissingFieldsTakeTheColumnDefaultsAndEmptyOnesZero)
{
    // Of the six records, the blank one and the one whose Find field is empty give no row, so four
    // rows are read; a record with one or two fields leaves the option columns at their defaults,
    // and "lone" gets an empty Replace text.
    const QString path = writeFile(QStringLiteral("fields.csv"),
                                   "\"only\",\"two\"\r\n"
                                   "\r\n"
                                   ",skipped,5\r\n"
                                   "empty location,x,1,\r\n"
                                   "nine,y,4,2,yes,NO,1,-1,TRUE,,1,no,12\r\n"
                                   "lone\r\n");
    form->addStringsToTree(path);
    TListFileValues emptyLocation = texts(QStringLiteral("empty location"), QStringLiteral("x"));
    // The third field of this record, 1, is the search type.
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
    nine.firstOnly = false; // empty: the column's default
    nine.highlight = 1;
    nine.skipIfIdentical = false;
    nine.replaceHighlightColor = 12;
    const std::vector<TListFileValues> expected = {texts(QStringLiteral("only"), QStringLiteral("two")),
                                                   emptyLocation, nine, texts(QStringLiteral("lone"), QString())};
    EXPECT_EQ(gridValues(), expected);
    // The count names the rows added, 4, not the six records in the file.
    EXPECT_EQ(form->statusText(), QStringLiteral("Done. Imported rows: 4"));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(ListFiles, TheHeaderIsSkippedAndAFieldMayHoldALineBreak)
{
    // The header line is dropped; the next record has a quoted field holding a bare LF and a field
    // whose doubled quotes are read back as single ones.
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
    // After the header, only "a" becomes a row, so gridFinds() holds just that one text.
    const QString tab = writeFile(QStringLiteral("twice.tab"), (headerLine(QStringLiteral("\t")) + QStringLiteral("\r\n") +
                                                                QStringLiteral("a\tb\r\n"))
                                                                   .toUtf8());
    form->addStringsToTree(tab);
    EXPECT_EQ(gridFinds(), QStringList{QStringLiteral("a")});

    // A header in other letter cases is still the header, never a line
    // that would replace its own words in documents.
    form->myTree->clearRows();
    // The CSV header is in capitals and the tab header below is in title case; each must still be
    // dropped.
    const QString upper = writeFile(QStringLiteral("upper.csv"),
                                    (headerLine(QStringLiteral(",")).toUpper() + QStringLiteral("\r\nb,c\r\n")).toUtf8());
    form->addStringsToTree(upper);
    const QString titled =
        writeFile(QStringLiteral("titled.tab"),
                  "Find What\tReplace With\tSearch Type\tSearch Location\tMatch Case\tWhole Word\tMatch Byte\t"
                  "Prompt\tInside Field Codes\tFirst Only\tHighlight\tSkipIfIdentical\tReplaceHighlightColor\r\n"
                  "d\te\r\n");
    form->addStringsToTree(titled);
    // Each file adds one row, b then d, and neither header becomes a row.
    EXPECT_EQ(gridFinds(), (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(ListFiles, OlderFilesInWindows1252AndFilesWithAByteOrderMarkAreRead)
{
    // The expected Straße shows that this file's one non-ASCII byte is read as Windows-1252, not
    // as UTF-8.
    form->addStringsToTree(writeFile(QStringLiteral("old.tab"), QByteArray("Stra\xDF" "e\tStr.\r\n")));
    // EF BB BF is the UTF-8 byte order mark; it must not become part of the first Find text, the
    // rest is read as UTF-8, and this record ends with a bare LF.
    form->addStringsToTree(writeFile(QStringLiteral("bom.csv"), QByteArray("\xEF\xBB\xBF\"Gr\xC3\xBC\xC3\x9F" "e\",x\n")));
    // Both imports append, so the grid holds one row from each file, in the order they were
    // imported.
    EXPECT_EQ(gridFinds(), (QStringList{QStringLiteral("Straße"), QStringLiteral("Grüße")}));
}

// A cell that cannot be read as its column's type refuses the whole list,
// naming its row and column: nothing is imported, whatever came before.
TEST_F(ListFiles, ACellThatCannotBeReadRefusesTheListNamingItsRowAndColumn)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString errors;
    };
    // Rows and columns count from 1; in number.csv rows one, two and four are valid, yet the list
    // is refused, and the expected text names only row 3, column 3.
    const Case cases[] = {
        {"number.csv", "one,1\r\ntwo,2\r\nthree,3,x\r\nfour,4\r\n",
         "Row 3, column 3 (\"Search type\"): \"x\" is not an integer\r\n"},
        {"boolean.tab", "one\t1\r\ntwo\t2\t0\t7\tfalse\tfalse\tfalse\tmaybe\r\n",
         "Row 2, column 8 (\"Prompt\"): \"maybe\" is not a Boolean (true, false, yes, no, 1, -1 or 0)\r\n"},
        {"error value.csv", "one,1,0,7,no,no,no,#DIV/0!\r\n",
         "Row 1, column 8 (\"Prompt\"): \"#DIV/0!\" is not a Boolean (true, false, yes, no, 1, -1 or 0)\r\n"},
        // A record over two lines is named by the line it begins on.
        {"two lines.csv", "one,1\r\n\"two\r\nlines\",2,0,abc\r\n",
         "Row 2, column 4 (\"Search location\"): \"abc\" is not an integer\r\n"},
        {"colour.csv", "one,1,0,7,no,no,no,no,no,no,1,no,yellow\r\n",
         "Row 1, column 13 (\"replaceHighlightColor\"): \"yellow\" is not an integer\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing before each case makes the empty-grid check below test only this case's import.
        form->myTree->clearRows();
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        try {
            form->addStringsToTree(path);
            ADD_FAILURE() << "the list must be refused";
        } catch (const EConvertError& e) {
            // The message is a fixed heading, a blank line, then one line per error, each ended by
            // CR LF.
            EXPECT_EQ(e.message(), QStringLiteral("Import Errors:\r\n\r\n") + c.errors);
        }
        // Even the valid rows before the bad one, such as one and two in number.csv, are not
        // added.
        EXPECT_TRUE(gridFinds().isEmpty());
        // Grid painting is on again after the refusal, although an import turns it off while it
        // runs, as the status bar test shows.
        EXPECT_TRUE(form->myTree->updatesEnabled());
    }
    EXPECT_TRUE(messages->shown().empty());
}

// A header in another language is no header: its option texts are cells
// that cannot be read, and the list is refused rather than searched for.
TEST_F(ListFiles, AForeignHeaderRefusesTheListWithTheFirstErrors)
{
    // Every option column of this header holds German text, so row 1 gives one error for each
    // column from the third on, more than the message keeps.
    const QByteArray foreign =
        "Suchen nach\tErsetzen durch\tSuchtyp\tSuchort\tGross/klein\tGanzes Wort\tMatch Byte\tNachfragen\t"
        "In Feldfunktionen\tNur erstes\tMarkieren\tGleiche auslassen\tMarkierfarbe\r\n"
        "a\tb\r\n";
    const QString path = writeFile(QStringLiteral("german.tab"), foreign);
    try {
        form->addStringsToTree(path);
        ADD_FAILURE() << "the list must be refused";
    } catch (const EConvertError& e) {
        const QString header = QStringLiteral("Import Errors:\r\n\r\n");
        // The errors are listed in column order, starting with the first two option columns.
        EXPECT_TRUE(e.message().startsWith(header + "Row 1, column 3 (\"Search type\"): \"Suchtyp\" is not an integer\r\n"
                                           "Row 1, column 4 (\"Search location\"): \"Suchort\""))
            << e.message().toStdString();
        // About the first 255 characters of the errors, then "...".
        EXPECT_EQ(e.message().size(), header.size() + 255 + 3);
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("...")));
    }
    EXPECT_TRUE(gridFinds().isEmpty());
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(ListFiles, AQuoteLeftOpenAtTheEndOfTheFileIsAnError)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int line;
    };
    const std::vector<Case> cases = {
        {"open.csv", "one,1\r\ntwo,2\r\n\"three,3\r\nfour,4\r\nfive,5\r\n", 3},
        {"closed then open.csv", "a,\"x\r\ny\",\"still\r\nopen\r\n", 2},
        {"open.tab", "one\t1\r\n\"two\t2\r\n", 2},
    };
    for (const Case& c : cases) {
        form->myTree->clearRows();
        const QString path = writeFile(QString::fromLatin1(c.name), c.bytes);
        try {
            form->addStringsToTree(path);
            ADD_FAILURE() << c.name << ": an open quote must fail";
        } catch (const EReadError& e) {
            // The message names the line where the quoted field began, not the last line of the
            // file.
            EXPECT_EQ(e.message(), QStringLiteral("The quoted field that begins on line %1 of \"%2\" has no closing "
                                                  "quote: the file ends inside it")
                                       .arg(c.line)
                                       .arg(path))
                << c.name;
        }
        // A list that cannot be read whole gives no line.
        EXPECT_TRUE(gridFinds().isEmpty()) << c.name;
        // The status does not report a finished import.
        EXPECT_FALSE(form->statusText().startsWith(QStringLiteral("Done."))) << c.name;
    }
}

TEST_F(ListFiles, AMissingFileRaisesTheOpenError)
{
    // A file that cannot be opened raises EFOpenError from addStringsToTree instead of showing a
    // message.
    EXPECT_THROW(form->addStringsToTree(root + QStringLiteral("missing.csv")), EFOpenError);
    // Painting is on again even when the file could not be opened.
    EXPECT_TRUE(form->myTree->updatesEnabled());
}

// ---------------------------------------------------------------- while an import runs

TEST_F(ListFiles, TheStatusBarCountsAndImportGoAndCloseWaitForTheEnd)
{
    // 1001 numbered rows and "last" make 1002 rows, the count the final status reports.
    QByteArray bytes;
    for (int i = 0; i < 1001; ++i)
        bytes += "row" + QByteArray::number(i) + ",x\r\n";
    bytes += "last,y\r\n";
    const QString path = writeFile(QStringLiteral("long.csv"), bytes);

    // The window handles its events between lines: a timer looks at it
    // while the import is on its last line.
    QString statusDuring;
    // All four start as true and statusDuring empty, so if the timer never catches the import each
    // check below fails instead of passing by default.
    bool importOn = true;
    bool goOn = true;
    bool closed = true;
    bool painting = true;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        // The look is taken only once: it waits until the status reads row 1001, and after that
        // statusDuring is no longer empty.
        if (!statusDuring.isEmpty() || form->statusText() != QStringLiteral("Importing row 1001"))
            return;
        painting = form->myTree->updatesEnabled();
        statusDuring = form->statusText();
        importOn = form->Importsearchreplacelist2->isEnabled();
        goOn = form->buttonFind->isEnabled() || form->buttonReplace->isEnabled() || form->Replace->isEnabled();
        // close() is tried while the import runs; false shows that the window refuses to close
        // then.
        closed = form->close();
    });
    // A zero-interval timer fires each time the event loop runs, which during the import is while
    // it handles events between lines.
    during.start(0);
    form->checkFromFileChange(false);
    // A function that returns path stands in for the file dialog, so click() runs the import
    // without any window to answer.
    form->chooseImportFileName = [&] { return path; };
    form->Importsearchreplacelist2->click();
    // click() returns only after the import has ended, so the timer is stopped before it can look
    // at the finished window.
    during.stop();

    EXPECT_EQ(statusDuring, QStringLiteral("Importing row 1001"));
    EXPECT_FALSE(importOn);
    EXPECT_FALSE(goOn);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(painting);
    // After the import, painting is on and the Import, Find and Replace commands are enabled
    // again.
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
    // Row -1 means no row has focus before the import; afterwards row 0 does.
    form->myTree->setFocusedCell(-1, TSearchLineGrid::colFind);
    // hasChanged is cleared so that the check after the import shows that the import set it.
    form->SethasChanged(false);
    const QString path = writeFile(QStringLiteral("more.csv"), "new1,n1\r\nnew2,n2\r\n");
    form->chooseImportFileName = [&] { return path; };

    // The handler is called directly here, while the other tests click the button.
    form->Importsearchreplacelist2Click();
    EXPECT_EQ(gridFinds(), (QStringList{"kept", "new1", "new2"}));
    EXPECT_TRUE(form->checkFromGrid->isChecked());
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(form->myTree->isEnabled());
    EXPECT_TRUE(form->addNode->isEnabled());
    EXPECT_TRUE(form->Importsearchreplacelist2->isEnabled());
    // With the grid as the source, the list-file name field is disabled.
    EXPECT_FALSE(form->editFromFilename->isEnabled());
    EXPECT_EQ(form->myTree->focusedRow(), 0);
    EXPECT_TRUE(form->Exportsearchreplacelist2->isEnabled());
    // The count is of the rows imported, 2, not the three rows now in the grid.
    EXPECT_EQ(form->statusText(), QStringLiteral("Done. Imported rows: 2"));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(ListFiles, ACancelledImportDialogChangesNothing)
{
    fillGrid(*form, {texts(QStringLiteral("kept"), QStringLiteral("k"))});
    form->checkFromFileChange(false);
    form->SethasChanged(false);
    // An empty name is what the dialog gives when it is cancelled; no file is read then.
    form->chooseImportFileName = [] { return QString(); };
    form->Importsearchreplacelist2->click();
    EXPECT_EQ(gridFinds(), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(form->hasChanged());
}

TEST_F(ListFiles, AFailedImportIsToldAndAddsNoRow)
{
    form->checkFromFileChange(false);
    // The first record is valid and the second opens a quote that never closes, so the reader
    // fails after reading one good record.
    const QString path = writeFile(QStringLiteral("broken.csv"), "good,1\r\n\"never closed\r\n");
    form->chooseImportFileName = [&] { return path; };
    form->SethasChanged(false);
    form->Importsearchreplacelist2->click();
    // Through the button the failure becomes one error message box instead of an exception.
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtError);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("begins on line 2"))) << shown[0].text.toStdString();
    // The good first record is not added either.
    EXPECT_TRUE(gridFinds().isEmpty());
    // hasChanged stays false, since no row was added.
    EXPECT_FALSE(form->hasChanged());
    EXPECT_TRUE(form->Importsearchreplacelist2->isEnabled());
}

TEST_F(ListFiles, ExportWritesTheGridWithoutAQuestion)
{
    fillGrid(*form, {texts(QStringLiteral("a"), QStringLiteral("1")), texts(QStringLiteral("b"), QStringLiteral("2"))});
    form->checkFromFileChange(false);
    form->myTree->setFocusedCell(0, TSearchLineGrid::colFind);
    form->updateGridButtons();
    const QString path = root + QStringLiteral("export.tab");
    // The file already exists, so the export overwrites it without asking.
    writeFile(QStringLiteral("export.tab"), "old contents");
    form->chooseExportFileName = [&] { return path; };
    form->Exportsearchreplacelist2->click();
    EXPECT_TRUE(messages->shown().empty());
    // The export leaves its last progress text as the status; there is no "Done." line after an
    // export.
    EXPECT_EQ(form->statusText(), QStringLiteral("Exporting row 2"));
    // Header, two lines and a final CR LF give three LFs; split() then also returns the empty
    // piece after the last one, making 4.
    const QList<QByteArray> lines = readFile(path).split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two lines, nothing after the last CR LF
    // 0 and 7 after the texts are the search type and search location of a line made by texts().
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
    // "/I=" followed by a path imports that file into the grid, appending after the existing rows.
    form->eachCommandLineParam(QStringLiteral("/I=") + path);
    EXPECT_EQ(gridFinds(), (QStringList{"kept", "from"}));
    EXPECT_TRUE(form->checkFromGrid->isChecked());
    EXPECT_TRUE(form->myTree->updatesEnabled());
    EXPECT_TRUE(messages->shown().empty());

    // A missing file given to the switch is reported in one message box instead of raising an
    // exception.
    form->eachCommandLineParam(QStringLiteral("/I=") + root + QStringLiteral("missing.tab"));
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Cannot open file"))) << shown[0].text.toStdString();
}

TEST_F(ListFiles, AJobWithAListFileGetsTheFilesLinesAndTheGridStays)
{
    fillGrid(*form, {texts(QStringLiteral("grid"), QStringLiteral("g"))});
    // The list file has a header, file1 with search type 1 and file2 with the defaults.
    const QString path =
        writeFile(QStringLiteral("job.csv"), (headerLine(QStringLiteral(",")) + "\r\nfile1,f1,1\r\nfile2,f2\r\n").toUtf8());
    form->checkFromFileChange(true);
    form->editFromFilename->setText(path);
    // With a list file named in editFromFilename, prepareToRun fills the job's lines from that
    // file, not from the grid.
    std::unique_ptr<TSettingsBaseWithList> job = form->prepareToRun();
    QStringList jobFinds;
    for (int i = 0; i < job->SearchLines()->Count(); ++i)
        jobFinds << job->SearchLine(i)->Search_Box();
    EXPECT_EQ(jobFinds, (QStringList{"file1", "file2"}));
    EXPECT_EQ(job->SearchLine(0)->SearchType(), 1);
    // The job's list owns its line objects.
    EXPECT_TRUE(job->SearchLines()->OwnsObjects());
    // Building the job does not touch the grid.
    EXPECT_EQ(gridFinds(), QStringList{QStringLiteral("grid")});

    // A list file that fails stops the job start with its error.
    const QString bad = writeFile(QStringLiteral("bad.csv"), "a,b,notanumber\r\n");
    form->editFromFilename->setText(bad);
    // A conversion error in the list file comes out of prepareToRun as EConvertError.
    EXPECT_THROW(form->prepareToRun(), EConvertError);
    form->editFromFilename->setText(root + QStringLiteral("open.csv"));
    // The file is written after its name is set; it is read only when Replace starts the job.
    writeFile(QStringLiteral("open.csv"), "\"a,b\r\n");
    form->Replace->trigger();
    // The quote error stops the start, so the factory makes no job, and the error is the last text
    // shown.
    EXPECT_TRUE(factory->jobs.empty());
    EXPECT_TRUE(shownTexts().last().contains(QStringLiteral("has no closing quote")));
}

} // namespace
} // namespace scribane::testing
