/*
 * Holds a fixed table of cultures, built once into TCultureRow values, with two case-insensitive
 * indexes over it: names and codes, both sorted in English collation. An exact lookup returns the
 * row of an equal key, a partial lookup returns the first key in sorted order that contains the
 * text, and a miss yields an empty TLanguage. TLanguage splits Name and Code at their last dash
 * into language and country parts. GetWindowsLanguageName turns the environment's locale into an
 * English language name, which GetLocalLanguage passes to the partial name search, with en-US as
 * the default.
 */
#include "foundation/text/cultures.h"

#include "foundation/files/environment.h"
#include "platform/rtl/exception.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace scribane {

namespace {

// Raw row text kept as constant data; ansiCodePage is copied to TCultureRow unchanged, zero
// included.
struct RowText {
    const char* code;
    const char* name;
    const char* culture;
    const char* iso639x;
    int ansiCodePage;
};

// clang-format off
constexpr RowText rowTexts[] = {
    {"af-ZA", "Afrikaans - South Africa", "0x0436", "AFK", 1252},
    {"sq-AL", "Albanian - Albania", "0x041C", "SQI", 1250},
    {"ar-DZ", "Arabic - Algeria", "0x1401", "ARG", 1256},
    {"ar-BH", "Arabic - Bahrain", "0x3C01", "ARH", 1256},
    {"ar-EG", "Arabic - Egypt", "0x0C01", "ARE", 1256},
    {"ar-IQ", "Arabic - Iraq", "0x0801", "ARI", 1256},
    {"ar-JO", "Arabic - Jordan", "0x2C01", "ARJ", 1256},
    {"ar-KW", "Arabic - Kuwait", "0x3401", "ARK", 1256},
    {"ar-LB", "Arabic - Lebanon", "0x3001", "ARB", 1256},
    {"ar-LY", "Arabic - Libya", "0x1001", "ARL", 1256},
    {"ar-MA", "Arabic - Morocco", "0x1801", "ARM", 1256},
    {"ar-OM", "Arabic - Oman", "0x2001", "ARO", 1256},
    {"ar-QA", "Arabic - Qatar", "0x4001", "ARQ", 1256},
    {"ar-SA", "Arabic - Saudi Arabia", "0x0401", "ARA", 1256},
    {"ar-SY", "Arabic - Syria", "0x2801", "ARS", 1256},
    {"ar-TN", "Arabic - Tunisia", "0x1C01", "ART", 1256},
    {"ar-AE", "Arabic - United Arab Emirates", "0x3801", "ARU", 1256},
    {"ar-YE", "Arabic - Yemen", "0x2401", "ARY", 1256},
    {"hy-AM", "Armenian - Armenia", "0x042B", "HYE", 0},
    {"Cy-az-AZ", "Azeri (Cyrillic) - Azerbaijan", "0x082C", "AZE", 1251},
    {"Lt-az-AZ", "Azeri (Latin) - Azerbaijan", "0x042C", "AZE", 1254},
    {"eu-ES", "Basque - Basque", "0x042D", "EUQ", 1252},
    {"be-BY", "Belarusian - Belarus", "0x0423", "BEL", 1251},
    {"bg-BG", "Bulgarian - Bulgaria", "0x0402", "BGR", 1251},
    {"ca-ES", "Catalan - Catalan", "0x0403", "CAT", 1252},
    {"zh-CN", "Chinese - China", "0x0804", "CHS", 936},
    {"zh-HK", "Chinese - Hong Kong SAR", "0x0C04", "ZHH", 950},
    {"zh-MO", "Chinese - Macau SAR", "0x1404", "ZHM", 950},
    {"zh-SG", "Chinese - Singapore", "0x1004", "ZHI", 936},
    {"zh-TW", "Chinese - Taiwan", "0x0404", "CHT", 950},
    {"zh-CHS", "Chinese (Simplified)", "0x0004", "", 936},
    {"zh-CHT", "Chinese (Traditional)", "0x7C04", "", 950},
    {"hr-HR", "Croatian - Croatia", "0x041A", "HRV", 1250},
    {"cs-CZ", "Czech - Czech Republic", "0x0405", "CSY", 1250},
    {"da-DK", "Danish - Denmark", "0x0406", "DAN", 1252},
    {"div-MV", "Dhivehi - Maldives", "0x0465", "DIV", 0},
    {"nl-BE", "Dutch - Belgium", "0x0813", "NLB", 1252},
    {"nl-NL", "Dutch - The Netherlands", "0x0413", "NLD", 1252},
    {"en-AU", "English - Australia", "0x0C09", "ENA", 1252},
    {"en-BZ", "English - Belize", "0x2809", "ENL", 1252},
    {"en-CA", "English - Canada", "0x1009", "ENC", 1252},
    {"en-CB", "English - Caribbean", "0x2409", "ENB", 1252},
    {"en-IE", "English - Ireland", "0x1809", "ENI", 1252},
    {"en-JM", "English - Jamaica", "0x2009", "ENJ", 1252},
    {"en-NZ", "English - New Zealand", "0x1409", "ENZ", 1252},
    {"en-PH", "English - Philippines", "0x3409", "ENP", 1252},
    {"en-ZA", "English - South Africa", "0x1C09", "ENS", 1252},
    {"en-TT", "English - Trinidad and Tobago", "0x2C09", "ENT", 1252},
    {"en-GB", "English - United Kingdom", "0x0809", "ENG", 1252},
    {"en-US", "English - United States", "0x0409", "ENU", 1252},
    {"en-ZW", "English - Zimbabwe", "0x3009", "ENW", 1252},
    {"et-EE", "Estonian - Estonia", "0x0425", "ETI", 1257},
    {"fo-FO", "Faroese - Faroe Islands", "0x0438", "FOS", 1252},
    {"fa-IR", "Farsi - Iran", "0x0429", "FAR", 1256},
    {"fi-FI", "Finnish - Finland", "0x040B", "FIN", 1252},
    {"fr-BE", "French - Belgium", "0x080C", "FRB", 1252},
    {"fr-CA", "French - Canada", "0x0C0C", "FRC", 1252},
    {"fr-FR", "French - France", "0x040C", "FRA", 1252},
    {"fr-LU", "French - Luxembourg", "0x140C", "FRL", 1252},
    {"fr-MC", "French - Monaco", "0x180C", "FRM", 1252},
    {"fr-CH", "French - Switzerland", "0x100C", "FRS", 1252},
    {"gl-ES", "Galician - Galician", "0x0456", "GLC", 1252},
    {"ka-GE", "Georgian - Georgia", "0x0437", "KAT", 0},
    {"de-AT", "German - Austria", "0x0C07", "DEA", 1252},
    {"de-DE", "German - Germany", "0x0407", "DEU", 1252},
    {"de-LI", "German - Liechtenstein", "0x1407", "DEC", 1252},
    {"de-LU", "German - Luxembourg", "0x1007", "DEL", 1252},
    {"de-CH", "German - Switzerland", "0x0807", "DES", 1252},
    {"el-GR", "Greek - Greece", "0x0408", "ELL", 1253},
    {"gu-IN", "Gujarati - India", "0x0447", "GUJ", 0},
    {"he-IL", "Hebrew - Israel", "0x040D", "HEB", 1255},
    {"hi-IN", "Hindi - India", "0x0439", "HIN", 0},
    {"hu-HU", "Hungarian - Hungary", "0x040E", "HUN", 1250},
    {"is-IS", "Icelandic - Iceland", "0x040F", "ISL", 1252},
    {"id-ID", "Indonesian - Indonesia", "0x0421", "IND", 1252},
    {"it-IT", "Italian - Italy", "0x0410", "ITA", 1252},
    {"it-CH", "Italian - Switzerland", "0x0810", "ITS", 1252},
    {"ja-JP", "Japanese - Japan", "0x0411", "JPN", 932},
    {"kn-IN", "Kannada - India", "0x044B", "KAN", 0},
    {"kk-KZ", "Kazakh - Kazakhstan", "0x043F", "KKZ", 1251},
    {"kok-IN", "Konkani - India", "0x0457", "KNK", 0},
    {"ko-KR", "Korean - Korea", "0x0412", "KOR", 949},
    {"ky-KZ", "Kyrgyz - Kazakhstan", "0x0440", "KYR", 1251},
    {"lv-LV", "Latvian - Latvia", "0x0426", "LVI", 1257},
    {"lt-LT", "Lithuanian - Lithuania", "0x0427", "LTH", 1257},
    {"mk-MK", "Macedonian (FYROM)", "0x042F", "MKD", 1251},
    {"ms-BN", "Malay - Brunei", "0x083E", "MSB", 1252},
    {"ms-MY", "Malay - Malaysia", "0x043E", "MSL", 1252},
    {"mr-IN", "Marathi - India", "0x044E", "MAR", 0},
    {"mn-MN", "Mongolian - Mongolia", "0x0450", "MON", 1251},
    {"nb-NO", "Norwegian (Bokm\u00e5l) - Norway", "0x0414", "NOR", 1252},
    {"nn-NO", "Norwegian (Nynorsk) - Norway", "0x0814", "NON", 1252},
    {"pl-PL", "Polish - Poland", "0x0415", "PLK", 1250},
    {"pt-BR", "Portuguese - Brazil", "0x0416", "PTB", 1252},
    {"pt-PT", "Portuguese - Portugal", "0x0816", "PTG", 1252},
    {"pa-IN", "Punjabi - India", "0x0446", "PAN", 0},
    {"ro-RO", "Romanian - Romania", "0x0418", "ROM", 1250},
    {"ru-RU", "Russian - Russia", "0x0419", "RUS", 1251},
    {"sa-IN", "Sanskrit - India", "0x044F", "SAN", 0},
    {"Cy-sr-SP", "Serbian (Cyrillic) - Serbia", "0x0C1A", "SRB", 1251},
    {"Lt-sr-SP", "Serbian (Latin) - Serbia", "0x081A", "SRL", 1250},
    {"sk-SK", "Slovak - Slovakia", "0x041B", "SKY", 1250},
    {"sl-SI", "Slovenian - Slovenia", "0x0424", "SLV", 1250},
    {"es-AR", "Spanish - Argentina", "0x2C0A", "ESS", 1252},
    {"es-BO", "Spanish - Bolivia", "0x400A", "ESB", 1252},
    {"es-CL", "Spanish - Chile", "0x340A", "ESL", 1252},
    {"es-CO", "Spanish - Colombia", "0x240A", "ESO", 1252},
    {"es-CR", "Spanish - Costa Rica", "0x140A", "ESC", 1252},
    {"es-DO", "Spanish - Dominican Republic", "0x1C0A", "ESD", 1252},
    {"es-EC", "Spanish - Ecuador", "0x300A", "ESF", 1252},
    {"es-SV", "Spanish - El Salvador", "0x440A", "ESE", 1252},
    {"es-GT", "Spanish - Guatemala", "0x100A", "ESG", 1252},
    {"es-HN", "Spanish - Honduras", "0x480A", "ESH", 1252},
    {"es-MX", "Spanish - Mexico", "0x080A", "ESM", 1252},
    {"es-NI", "Spanish - Nicaragua", "0x4C0A", "ESI", 1252},
    {"es-PA", "Spanish - Panama", "0x180A", "ESA", 1252},
    {"es-PY", "Spanish - Paraguay", "0x3C0A", "ESZ", 1252},
    {"es-PE", "Spanish - Peru", "0x280A", "ESR", 1252},
    {"es-PR", "Spanish - Puerto Rico", "0x500A", "ESU", 1252},
    {"es-ES", "Spanish - Spain", "0x0C0A", "ESN", 1252},
    {"es-UY", "Spanish - Uruguay", "0x380A", "ESY", 1252},
    {"es-VE", "Spanish - Venezuela", "0x200A", "ESV", 1252},
    {"sw-KE", "Swahili - Kenya", "0x0441", "SWK", 1252},
    {"sv-FI", "Swedish - Finland", "0x081D", "SVF", 1252},
    {"sv-SE", "Swedish - Sweden", "0x041D", "SVE", 1252},
    {"syr-SY", "Syriac - Syria", "0x045A", "SYR", 0},
    {"ta-IN", "Tamil - India", "0x0449", "TAM", 0},
    {"tt-RU", "Tatar - Russia", "0x0444", "TTT", 1251},
    {"te-IN", "Telugu - India", "0x044A", "TEL", 0},
    {"th-TH", "Thai - Thailand", "0x041E", "THA", 874},
    {"tr-TR", "Turkish - Turkey", "0x041F", "TRK", 1254},
    {"uk-UA", "Ukrainian - Ukraine", "0x0422", "UKR", 1251},
    {"ur-PK", "Urdu - Pakistan", "0x0420", "URD", 1256},
    {"Cy-uz-UZ", "Uzbek (Cyrillic) - Uzbekistan", "0x0843", "UZB", 1251},
    {"Lt-uz-UZ", "Uzbek (Latin) - Uzbekistan", "0x0443", "UZB", 1254},
    {"vi-VN", "Vietnamese - Vietnam", "0x042A", "VIT", 1258},
};
// clang-format on

const std::vector<TCultureRow>& rows()
{
    // Built on the first call. Positions in this vector are the row numbers held by the indexes
    // and used by FindLanguageOrDefault, so rowTexts must keep its order.
    static const std::vector<TCultureRow> table = [] {
        std::vector<TCultureRow> built;
        built.reserve(std::size(rowTexts));
        // Code and name are read as UTF-8 because some names hold non-ASCII letters; culture and
        // ISO639x are read as Latin-1.
        for (const RowText& row : rowTexts)
            built.push_back({TLanguage{QString::fromUtf8(row.code), QString::fromUtf8(row.name),
                                       QString::fromLatin1(row.culture), QString::fromLatin1(row.iso639x)},
                             row.ansiCodePage});
        return built;
    }();
    return table;
}

// Lower-case texts with their row numbers, sorted in English collation
// ignoring case; built once and only read afterwards.
struct SortedIndex {
    std::vector<std::pair<QString, int>> entries;

    // A linear scan that ignores the sort order; the first entry with an equal lower-case key
    // wins.
    int findExact(const QString& text) const
    {
        const QString key = text.toLower();
        for (const auto& [entry, row] : entries)
            if (entry == key)
                return row;
        return -1;
    }

    // The sorted order decides among several matches: "English" finds "english - australia" (row
    // 38) before any other English row. Empty text is refused because every key contains it.
    int findPartial(const QString& text) const
    {
        if (text.isEmpty())
            return -1;
        for (const auto& [entry, row] : entries)
            if (entry.contains(text, Qt::CaseInsensitive))
                return row;
        return -1;
    }
};

SortedIndex buildIndex(QString TLanguage::*field)
{
    SortedIndex index;
    const auto& table = rows();
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const QString key = (table[i].language.*field).toLower();
        // A key seen before keeps its first row; later rows with the same key are not indexed.
        if (index.findExact(key) < 0)
            index.entries.emplace_back(key, i);
    }
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps table order for keys the collator ranks equal.
    std::stable_sort(index.entries.begin(), index.entries.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    return index;
}

const SortedIndex& CultureNameIndex()
{
    // Built once, on first use, and then only read.
    static const SortedIndex index = buildIndex(&TLanguage::Name);
    return index;
}

const SortedIndex& CultureCodeIndex()
{
    static const SortedIndex index = buildIndex(&TLanguage::Code);
    return index;
}

TLanguage rowOrEmpty(int row)
{
    // The -1 of a failed lookup becomes an empty TLanguage.
    return row < 0 ? TLanguage() : rows()[row].language;
}

// The locale name in force for messages: LC_ALL, LC_MESSAGES, then LANG.
QString messagesLocale()
{
    // A variable that is unset or holds only whitespace is skipped; when all three are empty, the
    // empty result later counts as English.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment()->variable(QLatin1String(name)).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

QString TLanguage::LanguageName() const
{
    // "Arabic - Algeria" gives "Arabic"; a name without a dash, such as "Chinese (Simplified)",
    // gives an empty text.
    const qsizetype dash = Name.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : Name.left(dash).trimmed();
}

QString TLanguage::CountryName() const
{
    // Without a dash, the whole name counts as the country.
    const qsizetype dash = Name.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? Name : Name.mid(dash + 1).trimmed();
}

QString TLanguage::LanguageCode() const
{
    // The script prefix stays with the language: "Cy-az-AZ" gives "Cy-az", and "zh-CHS" gives
    // "zh".
    const qsizetype dash = Code.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? Code : Code.left(dash);
}

QString TLanguage::CountryCode() const
{
    // When there is no dash, lastIndexOf gives -1, so mid starts at 0 and the whole code is
    // returned; "Cy-az-AZ" gives "AZ".
    return Code.mid(Code.lastIndexOf(QLatin1Char('-')) + 1);
}

bool TLanguage::IsNull() const
{
    // Failed lookups and rowOrEmpty(-1) produce this all-empty value.
    return Code.isEmpty() && Name.isEmpty() && Culture.isEmpty() && ISO639x.isEmpty();
}

bool operator==(const TLanguage& a, const TLanguage& b)
{
    // Culture and ISO639x play no part in equality.
    return a.Code.compare(b.Code, Qt::CaseInsensitive) == 0 && a.Name.compare(b.Name, Qt::CaseInsensitive) == 0;
}

bool SameLanguage(const TLanguage& a, const TLanguage& b)
{
    // The script prefix is part of LanguageCode, so "Cy-sr-SP" and "Lt-sr-SP" differ, while
    // "en-GB" and "en-US" match.
    return a.LanguageCode().compare(b.LanguageCode(), Qt::CaseInsensitive) == 0;
}

std::span<const TCultureRow> CultureTable()
{
    // A view of the function-static vector, valid for the rest of the program.
    return rows();
}

TLanguage FindLanguageByName(const QString& text)
{
    return rowOrEmpty(CultureNameIndex().findPartial(text));
}

TLanguage FindLanguageOrDefault(const QString& text)
{
    const TLanguage found = FindLanguageByName(text);
    // Row 49 of rowTexts is en-US.
    return found.IsNull() ? rows()[49].language : found;
}

TLanguage LanguageOfCode(const QString& code)
{
    // An empty code returns the empty TLanguage without searching.
    if (code.isEmpty())
        return {};
    // The key is lower-cased, so "EN-us" finds en-US.
    return rowOrEmpty(CultureCodeIndex().findExact(code));
}

TLanguage FindLanguageByCode(const QString& code)
{
    const TLanguage found = LanguageOfCode(code);
    // Raises Exception naming the code instead of returning an empty TLanguage.
    if (found.IsNull())
        throw Exception(QStringLiteral("Cannot find language by code %1").arg(code));
    return found;
}

TLanguage FindLanguageByPartialCode(const QString& text)
{
    // "de" finds de-AT, the first code in sorted order that contains it; empty text gives an empty
    // TLanguage.
    return rowOrEmpty(CultureCodeIndex().findPartial(text));
}

QString GetWindowsLanguageName()
{
    static const QString english = QStringLiteral("English");
    QString locale = messagesLocale();
    QString modifier;
    // Splits off the modifier: "sr_RS.UTF-8@latin" leaves "sr_RS.UTF-8" with the modifier "latin".
    if (const qsizetype at = locale.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = locale.mid(at + 1);
        locale.truncate(at);
    }
    // Drops the codeset, leaving "sr_RS".
    if (const qsizetype dot = locale.indexOf(QLatin1Char('.')); dot >= 0)
        locale.truncate(dot);
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return english;

    // Takes the part before the first "_" or "-", lower-cased: "sr".
    QString language = locale.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0).toLower();
    // Maps "no" to "nb", so a bare Norwegian locale matches the nb-NO row.
    if (language == QLatin1String("no"))
        language = QStringLiteral("nb");
    const bool latinScript = modifier.compare(QLatin1String("latin"), Qt::CaseInsensitive) == 0;
    const TLanguage* first = nullptr;
    for (const TCultureRow& row : rows()) {
        const QString code = row.language.LanguageCode();
        // Compares only the last dash-separated piece of LanguageCode, so both "Cy-sr" and "Lt-sr"
        // match "sr".
        if (code.section(QLatin1Char('-'), -1).toLower() != language)
            continue;
        // The first matching row is kept. With the latin modifier, an "Lt-" row replaces it and
        // ends the search, so "sr" gives "Serbian (Cyrillic)" without the modifier and "Serbian
        // (Latin)" with it.
        if (!first)
            first = &row.language;
        if (latinScript && code.startsWith(QLatin1String("Lt-"))) {
            first = &row.language;
            break;
        }
    }
    if (first) {
        const QString name = first->LanguageName();
        // A row name without a dash is returned whole, as "Macedonian (FYROM)" is for "mk".
        return name.isEmpty() ? first->Name : name;
    }
    // A language missing from the table gets Qt's English name for it, e.g. "eo" gives
    // "Esperanto"; a code Qt does not know yields the C language and "English".
    const QLocale::Language known = QLocale(language).language();
    if (known == QLocale::C || known == QLocale::AnyLanguage)
        return english;
    return QLocale::languageToString(known);
}

TLanguage GetLocalLanguage()
{
    // The English language name is matched by the partial name search, so the first table name in
    // sorted order that contains it is returned, or en-US when none does.
    return FindLanguageOrDefault(GetWindowsLanguageName());
}

QString GetLocalLanguageCode()
{
    return GetLocalLanguage().Code;
}

} // namespace scribane
