/*
 * Turns the cause of a failed document call into Word's automation error, which names the
 * document.
 */
#include "platform/word/find/find_errors.h"

#include "platform/ole/ole_errors.h"

namespace scribane::word {

void raiseWordError(const QString& documentPath, const QString& cause)
{
    // For path a.docx and cause x, the message reads "a.docx": x.
    throw ole::EOleException(QStringLiteral("\"%1\": %2").arg(documentPath, cause), ole::DISP_E_EXCEPTION,
                             QStringLiteral("Word"));
}

} // namespace scribane::word
