#include "platform/word/word_error.h"

#include "platform/ole/ole_errors.h"

#include <memory>

namespace scribane::word {

void raiseWordError(const QString& description)
{
    throw ole::EOleException(description, ole::DISP_E_EXCEPTION, QStringLiteral("Word"));
}

QString documentMessage(const QString& path, const QString& tail)
{
    // No separator is added: path a.docx with tail " is open" gives "a.docx" is open, quotes
    // included.
    return QLatin1Char('"') + path + QLatin1Char('"') + tail;
}

// Carries the same code, source and text as raiseDocumentError, but returns it for the caller to
// answer with instead of throwing.
ole::OleFailure documentFailure(const QString& path, const QString& tail)
{
    return ole::OleFailure::exception(documentMessage(path, tail), ole::DISP_E_EXCEPTION, QStringLiteral("Word"));
}

void raiseDocumentError(const QString& path, const QString& tail)
{
    raiseWordError(documentMessage(path, tail));
}

void raiseDamagedDocument(const QString& path, const QString& tail)
{
    throw ole::EOleException(documentMessage(path, tail), kDocumentDamaged, QStringLiteral("Word"));
}

void raiseUnableToRead(const QString& path, const QString& reason)
{
    ole::EOleException error(kUnableToReadFile, ole::DISP_E_EXCEPTION, QStringLiteral("Word"));
    // The reason is joined to the quoted path with ": ".
    error.setInner(std::make_shared<EOSError>(documentMessage(path, QStringLiteral(": ") + reason)));
    throw error;
}

} // namespace scribane::word
