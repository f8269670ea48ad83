#pragma once
// The Glyphmatch pattern translator: literal text outside square brackets,
// pattern words inside them, translated into PCRE pattern text. The
// translator works on UTF-16 characters; values given as bytes (ascii(n),
// "\xHH", the EBCDIC table) are characters of Windows-1252.

#include "platform/rtl/exception.h"

#include <QString>

namespace scribane::jobmodel {

// A translation error; most messages have the form
// "Line: <n> <text>, found <token>".
SCRIBANE_EXCEPTION_CLASS(EGlyphmatchError, Exception);

// A malformed "\xHH" escape (help context 530).
class EGlyphmatchHexError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("Exception"); }
    std::shared_ptr<Exception> clone() const override { return std::make_shared<EGlyphmatchHexError>(*this); }
    [[noreturn]] void raise() const override { throw *this; }
    int helpContext() const { return 530; }
};

enum tTokenType { tkNone, tkDigit, tkOperator, tkKeyword, tkCharacterClass, tkLiteral, tkComment, tkRange, tkEnd };

class TGlyphmatch {
public:
    // Deeper nesting of groups, quantifiers and constructors is an error.
    static constexpr int MaxDepth = 200;

    // The PCRE pattern of `s`; raises EGlyphmatchError (or
    // EGlyphmatchHexError, EConvertError) on a bad pattern.
    QString Parse(const QString& s);

    // The 1-based position of the last translation error; 0 when Parse
    // starts.
    int errorPos = 0;

    static QString EscapeLiteral(const QString& text);
    static QString EscapeSetChars(const QString& text);
    static QString DecodeEscapes(const QString& text);

private:
    struct Alternatives {
        QString text;
        // One alternative of one quantified item (atomic's possessive form).
        bool singleQuantifiedItem = false;
    };
    struct State {
        int pos;
        tTokenType type;
        QString str;
    };

    State save() const { return {FPos, tokenType, tokenStr}; }
    void restore(const State& state);

    void ReadToken();
    void readRawToken();
    void resolveKeyword();
    // The "(" that must follow a byte constructor named `word`.
    void readOpeningBracket(const QString& word);
    void readAsciiConstructor(const QString& word);
    void readEbcdicConstructor(const QString& word);
    void joinClasses();
    void finishNumber(bool hex, bool canonical);

    Alternatives ParseAlternatives(bool bracketed);
    QString ParseSequence(int* terms, bool* lastQuantified);
    QString ParseTerm(bool* quantified = nullptr);
    QString ParseRepeat(bool* simple);
    QString parseRepeatItem(bool possessiveAllowed, bool* itemQuantified);
    QString ParseGroup();
    QString ParseSpecialGroup(const QString& word);
    QString parseNegation();

    [[noreturn]] void RaiseParseError(int position, const QString& text);
    [[noreturn]] void readerError(const QString& text);

    bool isKeyword(const char* word) const;

    struct DepthGuard {
        TGlyphmatch& owner;
        explicit DepthGuard(TGlyphmatch& g);
        ~DepthGuard() { --owner.FDepth; }
    };

    tTokenType tokenType = tkNone;
    QString tokenStr;
    QString FPattern;
    int FPos = 1; // 1-based position of the next character to read
    int FDepth = 0;
    // The back-reference the last term gave ("\\1"), else empty.
    QString FTermBackReference;
};

} // namespace scribane::jobmodel
