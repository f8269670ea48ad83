#pragma once
// The Excel stand-in's automation objects, reached late-bound by member name:
//   Application: Workbooks, ActiveWorkbook, ActiveSheet, Quit, Visible,
//     DisplayAlerts, Version, Name
//   Workbooks: Open(Filename), Add, Count
//   Workbook: ActiveSheet, SaveAs(Filename), Save, Close(SaveChanges),
//     Name, FullName, Saved
//   Worksheet: Cells(RowIndex, ColumnIndex), UsedRange, Name
//   UsedRange (the rectangle of the filled cells; A1 on an empty sheet):
//     Row, Column, Rows.Count, Columns.Count
//   Range (one cell): Value (get and put, the default member), Value2,
//     Text, Row, Column
// Values cross as Excel gives them: strings, numbers as doubles, Booleans,
// empty cells Empty; error values as VT_ERROR (error_values.h), which Text
// shows as their text ("#DIV/0!").

#include "platform/ole/dispatch.h"

#include "platform/excel/workbook_data.h"

#include <memory>
#include <vector>

namespace scribane::excel {

// One open workbook, shared by its automation objects.
struct WorkbookState {
    WorkbookData data;
    QString path; // the full path; empty for a new workbook never saved
    QString name; // "Book1" for a new workbook, else the file name
    bool saved = true;
    bool closed = false;
    bool legacy = false; // read from a legacy .xls file, which is not written back
};

// The application's open workbooks; the last opened or added is active.
struct ApplicationState {
    std::vector<std::shared_ptr<WorkbookState>> workbooks;
    int newBooks = 0;
    bool visible = false;
    bool displayAlerts = true;
    bool quit = false;
};

class ApplicationObject : public ole::DispatchObject {
public:
    explicit ApplicationObject(QString version = QStringLiteral("16.0"));
    const std::shared_ptr<ApplicationState>& state() const { return FState; }

private:
    std::shared_ptr<ApplicationState> FState;
};

class WorkbooksObject : public ole::DispatchObject {
public:
    explicit WorkbooksObject(std::shared_ptr<ApplicationState> state);

private:
    std::shared_ptr<ApplicationState> FState;
};

class WorkbookObject : public ole::DispatchObject {
public:
    WorkbookObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> state);

private:
    std::shared_ptr<ApplicationState> FApplication;
    std::shared_ptr<WorkbookState> FState;
};

class WorksheetObject : public ole::DispatchObject {
public:
    WorksheetObject(std::shared_ptr<WorkbookState> workbook, int sheet);

private:
    std::shared_ptr<WorkbookState> FWorkbook;
    int FSheet;
};

// The rectangle from the first to the last filled row and column.
class UsedRangeObject : public ole::DispatchObject {
public:
    UsedRangeObject(int row, int column, int rows, int columns);
};

class RangeObject : public ole::DispatchObject {
public:
    RangeObject(std::shared_ptr<WorkbookState> workbook, int sheet, int row, int column);

    // The cell's text as Excel shows it in General format: Booleans "TRUE"
    // and "FALSE", numbers with up to 15 significant digits, error values as
    // their text ("#N/A").
    static QString displayText(const ole::OleVariant& value);
    // A value as a cell keeps it: numbers and dates become doubles, an empty
    // string or Empty clears the cell; objects and error codes raise.
    static ole::OleVariant cellValue(const ole::OleVariant& value);

private:
    SheetData& sheet() const;
    std::shared_ptr<WorkbookState> FWorkbook;
    int FSheet;
    int FRow;
    int FColumn;
};

} // namespace scribane::excel
