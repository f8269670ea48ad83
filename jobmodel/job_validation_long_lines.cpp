// The third level of job validation: find texts too long for Word become
// Word wildcard phrases.

#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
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

// A long wildcard line that cannot be cut between whole units into a phrase
// holding part of it would become a bare "*", which finds everything: the
// job does not run.
[[noreturn]] void refuseUncuttableLine(const QString& findText, int number)
{
    constexpr qsizetype shown = 40;
    throw Exception(QStringLiteral("Search line %1 (\"%2\") is longer than 255 characters and cannot be shortened "
                                   "into a Word wildcard phrase that keeps part of it. Shorten the line, or split it "
                                   "into several lines.")
                        .arg(number)
                        .arg(findText.size() > shown ? findText.left(shown) + QStringLiteral("...") : findText));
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
        const QString wildcard = make_wildcard(line->Search_Box(), line->reg_exp());
        if (wildcard.isEmpty())
            refuseUncuttableLine(line->Search_Box(), i + 1);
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
                                      "wildcard phrase [%s] instead, which also finds longer or different text "
                                      "between its start and its end"),
                       {i + 1, wildcard}));
            line->SetSearch_Box(wildcard);
            line->SetSearchType(styWordWildcards);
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
