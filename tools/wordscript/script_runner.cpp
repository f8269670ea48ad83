/*
 * Runs a small late-bound script language one line at a time. tokenize splits a trimmed line into
 * names, numbers, quoted text and symbols, closed by an End token. Parser walks those tokens,
 * resolving each name to a variable, the Application or an Application member, and turns each
 * dotted step into a get or a call on the OLE object. runLine splits on the first "=" to tell an
 * expression from a variable assignment or a property put, and prints results and exceptions;
 * runScript counts the lines that raised.
 */
#include "script_runner.h"

#include "platform/rtl/exception.h"

#include <QStringList>

namespace scribane::tools {

namespace {

struct Token {
    enum Kind { Name, Text, Number, Symbol, End } kind = End;
    QString value;
};

QList<Token> tokenize(const QString& line)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < line.size() && (line[j].isLetterOrNumber() || line[j] == QLatin1Char('_')))
                ++j;
            tokens.append({Token::Name, line.mid(i, j - i)});
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < line.size() && line[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < line.size() && (line[j].isDigit() || line[j] == QLatin1Char('.')))
                ++j;
            tokens.append({Token::Number, line.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('"')) {
            QString text;
            qsizetype j = i + 1;
            // Inside quotes a doubled quote stands for one quote, so "a""b" yields a"b; reaching
            // the end of the line without a closing quote throws.
            for (;; ++j) {
                if (j >= line.size())
                    throw Exception(QStringLiteral("unterminated string"));
                if (line[j] == QLatin1Char('"')) {
                    if (j + 1 < line.size() && line[j + 1] == QLatin1Char('"')) {
                        text += QLatin1Char('"');
                        ++j;
                        continue;
                    }
                    break;
                }
                text += line[j];
            }
            tokens.append({Token::Text, text});
            i = j + 1;
        } else if (line.mid(i, 2) == QLatin1String(":=")) {
            tokens.append({Token::Symbol, QStringLiteral(":=")});
            i += 2;
        } else if (QStringLiteral(".(),=").contains(c)) {
            tokens.append({Token::Symbol, QString(c)});
            ++i;
        } else {
            throw Exception(QStringLiteral("unexpected character '%1'").arg(c));
        }
    }
    // The End token lets peek() and the lookahead in member() read one past the last real token.
    tokens.append({Token::End, QString()});
    return tokens;
}

class Parser {
public:
    Parser(QList<Token> tokens, const ole::OleObject& application, const QHash<QString, ole::OleVariant>& variables)
        : FTokens(std::move(tokens)), FApplication(application), FVariables(variables)
    {
    }

    const Token& peek() const { return FTokens[FPos]; }
    bool atSymbol(const char* symbol) const { return peek().kind == Token::Symbol && peek().value == QLatin1String(symbol); }
    Token take() { return FTokens[FPos++]; }
    void expect(const char* symbol)
    {
        if (!atSymbol(symbol))
            throw Exception(QStringLiteral("expected '%1'").arg(QLatin1String(symbol)));
        ++FPos;
    }

    // A chain of members; stops before a final member when `stopBeforeLast`
    // (for a put), returning that member's name in `lastName`.
    ole::OleVariant chain(bool stopBeforeLast, QString* lastName)
    {
        // Text, numbers, True, False and Nothing are complete values and return at once, so no
        // dotted member after them is parsed here.
        const Token first = take();
        if (first.kind == Token::Text)
            return ole::OleVariant(first.value);
        if (first.kind == Token::Number)
            return first.value.contains(QLatin1Char('.')) ? ole::OleVariant(first.value.toDouble()) : ole::OleVariant(std::int32_t(first.value.toInt()));
        if (first.kind != Token::Name)
            throw Exception(QStringLiteral("expected a name or a value"));
        const QString lower = first.value.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("false"))
            return ole::OleVariant(lower == QLatin1String("true"));
        if (lower == QLatin1String("nothing"))
            return ole::OleVariant(ole::OleObject());
        ole::OleVariant value;
        QString pending;
        // A variable wins over "application", which wins over Application members, so a variable
        // named application hides the Application.
        if (FVariables.contains(lower))
            value = FVariables.value(lower);
        else if (lower == QLatin1String("application"))
            value = ole::OleVariant(FApplication);
        else {
            // An unknown name is held as pending and resolved as an Application member at the top
            // of the loop, where an argument list may still follow it.
            value = ole::OleVariant(FApplication);
            pending = first.value;
        }
        for (;;) {
            if (!pending.isEmpty()) {
                // For a put, the last member is not fetched: when neither '.' nor '(' follows it,
                // its name goes to lastName and the object holding it is returned. For doc.Saved,
                // value is doc and lastName is "Saved".
                if (stopBeforeLast && !atSymbol(".") && !atSymbol("(")) {
                    *lastName = pending;
                    return value;
                }
                value = member(value.toObject(), pending);
                pending.clear();
            }
            if (!atSymbol("."))
                return value;
            take();
            const Token name = take();
            if (name.kind != Token::Name)
                throw Exception(QStringLiteral("expected a member name after '.'"));
            pending = name.value;
        }
    }

private:
    ole::OleVariant member(const ole::OleObject& object, const QString& name)
    {
        // Without parentheses a member is a property get; with them it is a call, even when the
        // list is empty.
        if (!atSymbol("("))
            return object.get(name);
        take();
        QList<ole::OleVariant> positional;
        QList<ole::NamedArgument> named;
        while (!atSymbol(")")) {
            // A name followed by ":=" starts a named argument; the lookahead stays in range
            // because a Name token is never the final End.
            if (peek().kind == Token::Name && FTokens[FPos + 1].kind == Token::Symbol && FTokens[FPos + 1].value == QLatin1String(":=")) {
                const QString argumentName = take().value;
                take();
                named.append({argumentName, chain(false, nullptr)});
            } else {
                // Named arguments must come last: once one has been seen, a positional one throws.
                if (!named.isEmpty())
                    throw Exception(QStringLiteral("a positional argument after a named one"));
                positional.append(chain(false, nullptr));
            }
            if (atSymbol(","))
                take();
            else if (!atSymbol(")"))
                throw Exception(QStringLiteral("expected ',' or ')'"));
        }
        take();
        return object.call(name, positional, named);
    }

    QList<Token> FTokens;
    qsizetype FPos = 0;
    const ole::OleObject& FApplication;
    const QHash<QString, ole::OleVariant>& FVariables;
};

QString shown(const ole::OleVariant& value)
{
    // Objects print as a placeholder, or as Nothing when the object tests false; strings print in
    // quotes and other types by their string conversion.
    if (value.vt() == ole::VT_DISPATCH)
        return value.toObject() ? QStringLiteral("[object]") : QStringLiteral("Nothing");
    if (value.vt() == ole::VT_BSTR)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return value.toString();
}

} // namespace

ScriptRunner::ScriptRunner(ole::OleObject application, QTextStream& out) : FApplication(std::move(application)), FOut(out) {}

bool ScriptRunner::runLine(const QString& line, int number)
{
    const QString trimmed = line.trimmed();
    // Blank lines and lines starting with ' or # count as success without being tokenized.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('\'')) || trimmed.startsWith(QLatin1Char('#')))
        return true;
    try {
        QList<Token> tokens = tokenize(trimmed);
        // Only the first "=" splits the line; a later one stays on the right side, where the
        // parser rejects it as trailing text.
        qsizetype equals = -1;
        for (qsizetype i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Symbol && tokens[i].value == QLatin1String("=")) {
                equals = i;
                break;
            }
        if (equals < 0) {
            Parser parser(tokens, FApplication, FVariables);
            const ole::OleVariant value = parser.chain(false, nullptr);
            if (parser.peek().kind != Token::End)
                throw Exception(QStringLiteral("unexpected text after the expression"));
            if (!value.isEmpty())
                FOut << number << ": " << shown(value) << Qt::endl;
            return true;
        }
        QList<Token> right = tokens.mid(equals + 1);
        Parser valueParser(right, FApplication, FVariables);
        const ole::OleVariant value = valueParser.chain(false, nullptr);
        if (valueParser.peek().kind != Token::End)
            throw Exception(QStringLiteral("unexpected text after the value"));
        // Exactly one name before "=" assigns a script variable under its lower-case name, so
        // lookups ignore case; after Doc = ..., doc.Saved finds it.
        if (equals == 1 && tokens[0].kind == Token::Name) {
            FVariables.insert(tokens[0].value.toLower(), value);
            FOut << number << ": " << tokens[0].value << " = " << shown(value) << Qt::endl;
            return true;
        }
        QList<Token> left = tokens.mid(0, equals);
        // The left slice has no End token, so one is appended before it is parsed.
        left.append({Token::End, QString()});
        Parser targetParser(left, FApplication, FVariables);
        QString property;
        const ole::OleVariant target = targetParser.chain(true, &property);
        // An empty property means the left side did not end in a bare member: "doc.Item(1) = 3"
        // calls Item, leaves lastName unset and throws.
        if (property.isEmpty() || targetParser.peek().kind != Token::End)
            throw Exception(QStringLiteral("the left side is not a property"));
        target.toObject().put(property, value);
        return true;
    } catch (const Exception& error) {
        // Script errors print their class name and message, and other standard exceptions print as
        // a plain error; either way the line counts as failed.
        FOut << number << ": " << error.className() << ": " << error.message() << Qt::endl;
    } catch (const std::exception& error) {
        FOut << number << ": error: " << error.what() << Qt::endl;
    }
    return false;
}

int ScriptRunner::runScript(const QString& text)
{
    int failures = 0;
    // Lines are numbered from 1 in the output; a trailing newline yields a final empty line, which
    // counts as success.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!runLine(lines[i], static_cast<int>(i + 1)))
            ++failures;
    return failures;
}

} // namespace scribane::tools
