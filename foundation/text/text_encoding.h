#pragma once
// A text encoding named by its Windows code page: the code page number that
// language files and their encoding cache record, the name under which Qt
// (through ICU) converts it, and whether files written in it begin with a
// byte-order mark. A null encoding stands for "none given".

#include <QByteArray>
#include <QString>

namespace scribane {

// What decoding makes of bytes an encoding does not define: U+FFFD, the
// replacement character, or U+0000, which a reader that must refuse them
// can tell from any character a file may hold as text.
enum class TUndefinedBytes { replacement, nul };

class TEncoding {
public:
    // The null encoding.
    TEncoding() = default;

    // The encoding of a Windows code page; null when the code page is unknown
    // or this machine's Qt cannot convert it. 65001, 1200, 1201, 12000 and
    // 12001 carry their byte-order mark.
    static TEncoding fromCodePage(int codePage);
    // True when fromCodePage gives an encoding for `codePage`.
    static bool isValidCodePage(int codePage);

    static TEncoding utf8();             // 65001, with its byte-order mark
    static TEncoding unicode();          // 1200, UTF-16 little-endian
    static TEncoding bigEndianUnicode(); // 1201, UTF-16 big-endian
    static TEncoding ascii();            // 20127
    // The legacy ANSI code page of the program's language files: Windows-1252.
    static TEncoding ansi();

    bool isNull() const { return FCodePage == 0; }
    int codePage() const { return FCodePage; }
    // The converter name ("windows-1251", "UTF-8").
    const QByteArray& name() const { return FName; }
    // The byte-order mark written before the text (empty for code pages
    // without one, and for the variant made by withoutPreamble).
    QByteArray preamble() const;
    // The same encoding without a byte-order mark on writing.
    TEncoding withoutPreamble() const;

    // Bytes to text; bytes the code page does not define become U+FFFD, or
    // U+0000 as `undefined` says. (Windows-1252 gives its five undefined
    // bytes as the C1 controls of the same number unless they become U+0000.)
    QString decode(const QByteArray& bytes, TUndefinedBytes undefined = TUndefinedBytes::replacement) const;
    // Text to bytes (without preamble). `lossless`, when given, is set to
    // false when a character has no form in this code page.
    QByteArray encode(const QString& text, bool* lossless = nullptr) const;

    friend bool operator==(const TEncoding& a, const TEncoding& b)
    {
        return a.FCodePage == b.FCodePage && a.FPreamble == b.FPreamble;
    }

private:
    TEncoding(int codePage, QByteArray name, bool preamble)
        : FCodePage(codePage), FName(std::move(name)), FPreamble(preamble) {}

    int FCodePage = 0;
    QByteArray FName;
    bool FPreamble = false;
};

// The byte-order mark at the start of `bytes`: the encoding it announces
// (UTF-8, UTF-16 little- or big-endian) and its length; null and 0 when none.
TEncoding encodingFromPreamble(const QByteArray& bytes, int* preambleLength = nullptr);

} // namespace scribane
