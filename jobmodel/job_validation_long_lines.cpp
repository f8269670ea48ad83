// The third level of job validation: find texts too long for Word become
// Word wildcard phrases, each with the check of its whole line; a line whose
// hits cannot be checked that way is refused.

#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/full_line_check.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "jobmodel/validation_questions.h"

namespace scribane {

namespace {

// The lines Word itself searches; pattern lines and image lines never reach
// Word's find.
bool searchedByWord(const TSearchLine& line)
{
    return line.SearchType() >= styNormal && line.SearchType() <= styWordForms;
}

// The start of a long find text, as messages name it.
QString shownStart(const QString& findText)
{
    constexpr qsizetype shown = 40;
    return findText.size() > shown ? findText.left(shown) + QStringLiteral("...") : findText;
}

// A long wildcard line that cannot be cut between whole units into a phrase
// holding part of it would become a bare "*", or one that begins with "*":
// the job does not run.
[[noreturn]] void refuseUncuttableLine(const QString& findText, int number)
{
    throw Exception(QStringLiteral("Search line %1 (\"%2\") is longer than 255 characters and cannot be shortened "
                                   "into a Word wildcard phrase that keeps part of it. Shorten the line, or split it "
                                   "into several lines.")
                        .arg(number)
                        .arg(shownStart(findText)));
}

// A long line whose hits of a shorter phrase cannot be checked against the
// whole line: the job does not run.
[[noreturn]] void refuseUncheckableLine(const QString& findText, int number, const QString& reason)
{
    throw Exception(QStringLiteral("Search line %1 (\"%2\") is longer than 255 characters and cannot be searched "
                                   "through a shorter Word wildcard phrase: %3. Shorten the line, or split it into "
                                   "several lines.")
                        .arg(number)
                        .arg(shownStart(findText), reason));
}

} // namespace

void TSettings::validate(bool interactive)
{
    TSettingsBaseWithList::validate(interactive);
    const std::shared_ptr<IValidationQuestions> questions = validationQuestions();
    bool yesToAll = !(interactive && questions->canAsk());
    TStringList* lines = SearchLines();
    for (int i = 0; i < lines->Count(); ++i) {
        TSearchLine* line = SearchLine(i);
        if (!line || !searchedByWord(*line) || line->Search_Box().size() <= MaxWordFindLength)
            continue;
        const QString wildcard =
            make_wildcard(line->Search_Box(), line->reg_exp(), line->Match_Case(), line->Whole_Word());
        if (wildcard.isEmpty())
            refuseUncuttableLine(line->Search_Box(), i + 1);
        std::shared_ptr<const TFullLineCheck> check;
        try {
            check = TFullLineCheck::make(*line, wildcard);
        } catch (const Exception& e) {
            refuseUncheckableLine(line->Search_Box(), i + 1, e.message());
        }
        int answer = mrYesToAll;
        if (!yesToAll) {
            answer = questions->ask(
                TranslateFormat(2153,
                                QStringLiteral("Search phrase %d is longer than 255 characters and will not work "
                                               "with Microsoft Word [%s]\r\n\r\nScribane will convert it to the "
                                               "wildcard search phrase [%s]\r\n\r\nContinue?"),
                                {i + 1, line->Search_Box(), wildcard}),
                TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNoToAll,
                 TMsgDlgBtn::mbYesToAll},
                0);
        }
        switch (answer) {
        case mrYesToAll:
            yesToAll = true;
            [[fallthrough]];
        case mrYes:
            shortenedLineNotes.append(
                Format(QStringLiteral("Search line %d is longer than 255 characters: Word searches for the "
                                      "wildcard phrase [%s] instead, and only what the whole line matches is "
                                      "replaced or counted"),
                       {i + 1, wildcard}));
            line->SetSearch_Box(wildcard);
            line->SetSearchType(styWordWildcards);
            line->setFullLineCheck(std::move(check));
            break;
        case mrNo:
            break;
        case mrNoToAll:
            return;
        default:
            AbortOperation();
        }
    }
}

} // namespace scribane
