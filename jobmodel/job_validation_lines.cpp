// The second level of job validation: the search lines.

#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/look_in_names.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"
#include "jobmodel/validation_questions.h"

namespace scribane {

namespace {

// Compiles a Glyphmatch or Perl line; a bad pattern becomes an Exception
// whose message names the kind of pattern and how to get on.
void compilePattern(TSearchLine& line)
{
    if (!line.isGlyphSearch() && !line.isPerlSearch())
        return;
    try {
        line.getRegex(line.patternText());
    } catch (const Exception& e) {
        const QString kind = line.isGlyphSearch() ? QStringLiteral("Glyphmatch") : QStringLiteral("Perl regex");
        throw Exception(kind + QStringLiteral(" Error\r\n") + e.message() + QStringLiteral("\r\n\r\n")
                        + QStringLiteral("Try fixing your ") + kind
                        + QStringLiteral(" or try using a Search Type of \"Normal Search\""));
    }
}

// The allowed places by name, each after two blanks, one a line.
QString allowedPlaceNames(int allowed)
{
    const QStringList names = LookInLocationNames();
    QStringList listed;
    for (int bit = 0; bit < names.size() && bit < 31; ++bit)
        if (allowed & (1 << bit))
            listed << QStringLiteral("  ") + names[bit];
    return listed.join(QStringLiteral("\r\n"));
}

bool hasOuterWhitespace(const QString& text)
{
    return !text.isEmpty() && (text.front() <= u' ' || text.back() <= u' ');
}

// An unattended job cannot ask before each replacement: nobody would answer,
// and the job would wait for ever. Such a line stops the job before any
// document is opened.
void refusePromptingLine(const TSearchLine& line, int number)
{
    if (!line.Prompt())
        return;
    throw Exception(QStringLiteral("Search line %1 (\"%2\") has \"Prompt on replace\" ticked, and an unattended run "
                                   "cannot ask. Clear \"Prompt on replace\" in that line, or run the job from the "
                                   "window.")
                        .arg(number)
                        .arg(line.Search_Box()));
}

} // namespace

bool TSettingsBaseWithList::hasSearchLines() const
{
    for (int i = 0; i < FSearchLines->Count(); ++i)
        if (const TSearchLine* line = SearchLine(i); line && !line->findsNothing())
            return true;
    return false;
}

void TSettingsBaseWithList::validate(bool interactive)
{
    TOfficeBase::validate(interactive);
    if (!hasSearchLines())
        throw Exception(TranslateString(2142, QStringLiteral("Please add search/replace pairs to the grid")));

    const int allowed = ourPatternsAllowedRanges();
    bool outsideAllowed = false;
    int firstWithWhitespace = 0;
    for (int i = 0; i < FSearchLines->Count(); ++i) {
        TSearchLine* line = SearchLine(i);
        if (!line)
            continue;
        // A blank row is no line of the job: there is nothing it could ask.
        if (!interactive && !line->findsNothing())
            refusePromptingLine(*line, i + 1);
        compilePattern(*line);
        line->SetReplace_Box(line->Replace_Box().replace(QStringLiteral("\r\n"), QStringLiteral("\r")));
        if ((line->isGlyphSearch() || line->isPerlSearch()) && (line->Ranges() & ~allowed) != 0)
            outsideAllowed = true;
        if (firstWithWhitespace == 0 && hasOuterWhitespace(line->Search_Box()))
            firstWithWhitespace = i + 1;
    }

    const std::shared_ptr<IValidationQuestions> questions = validationQuestions();
    const bool asking = interactive && questions->canAsk();
    if (outsideAllowed) {
        const QString warning =
            TranslateFormat(10300,
                            QStringLiteral("Glyphmatch wildcards and Perl regex wildcards are only allowed in the "
                                           "following 'Look In' locations:\r\n\r\n%s"),
                            {allowedPlaceNames(allowed)});
        // Unattended, the job goes on as if OK had been pressed, with the
        // lines unchanged.
        if (!asking)
            questions->note(warning);
        else if (questions->ask(warning, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 0) != mrOk)
            AbortOperation();
    }
    if (asking && firstWithWhitespace > 0) {
        const QString question = TranslateFormat(
            2151,
            QStringLiteral("One or more search strings (starting with row %d) have whitespace at the start or end. "
                           "This can cause words to join together if the replace string doesn't contain an "
                           "equivalent amount of whitespace (remove whitespace using the Options Menu).\r\n\r\n"
                           "Continue anyway?"),
            {firstWithWhitespace});
        if (questions->ask(question, TMsgDlgType::mtConfirmation,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, 270)
            != mrYes)
            AbortOperation();
    }
}

} // namespace scribane
