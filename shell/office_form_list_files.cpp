// The search-line list files as the Office window sees them: the text
// parser, the field cleaners and converters, and the Import and Export
// buttons. The product's window reads and writes the files (addStrings,
// saveStrings).
#include "shell/default_office_form.h"

#include "shell/list_file_values.h"
#include "shell/search_line_grid.h"

#include "platform/rtl/exception.h"

namespace scribane {

void TdefaultOfficeForm::addStringsToTree(const QString& filename)
{
    addStrings(filename, nullptr);
}

QStringList TdefaultOfficeForm::listFileHeaders() const
{
    QStringList headers{myTree->headerItem()->text(TSearchLineGrid::colFind),
                        myTree->headerItem()->text(TSearchLineGrid::colReplace)};
    headers += ListFileFixedHeaders();
    return headers;
}

void TdefaultOfficeForm::parseCSVintoBuffer2(const QString& s, const QString& EOL, const QString& delimiter,
                                             bool& incompleteRecord, QStringList& buffer)
{
    (void)s;
    (void)EOL;
    (void)delimiter;
    (void)incompleteRecord;
    (void)buffer;
    throw ENotImplemented(QStringLiteral("Not implemented: list-file parser"));
}

QString TdefaultOfficeForm::retrieveTab(const QString& s, bool& notLastField)
{
    notLastField = s.endsWith(QLatin1Char('\t'));
    return notLastField ? s.chopped(1) : s;
}

QString TdefaultOfficeForm::retrieveCSV(const QString& s, bool& notLastField)
{
    (void)s;
    notLastField = false;
    throw ENotImplemented(QStringLiteral("Not implemented: CSV fields"));
}

bool TdefaultOfficeForm::StrtoBool(const QString& str, bool def)
{
    (void)str;
    return def;
}

QString TdefaultOfficeForm::BooltoStr(bool bval)
{
    return bval ? QStringLiteral("true") : QStringLiteral("false");
}

int TdefaultOfficeForm::MyStrToInt(const QString& S, int i)
{
    (void)i;
    return S.trimmed().toInt();
}

void TdefaultOfficeForm::Importsearchreplacelist2Click() {}

void TdefaultOfficeForm::Exportsearchreplacelist2Click() {}

} // namespace scribane
