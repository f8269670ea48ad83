#pragma once
// The language dialog ("Options"): the languages of the user's language
// folder, one entry per "*.ini" file, shown by language name, and a link to
// more languages online. The installed language files are brought into the
// folder first.
//
// A file "German.ini" is listed as "German", "de-DE.ini" as the culture's
// name "German - Germany", "de.ini" as the first German culture's name, and a
// file with a double extension "Name.de-DE.ini" as that culture's name.

#include "foundation/context/base_form.h"
#include "foundation/text/cultures.h"

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace scribane {

class TFormInfo;

struct TLanguageData {
    TLanguage language;
    // The language file's name without folder.
    QString FileName;
};

class TTLangForm : public TBaseForm {
    Q_OBJECT

public:
    explicit TTLangForm(QWidget* AOwner = nullptr);
    ~TTLangForm() override;

    // Selects the entry of a language name: the entry of that text, else the
    // local culture's, else English, else the first of the local language.
    void setLanguage(const QString& lang);
    // The selected entry's text; empty when nothing is selected.
    QString getLanguage() const;
    // Runs `event` with the link as sender.
    void onlineClick(QObject* Sender);

    // The entries in list order.
    const TLanguageData& languageData(int row) const;

    QLabel* Label4 = nullptr;
    QListWidget* languages = nullptr;
    QLabel* online = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    TFormInfo* FormInfo1 = nullptr;
    TNotifyHandler event;

protected:
    void FormCreate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FillLanguageList();
    void FormDestroy();

    std::vector<TLanguageData> FlanguageDatas;
    bool FDestroyed = false;
};

} // namespace scribane
