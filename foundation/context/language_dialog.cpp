/*
 * Builds the language dialog in code: a sorted single-selection list, a link label, OK and Cancel
 * buttons, and a TFormInfo that records only the size and centres the window on screen. The
 * constructor copies the installed language files into the user's folder and fills the list, one
 * row per ".ini" file. Each row holds an index into FlanguageDatas, so sorting does not break the
 * link between a row and its culture and file. setLanguage picks the starting row and getLanguage
 * reads the selection back. Clicks on the link reach the caller's `event` through the event
 * filter. The placement is loaded in FormCreate and saved in FormDestroy.
 */
#include "foundation/context/language_dialog.h"

#include "foundation/context/form_info.h"
#include "foundation/context/registration.h"
#include "foundation/files/file_mask.h"
#include "foundation/files/paths.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/language_files.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace scribane {

TTLangForm::TTLangForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("TLangForm"));
    setWindowTitle(QStringLiteral("Options"));
    resize(320, 360);

    Label4 = new QLabel(QStringLiteral("&Language"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    languages = new QListWidget(this);
    languages->setObjectName(QStringLiteral("languages"));
    languages->setSortingEnabled(true);
    languages->setSelectionMode(QAbstractItemView::SingleSelection);
    Label4->setBuddy(languages);

    online = new QLabel(this);
    online->setObjectName(QStringLiteral("online"));
    online->setText(QStringLiteral("More languages online..."));
    online->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    online->setCursor(Qt::PointingHandCursor);
    online->setProperty("Tag", 13);
    // The link is a plain label, so this form's eventFilter is what turns its clicks into
    // onlineClick calls.
    online->installEventFilter(this);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Save changes and close"));
    OKBtn->setDefault(true);
    // exec returns 1 after OK and 2 after Cancel.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Cancel changes and close"));
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(online);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label4);
    layout->addWidget(languages, 1);
    layout->addLayout(buttons);

    FormInfo1 = new TFormInfo(this);
    // Loading waits for FormCreate, which runs during the creation sequence. The fixed FormName
    // stores the placement under "langform" whatever the window's object name is.
    FormInfo1->AutoLoad = false;
    FormInfo1->Company = QStringLiteral("Quorvel");
    FormInfo1->FormName = QStringLiteral("langForm");
    FormInfo1->recordSize = true;
    FormInfo1->recordPosition = false;
    FormInfo1->DefaultPositionSizeAndNotPos = poScreenCenter;

    FillLanguageList();
    languages->setFocus();
    raise();
}

TTLangForm::~TTLangForm()
{
    // FDestroyed makes sure the placement is saved and the lists are cleared only once.
    if (!FDestroyed)
        FormDestroy();
}

bool TTLangForm::eventFilter(QObject* watched, QEvent* e)
{
    // Any mouse button's release counts as a click. The event is still passed on rather than
    // consumed.
    if (watched == online && e->type() == QEvent::MouseButtonRelease)
        onlineClick(online);
    return TBaseForm::eventFilter(watched, e);
}

void TTLangForm::FormCreate()
{
    LoadFormInfo(FormInfo1);
}

void TTLangForm::FormDestroy()
{
    FDestroyed = true;
    FormInfo1->Save();
    languages->clear();
    FlanguageDatas.clear();
}

void TTLangForm::onlineClick(QObject* Sender)
{
    if (event)
        event(Sender);
}

const TLanguageData& TTLangForm::languageData(int row) const
{
    // Converts a visible row to its entry through the stored index, because list sorting reorders
    // the rows. `row` must be a valid row.
    return FlanguageDatas.at(languages->item(row)->data(Qt::UserRole).toInt());
}

void TTLangForm::FillLanguageList()
{
    const QString folder = GetRegistration().UserLanguageFolder();
    DefaultLogger()->logInfo(QStringLiteral("Loading language list from: ") + folder);
    TCopyInstallFileMode mode = cifmUpgradeOverwrite;
    if (!QFileInfo(folder).isDir()) {
        DefaultLogger()->logInfo(QStringLiteral("user language folder does not exist. Copying from install path."));
        mode = cifmFirstRun;
    }
    // The mode is the first-run mode when the user's folder did not exist yet, and the upgrade
    // mode otherwise.
    TRegistration::copyInstallFiles(QStringLiteral("Languages"), QStringLiteral("*.*"), folder, mode);

    languages->clear();
    FlanguageDatas.clear();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& fileName : names) {
        if (!MatchesFileMask(fileName, QStringLiteral("*.ini")))
            continue;
        // For "Name.de-DE.ini": stem "Name.de-DE", inner ".de-DE", givenCode "de-DE", display
        // "Name". For "German.ini" the inner part is empty and display is "German".
        const QString stem = fileName.left(fileName.size() - extractFileExt(fileName).size());
        const QString inner = extractFileExt(stem);
        const QString givenCode = inner.mid(1);
        QString display = inner.isEmpty() ? stem : stem.left(stem.size() - inner.size());
        // Names such as ".ini" leave nothing to show, so the file is skipped.
        if (display.isEmpty())
            continue;
        display[0] = display[0].toUpper();
        try {
            // An empty code gives a default TLanguage instead of a lookup.
            const QString code = givenCode.isEmpty() ? LanguageFileToCode(fileName, 0) : givenCode;
            const TLanguage culture = code.isEmpty() ? TLanguage{} : FindLanguageByCode(code);
            // The display text becomes the culture's name when the code came from the file name,
            // or when the text equals the code or the code's part before '-'. For "de-DE.ini", if
            // LanguageFileToCode returns "de-DE", the text "De-DE" matches it and is replaced by
            // that culture's name.
            if (!givenCode.isEmpty() || display.compare(code, Qt::CaseInsensitive) == 0 ||
                display.compare(code.section(QLatin1Char('-'), 0, 0), Qt::CaseInsensitive) == 0)
                display = culture.Name;
            DefaultLogger()->logInfo(QStringLiteral("  dialog found language: ") + fileName + QStringLiteral(" as ") +
                                     display);
            FlanguageDatas.push_back({culture, fileName});
            auto* item = new QListWidgetItem(display);
            // The index is size-1 because the entry was pushed just before the row is made.
            item->setData(Qt::UserRole, static_cast<int>(FlanguageDatas.size() - 1));
            languages->addItem(item);
        } catch (const Exception& e) {
            // One file with a name that stands for no culture must not keep
            // the user from choosing among the others.
            DefaultLogger()->logError(QStringLiteral("  dialog skips language file ") + fileName + QStringLiteral(": "),
                                      &e);
        }
    }
}

void TTLangForm::setLanguage(const QString& lang)
{
    const TLanguage local = GetLocalLanguage();
    LogText(Format(QStringLiteral("langform initializing language to: \"%s\""), {lang}), lvInfo, lang.isEmpty());
    int englishRow = -1;
    int localRow = -1;
    int sameLanguageRow = -1;
    for (int row = 0; row < languages->count(); ++row) {
        const QString text = languages->item(row)->text();
        // A case-insensitive match of the text wins at once. The fallbacks below apply only when
        // no row matches.
        if (text.compare(lang, Qt::CaseInsensitive) == 0) {
            languages->setCurrentRow(row);
            DefaultLogger()->logInfo(QStringLiteral("  found"));
            return;
        }
        if (text.compare(QLatin1String("ENGLISH"), Qt::CaseInsensitive) == 0)
            englishRow = row;
        const TLanguage& culture = languageData(row).language;
        if (culture == local)
            localRow = row;
        if (sameLanguageRow < 0 && SameLanguage(culture, local))
            sameLanguageRow = row;
    }
    // After the exact local culture, the first row that shares the local language is preferred.
    // English is chosen only when no row shares the local language, and when no row reads
    // "English" either, the current row is left unchanged.
    if (localRow >= 0) {
        languages->setCurrentRow(localRow);
        DefaultLogger()->logInfo(QStringLiteral("  not found. defaulting to local ") + local.LanguageName());
    } else if (sameLanguageRow < 0) {
        DefaultLogger()->logInfo(QStringLiteral("  not found. defaulting to English"));
        if (englishRow >= 0)
            languages->setCurrentRow(englishRow);
    } else {
        languages->setCurrentRow(sameLanguageRow);
        DefaultLogger()->logInfo(QStringLiteral("  not found. defaulting to fallback "));
    }
}

QString TTLangForm::getLanguage() const
{
    QListWidgetItem* item = languages->currentItem();
    // A current item can exist without being selected, so an empty selection reads as an empty
    // string.
    const QString text = item && item->isSelected() ? item->text() : QString();
    DefaultLogger()->logInfo(QStringLiteral("lanform returning language on request as: ") + text);
    return text;
}

} // namespace scribane
