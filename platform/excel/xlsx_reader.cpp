#include "platform/excel/xlsx_reader.h"

#include "platform/excel/error_values.h"
#include "platform/excel/excel_error.h"
#include "platform/excel/xlsx_archive.h"
#include "platform/excel/xlsx_text.h"

#include <QLocale>

#include <pugixml.hpp>

#include <cstring>

namespace scribane::excel {

namespace {

const char* localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isNamed(const pugi::xml_node& node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

pugi::xml_node child(const pugi::xml_node& node, const char* local)
{
    for (const pugi::xml_node& c : node.children())
        if (isNamed(c, local))
            return c;
    return {};
}

// The attribute of a prefixed name whose local part is `local` ("r:id").
pugi::xml_attribute prefixedAttribute(const pugi::xml_node& node, const char* local)
{
    for (const pugi::xml_attribute& a : node.attributes()) {
        const char* colon = std::strchr(a.name(), ':');
        if (colon && std::strcmp(colon + 1, local) == 0)
            return a;
    }
    return {};
}

QString text(const pugi::xml_node& node) { return QString::fromUtf8(node.text().get()); }

struct Relationship {
    QString type;
    QString target; // resolved part name
};

// The folder of a part, with its trailing "/" ("" at the root).
QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString resolveTarget(const QString& sourcePart, const QString& target)
{
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folderOf(sourcePart) + target;
    QStringList out;
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
            out.isEmpty() ? void() : out.removeLast();
        else if (segment != QLatin1String("."))
            out.append(segment);
    }
    return out.join(QLatin1Char('/'));
}

class WorkbookReader {
public:
    explicit WorkbookReader(const QString& path) : FArchive(XlsxArchive::open(path)), FPath(path) {}

    WorkbookData read()
    {
        const std::vector<std::pair<QString, Relationship>> packageRels = relationships(QString());
        QString workbookPart;
        for (const auto& [id, rel] : packageRels)
            if (rel.type.endsWith(QLatin1String("/officeDocument")) && workbookPart.isEmpty())
                workbookPart = rel.target;
        if (workbookPart.isEmpty())
            raiseNotWorkbook(FPath);
        pugi::xml_document workbook;
        if (!parse(workbookPart, workbook))
            raiseCannotOpen(FPath, QStringLiteral("its workbook part \"%1\" is missing").arg(workbookPart));
        const pugi::xml_node root = workbook.document_element();
        if (!isNamed(root, "workbook"))
            raiseNotWorkbook(FPath);

        const auto workbookRels = relationships(workbookPart);
        for (const auto& [id, rel] : workbookRels)
            if (rel.type.endsWith(QLatin1String("/sharedStrings")))
                readSharedStrings(rel.target);

        WorkbookData data;
        for (const pugi::xml_node& sheet : child(root, "sheets").children()) {
            if (!isNamed(sheet, "sheet"))
                continue;
            SheetData sheetData(QString::fromUtf8(sheet.attribute("name").value()));
            const QString id = QString::fromUtf8(prefixedAttribute(sheet, "id").value());
            for (const auto& [relId, rel] : workbookRels)
                if (relId == id) {
                    readSheet(rel.target, sheetData);
                    break;
                }
            data.sheets.push_back(std::move(sheetData));
        }
        if (data.sheets.empty())
            raiseCannotOpen(FPath, QStringLiteral("the workbook has no sheets"));
        const pugi::xml_node view = child(child(root, "bookViews"), "workbookView");
        const int active = view.attribute("activeTab").as_int(0);
        data.activeSheet = active >= 0 && active < static_cast<int>(data.sheets.size()) ? active : 0;
        return data;
    }

private:
    // False when the part is missing; raises when it is not well-formed.
    bool parse(const QString& part, pugi::xml_document& document)
    {
        const std::optional<QByteArray> bytes = FArchive->read(part);
        if (!bytes)
            return false;
        // The default options: no document type declaration is parsed and
        // no entity but XML's own five is expanded.
        const pugi::xml_parse_result result =
            document.load_buffer(bytes->constData(), static_cast<size_t>(bytes->size()), pugi::parse_default);
        if (!result)
            raiseCannotOpen(FPath, QStringLiteral("the part \"%1\" is not well-formed XML (%2)")
                                       .arg(part, QString::fromUtf8(result.description())));
        return true;
    }

    std::vector<std::pair<QString, Relationship>> relationships(const QString& part)
    {
        const QString relsPart = folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) +
                                 QStringLiteral(".rels");
        std::vector<std::pair<QString, Relationship>> rels;
        pugi::xml_document document;
        if (!parse(relsPart, document))
            return rels;
        for (const pugi::xml_node& node : document.document_element().children()) {
            if (!isNamed(node, "Relationship") ||
                QString::fromUtf8(node.attribute("TargetMode").value()).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                continue;
            rels.emplace_back(QString::fromUtf8(node.attribute("Id").value()),
                              Relationship{QString::fromUtf8(node.attribute("Type").value()),
                                           resolveTarget(part, QString::fromUtf8(node.attribute("Target").value()))});
        }
        return rels;
    }

    // The text of a string item: its own text, or its runs' texts joined
    // (phonetic runs left out).
    static QString stringItem(const pugi::xml_node& item)
    {
        QString result;
        for (const pugi::xml_node& part : item.children()) {
            if (isNamed(part, "t"))
                result += text(part);
            else if (isNamed(part, "r"))
                result += text(child(part, "t"));
        }
        return decodeEscapes(result);
    }

    void readSharedStrings(const QString& part)
    {
        pugi::xml_document document;
        if (!parse(part, document))
            return;
        for (const pugi::xml_node& item : document.document_element().children())
            if (isNamed(item, "si"))
                FShared.append(stringItem(item));
    }

    ole::OleVariant cellValue(const pugi::xml_node& cell) const
    {
        const QString type = QString::fromUtf8(cell.attribute("t").value());
        const pugi::xml_node v = child(cell, "v");
        if (type == QLatin1String("inlineStr")) {
            const pugi::xml_node is = child(cell, "is");
            if (is)
                return stringItem(is);
            return v ? ole::OleVariant(decodeEscapes(text(v))) : ole::OleVariant();
        }
        if (!v)
            return {};
        const QString value = text(v);
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qsizetype index = value.trimmed().toLongLong(&ok);
            return ok && index >= 0 && index < FShared.size() ? ole::OleVariant(FShared[index]) : ole::OleVariant();
        }
        if (type == QLatin1String("b"))
            return ole::OleVariant(value.trimmed() == QLatin1String("1") ||
                                   value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        if (type == QLatin1String("e"))
            return errorValueFromText(value);
        if (type == QLatin1String("str") || type == QLatin1String("d"))
            return value.isEmpty() ? ole::OleVariant() : ole::OleVariant(decodeEscapes(value));
        bool ok = false;
        const double number = QLocale::c().toDouble(value.trimmed(), &ok);
        if (ok)
            return number;
        return value.isEmpty() ? ole::OleVariant() : ole::OleVariant(value);
    }

    void readSheet(const QString& part, SheetData& sheet)
    {
        pugi::xml_document document;
        if (!parse(part, document))
            raiseCannotOpen(FPath, QStringLiteral("its sheet part \"%1\" is missing").arg(part));
        const pugi::xml_node root = document.document_element();
        if (!isNamed(root, "worksheet"))
            return; // a chart sheet or dialog sheet holds no cells
        int row = 0;
        for (const pugi::xml_node& rowNode : child(root, "sheetData").children()) {
            if (!isNamed(rowNode, "row"))
                continue;
            const int given = rowNode.attribute("r").as_int(0);
            row = given >= 1 && given <= kMaxRows ? given : row + 1;
            if (row > kMaxRows)
                break;
            int column = 0;
            for (const pugi::xml_node& cell : rowNode.children()) {
                if (!isNamed(cell, "c"))
                    continue;
                int cellRow = row;
                int cellColumn = column + 1;
                const QString reference = QString::fromUtf8(cell.attribute("r").value());
                if (!reference.isEmpty() && !parseCellReference(reference, &cellRow, &cellColumn)) {
                    cellRow = row;
                    cellColumn = column + 1;
                }
                column = cellColumn;
                if (cellColumn > kMaxColumns)
                    break;
                const ole::OleVariant value = cellValue(cell);
                if (value.isEmpty())
                    continue;
                if (++FCells > FArchive->openedLimits().cells)
                    raiseCannotOpen(FPath, QStringLiteral("it holds more than %1 filled cells, the most one workbook may hold")
                                               .arg(FArchive->openedLimits().cells));
                sheet.setValue(cellRow, cellColumn, value);
            }
        }
    }

    std::unique_ptr<XlsxArchive> FArchive;
    QString FPath;
    QStringList FShared;
    quint64 FCells = 0;
};

} // namespace

WorkbookData readWorkbook(const QString& path)
{
    return WorkbookReader(path).read();
}

} // namespace scribane::excel
