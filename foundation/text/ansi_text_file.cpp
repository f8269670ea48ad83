/*
 * Reads and writes hand-written text files. A byte-order mark chooses the decoding; otherwise the
 * bytes are tried as strict UTF-8, and only when that reports an error are they decoded with
 * TEncoding::ansi(). Reading loads the whole file and raises on an open or read failure. Writing
 * sends UTF-8 bytes to platform::writeWholeFile and raises with the absolute path when it returns
 * a reason.
 */
#include "foundation/text/ansi_text_file.h"

#include "foundation/text/text_encoding.h"
#include "platform/rtl/exception.h"
#include "platform/system/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace scribane {

QString DecodeAnsiText(const QByteArray& bytes, TUndefinedBytes undefined)
{
    int preambleLength = 0;
    const TEncoding announced = encodingFromPreamble(bytes, &preambleLength);
    // The mark's length is cut off so the byte-order mark is not decoded into the text.
    if (!announced.isNull())
        return announced.decode(bytes.mid(preambleLength), undefined);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A single invalid sequence anywhere sends the whole buffer to the fallback, not just the bad
    // part.
    if (!utf8.hasError())
        return text;
    return TEncoding::ansi().decode(bytes, undefined);
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one break: "a\r\nb\n\nc\r" yields "a", "b", "" and "c", and an empty
        // text yields no lines at all.
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines << text.mid(start);
    return lines;
}

QString ReadAnsiTextFile(const QString& fileName, TUndefinedBytes undefined)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll itself signals no failure, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    return DecodeAnsiText(bytes, undefined);
}

QStringList ReadAnsiTextFileLines(const QString& fileName)
{
    return SplitTextLines(ReadAnsiTextFile(fileName));
}

void WriteAnsiTextFile(const QString& fileName, const QString& text)
{
    const QString reason = platform::writeWholeFile(fileName, text.toUtf8());
    if (!reason.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(fileName).absoluteFilePath(), reason));
}

} // namespace scribane
