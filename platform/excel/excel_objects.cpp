#include "platform/excel/excel_objects.h"

#include "platform/excel/error_values.h"
#include "platform/excel/excel_error.h"
#include "platform/excel/xls_reader.h"
#include "platform/excel/xlsx_reader.h"
#include "platform/excel/xlsx_writer.h"

#include "platform/ole/ole_object.h"

#include <QFileInfo>

#include <algorithm>

namespace scribane::excel {

namespace {

using ole::OleObject;
using ole::OleVariant;

OleVariant object(std::shared_ptr<ole::Dispatch> dispatch) { return OleVariant(OleObject(std::move(dispatch))); }

// Missing (an omitted optional argument) and Empty both count as not given, so Close(Empty)
// behaves like Close().
bool given(const OleVariant& value) { return !value.isMissing() && !value.isEmpty(); }

// Raises DISP_E_PARAMNOTOPTIONAL naming the parameter when the argument is missing or Empty;
// otherwise any variant is converted to text.
QString requiredText(const OleVariant& value, const QString& parameter)
{
    if (!given(value))
        throw ole::EOleSysError(QStringLiteral("Argument not optional: %1").arg(parameter), ole::DISP_E_PARAMNOTOPTIONAL);
    return value.toString();
}

// The most recently pushed workbook is active, so closing it makes the one pushed before it
// active; with none open the result is null.
std::shared_ptr<WorkbookState> activeWorkbook(const ApplicationState& state)
{
    return state.workbooks.empty() ? nullptr : state.workbooks.back();
}

// Members that reach a workbook's content call this first, so Worksheet and Range objects kept
// after Close raise an Excel error rather than go on using it.
void ensureOpen(const WorkbookState& state)
{
    if (state.closed)
        raiseExcelError(QStringLiteral("The workbook %1 has been closed.").arg(state.name));
}

// The name is made absolute first so the legacy check and later Open lookups compare full paths.
// If writeWorkbook raises, path, name and saved keep their old values because they are set only
// after it.
void saveTo(WorkbookState& state, const QString& filename)
{
    const QString fullPath = QFileInfo(filename).absoluteFilePath();
    // A legacy workbook is never overwritten with another format's content.
    if (state.legacy && fullPath == state.path)
        raiseExcelError(QStringLiteral("The workbook %1 was read from a legacy .xls file, which is not written; save it "
                                       "with SaveAs under another name.")
                            .arg(state.name));
    writeWorkbook(state.data, fullPath);
    state.path = fullPath;
    state.name = QFileInfo(fullPath).fileName();
    state.saved = true;
    // After a successful write the content is an .xlsx file at the new path, so a later Save may
    // write to it.
    state.legacy = false;
}

// Marks the state closed before removing it, because Workbook, Worksheet and Range objects may
// still share it; std::erase drops every entry equal to this pointer.
void closeWorkbook(ApplicationState& application, const std::shared_ptr<WorkbookState>& workbook)
{
    workbook->closed = true;
    std::erase(application.workbooks, workbook);
}

} // namespace

ApplicationObject::ApplicationObject(QString version) : FState(std::make_shared<ApplicationState>())
{
    // The lambdas capture the shared state pointer by value, so the objects they hand out keep
    // working on the same state after this ApplicationObject is gone.
    const auto state = FState;
    addProperty(QStringLiteral("Workbooks"), [state](const Arguments&) { return object(std::make_shared<WorkbooksObject>(state)); });
    addProperty(QStringLiteral("ActiveWorkbook"), [state](const Arguments&) {
        const auto book = activeWorkbook(*state);
        // With no workbook open, ActiveWorkbook gives an empty object variant rather than raising.
        return book ? object(std::make_shared<WorkbookObject>(state, book)) : OleVariant(OleObject());
    });
    addProperty(QStringLiteral("ActiveSheet"), [state](const Arguments&) {
        const auto book = activeWorkbook(*state);
        return book ? object(std::make_shared<WorksheetObject>(book, book->data.activeSheet)) : OleVariant(OleObject());
    });
    addMethod(QStringLiteral("Quit"), {}, [state](const Arguments&) {
        // Closes from the back, so each step removes the current last entry; nothing is saved, so
        // unsaved changes are dropped.
        while (!state->workbooks.empty())
            closeWorkbook(*state, state->workbooks.back());
        state->quit = true;
        return OleVariant();
    });
    addProperty(
        QStringLiteral("Visible"), [state](const Arguments&) { return OleVariant(state->visible); },
        [state](const OleVariant& value, const Arguments&) { state->visible = value.toBool(); });
    addProperty(
        QStringLiteral("DisplayAlerts"), [state](const Arguments&) { return OleVariant(state->displayAlerts); },
        [state](const OleVariant& value, const Arguments&) { state->displayAlerts = value.toBool(); });
    addProperty(QStringLiteral("Version"), [version](const Arguments&) { return OleVariant(version); });
    addProperty(QStringLiteral("Name"), [](const Arguments&) { return OleVariant(QStringLiteral("Microsoft Excel")); });
}

WorkbooksObject::WorkbooksObject(std::shared_ptr<ApplicationState> state) : FState(std::move(state))
{
    const auto app = FState;
    addMethod(QStringLiteral("Open"), {QStringLiteral("Filename"), QStringLiteral("UpdateLinks"), QStringLiteral("ReadOnly")},
              [app](const Arguments& args) {
                  // Only Filename is read; UpdateLinks and ReadOnly are accepted but not used.
                  const QString filename = requiredText(args[0], QStringLiteral("Filename"));
                  const QString fullPath = QFileInfo(filename).absoluteFilePath();
                  // Opening a path that is already open returns another object over the same state
                  // without rereading the file, so unsaved edits survive.
                  for (const auto& book : app->workbooks)
                      if (book->path == fullPath)
                          return object(std::make_shared<WorkbookObject>(app, book));
                  auto book = std::make_shared<WorkbookState>();
                  // The format picks the reader. The book joins the list only after reading
                  // succeeds, so a reader that raises leaves the open workbooks unchanged.
                  book->legacy = isLegacyWorkbookFile(filename);
                  book->data = book->legacy ? readLegacyWorkbook(filename) : readWorkbook(filename);
                  book->path = fullPath;
                  book->name = QFileInfo(fullPath).fileName();
                  app->workbooks.push_back(book);
                  return object(std::make_shared<WorkbookObject>(app, book));
              });
    addMethod(QStringLiteral("Add"), {QStringLiteral("Template")}, [app](const Arguments&) {
        // Template is not read. Each new book gets one sheet named Sheet1 and a name from a
        // counter that never goes back, so after Book1 and Book2 are closed the next book is
        // Book3.
        auto book = std::make_shared<WorkbookState>();
        book->data.sheets.emplace_back(QStringLiteral("Sheet1"));
        book->name = QStringLiteral("Book%1").arg(++app->newBooks);
        app->workbooks.push_back(book);
        return object(std::make_shared<WorkbookObject>(app, book));
    });
    addProperty(QStringLiteral("Count"), [app](const Arguments&) { return OleVariant(static_cast<std::int32_t>(app->workbooks.size())); });
}

WorkbookObject::WorkbookObject(std::shared_ptr<ApplicationState> application, std::shared_ptr<WorkbookState> state)
    : FApplication(std::move(application)), FState(std::move(state))
{
    const auto app = FApplication;
    const auto book = FState;
    addProperty(QStringLiteral("ActiveSheet"), [book](const Arguments&) {
        ensureOpen(*book);
        return object(std::make_shared<WorksheetObject>(book, book->data.activeSheet));
    });
    // FileFormat is accepted but not read.
    addMethod(QStringLiteral("SaveAs"), {QStringLiteral("Filename"), QStringLiteral("FileFormat")}, [book](const Arguments& args) {
        ensureOpen(*book);
        // Whatever the name's extension, the content is an .xlsx workbook.
        saveTo(*book, requiredText(args[0], QStringLiteral("Filename")));
        return OleVariant();
    });
    addMethod(QStringLiteral("Save"), {}, [book](const Arguments&) {
        ensureOpen(*book);
        // A book from Add has no path until SaveAs gives it one.
        if (book->path.isEmpty())
            raiseExcelError(QStringLiteral("The workbook %1 has no file name yet; save it with SaveAs.").arg(book->name));
        saveTo(*book, book->path);
        return OleVariant();
    });
    addMethod(QStringLiteral("Close"), {QStringLiteral("SaveChanges"), QStringLiteral("Filename")}, [app, book](const Arguments& args) {
        // A second Close does nothing.
        if (book->closed)
            return OleVariant();
        // Writes only when SaveChanges is given and true and the book is unsaved, with Filename
        // taking precedence over the book's own path. If saving raises, the workbook stays open.
        if (given(args[0]) && args[0].toBool() && !book->saved) {
            if (given(args[1]))
                saveTo(*book, args[1].toString());
            else if (book->path.isEmpty())
                raiseExcelError(QStringLiteral("The workbook %1 has no file name yet; save it with SaveAs.").arg(book->name));
            else
                saveTo(*book, book->path);
        }
        closeWorkbook(*app, book);
        return OleVariant();
    });
    addProperty(QStringLiteral("Name"), [book](const Arguments&) { return OleVariant(book->name); });
    // A book never saved reports its name, such as Book1, as its full name.
    addProperty(QStringLiteral("FullName"),
                [book](const Arguments&) { return OleVariant(book->path.isEmpty() ? book->name : book->path); });
    // Setting Saved to true makes a later Close(True) skip writing.
    addProperty(
        QStringLiteral("Saved"), [book](const Arguments&) { return OleVariant(book->saved); },
        [book](const OleVariant& value, const Arguments&) { book->saved = value.toBool(); });
}

WorksheetObject::WorksheetObject(std::shared_ptr<WorkbookState> workbook, int sheet) : FWorkbook(std::move(workbook)), FSheet(sheet)
{
    const auto book = FWorkbook;
    const int index = FSheet;
    // RowIndex and ColumnIndex must both be given and lie in 1..kMaxRows and 1..kMaxColumns. They
    // are checked as 64-bit values before narrowing to int, so an out-of-range number is rejected
    // rather than wrapped.
    addProperty(
        QStringLiteral("Cells"),
        [book, index](const Arguments& args) {
            ensureOpen(*book);
            if (!given(args[0]) || !given(args[1]))
                raiseExcelError(QStringLiteral("Cells needs a row and a column."));
            const std::int64_t row = args[0].toInt64();
            const std::int64_t column = args[1].toInt64();
            if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
                raiseExcelError(QStringLiteral("Cells(%1, %2) lies outside the worksheet.").arg(row).arg(column));
            return object(std::make_shared<RangeObject>(book, index, static_cast<int>(row), static_cast<int>(column)));
        },
        {}, {QStringLiteral("RowIndex"), QStringLiteral("ColumnIndex")});
    addProperty(QStringLiteral("UsedRange"), [book, index](const Arguments&) {
        ensureOpen(*book);
        // filledCells is sorted by row, so its front and back give the first and last rows, but
        // columns must be scanned. For example, cells (2,3) and (5,1) give Row 2, Column 1,
        // Rows.Count 4 and Columns.Count 3.
        const auto cells = book->data.sheets[static_cast<size_t>(index)].filledCells();
        if (cells.empty())
            return object(std::make_shared<UsedRangeObject>(1, 1, 1, 1));
        int firstColumn = cells.front().second;
        int lastColumn = firstColumn;
        for (const auto& cell : cells) {
            firstColumn = std::min(firstColumn, cell.second);
            lastColumn = std::max(lastColumn, cell.second);
        }
        const int firstRow = cells.front().first;
        return object(std::make_shared<UsedRangeObject>(firstRow, firstColumn, cells.back().first - firstRow + 1,
                                                        lastColumn - firstColumn + 1));
    });
    addProperty(QStringLiteral("Name"), [book, index](const Arguments&) {
        ensureOpen(*book);
        return OleVariant(book->data.sheets[static_cast<size_t>(index)].name());
    });
}

namespace {

// What Rows and Columns of a range give: their Count.
class CountObject : public ole::DispatchObject {
public:
    explicit CountObject(int count)
    {
        addProperty(QStringLiteral("Count"), [count](const Arguments&) { return OleVariant(static_cast<std::int32_t>(count)); });
    }
};

} // namespace

// Copies the four numbers, so the rectangle does not follow later edits of the sheet.
UsedRangeObject::UsedRangeObject(int row, int column, int rows, int columns)
{
    addProperty(QStringLiteral("Row"), [row](const Arguments&) { return OleVariant(static_cast<std::int32_t>(row)); });
    addProperty(QStringLiteral("Column"), [column](const Arguments&) { return OleVariant(static_cast<std::int32_t>(column)); });
    addProperty(QStringLiteral("Rows"), [rows](const Arguments&) { return object(std::make_shared<CountObject>(rows)); });
    addProperty(QStringLiteral("Columns"),
                [columns](const Arguments&) { return object(std::make_shared<CountObject>(columns)); });
}

RangeObject::RangeObject(std::shared_ptr<WorkbookState> workbook, int sheet, int row, int column)
    : FWorkbook(std::move(workbook)), FSheet(sheet), FRow(row), FColumn(column)
{
    // Value and Value2 share one getter and setter, so both give the same values, with dates as
    // plain doubles.
    const Getter get = [this](const Arguments&) { return this->sheet().value(FRow, FColumn); };
    const Setter put = [this](const OleVariant& value, const Arguments&) {
        // The value is normalised by cellValue before it is stored. Every put, including one that
        // clears the cell, marks the workbook unsaved; a put that cellValue rejects changes
        // nothing.
        this->sheet().setValue(FRow, FColumn, cellValue(value));
        FWorkbook->saved = false;
    };
    addProperty(QStringLiteral("Value"), get, put);
    addProperty(QStringLiteral("Value2"), get, put);
    setDefaultMember(QStringLiteral("Value"));
    addProperty(QStringLiteral("Text"), [this](const Arguments&) { return OleVariant(displayText(this->sheet().value(FRow, FColumn))); });
    addProperty(QStringLiteral("Row"), [this](const Arguments&) { return OleVariant(static_cast<std::int32_t>(FRow)); });
    addProperty(QStringLiteral("Column"), [this](const Arguments&) { return OleVariant(static_cast<std::int32_t>(FColumn)); });
}

// Value, Value2 and Text all reach the cells through here, so each raises once the workbook is
// closed.
SheetData& RangeObject::sheet() const
{
    ensureOpen(*FWorkbook);
    return FWorkbook->data.sheets[static_cast<size_t>(FSheet)];
}

QString RangeObject::displayText(const OleVariant& value)
{
    // Booleans are checked before error values; everything else falls through to the variant's own
    // text conversion.
    if (value.vt() == ole::VT_BOOL)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (isErrorValue(value))
        return errorValueText(value);
    return value.toString();
}

// Empty, Null and the empty string all become Empty, which clears the cell. A Boolean is rebuilt
// as a plain Boolean, and every integer, real, currency or date type becomes a double. Any other
// type, including VT_ERROR and objects, raises DISP_E_TYPEMISMATCH.
OleVariant RangeObject::cellValue(const OleVariant& value)
{
    switch (value.vt()) {
    case ole::VT_EMPTY:
    case ole::VT_NULL:
        return OleVariant();
    case ole::VT_BSTR:
        return value.toString().isEmpty() ? OleVariant() : value;
    case ole::VT_BOOL:
        return OleVariant(value.toBool());
    case ole::VT_I1:
    case ole::VT_I2:
    case ole::VT_I4:
    case ole::VT_I8:
    case ole::VT_UI1:
    case ole::VT_UI2:
    case ole::VT_UI4:
    case ole::VT_UI8:
    case ole::VT_R4:
    case ole::VT_R8:
    case ole::VT_CY:
    case ole::VT_DATE:
        return OleVariant(value.toDouble());
    default:
        throw ole::EOleSysError(ole::DISP_E_TYPEMISMATCH);
    }
}

} // namespace scribane::excel
