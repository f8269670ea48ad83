/*
 * Computes American Soundex codes. A word is folded to ASCII capitals, coded letter by letter and
 * padded to four characters. soundsLike compares two codes and falls back to case-insensitive
 * equality when either word has no code.
 */
#include "platform/word/find/find_sounds_like.h"

namespace scribane::word {

namespace {

// Letters folded to ASCII capitals by decomposition; empty when a character
// does not fold to a Latin letter.
QString foldToAscii(const QString& word)
{
    // Compatibility decomposition splits accented letters into base plus mark, and the marks are
    // skipped, so "Müller" becomes MULLER.
    QString decomposed = word.normalized(QString::NormalizationForm_KD);
    QString out;
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining)
            continue;
        // Apostrophes vanish ("O'Brien" gives OBRIEN). Any other character, such as a digit or a
        // non-Latin letter, empties the whole result.
        char16_t u = c.toUpper().unicode();
        if (u >= u'A' && u <= u'Z')
            out += QChar(u);
        else if (u == u'\'' || u == 0x2019)
            continue;
        else
            return QString();
    }
    return out;
}

// 'h' flags H and W, and '0' covers vowels, Y and anything outside the listed capitals.
char codeOf(char16_t letter)
{
    switch (letter) {
    case u'B': case u'F': case u'P': case u'V': return '1';
    case u'C': case u'G': case u'J': case u'K': case u'Q': case u'S': case u'X': case u'Z': return '2';
    case u'D': case u'T': return '3';
    case u'L': return '4';
    case u'M': case u'N': return '5';
    case u'R': return '6';
    case u'H': case u'W': return 'h';
    default: return '0'; // vowels and Y
    }
}

} // namespace

QString soundexCode(const QString& word)
{
    QString letters = foldToAscii(word);
    if (letters.isEmpty())
        return QString();
    QString code(letters[0]);
    // Seeding previous with the first letter's code stops a second letter with the same code from
    // repeating it: "Pfister" gives P236.
    char previous = codeOf(letters[0].unicode());
    for (int k = 1; k < letters.size() && code.size() < 4; ++k) {
        char c = codeOf(letters[k].unicode());
        // previous is left unchanged here, so codes on either side merge: "Ashcraft" gives A261.
        if (c == 'h')
            continue; // H and W do not separate equal codes
        if (c != '0' && c != previous)
            code += QLatin1Char(c);
        // Vowels reset previous to '0', so equal codes split by a vowel both count: "Tymczak"
        // gives T522.
        previous = c;
    }
    // Short codes are padded: "Lee" gives L000.
    while (code.size() < 4)
        code += u'0';
    return code;
}

bool soundsLike(const QString& findWord, const QString& candidate)
{
    QString a = soundexCode(findWord);
    QString b = soundexCode(candidate);
    if (a.isEmpty() || b.isEmpty())
        return findWord.compare(candidate, Qt::CaseInsensitive) == 0;
    return a == b;
}

} // namespace scribane::word
