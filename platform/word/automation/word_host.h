#pragma once
// The state behind one Word Application: its options, its open documents and
// the lock that serialises every call into it. Automation objects are views
// on this state and hold it by shared pointer.

#include "platform/ole/ole_object.h"
#include "platform/word/model/attached_template.h"
#include "platform/word/model/document_model.h"
#include "platform/word/story/text_box_fallback.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace scribane::word {

class StoryText;
class RevisionIds;
struct RemovedObjects;
class FindPatternCache;

// One open document with the story texts its ranges work on.
class DocumentState {
public:
    explicit DocumentState(std::unique_ptr<DocumentModel> model);
    ~DocumentState();

    // Raises "The object has been deleted." once the document is closed.
    DocumentModel& model();
    bool isClosed() const { return !FModel; }
    void close();

    // The text of a story, built on first use and shared by its ranges.
    std::shared_ptr<StoryText> text(const std::shared_ptr<StorySource>& story);
    // Forgets every story after the document's XML was restructured; ranges
    // made before then raise when used.
    void resetStories();
    int generation() const { return FGeneration; }
    // Carries story edits into the package and the Saved flag.
    void syncChanges();
    // The same, and brings the other copy of edited alternate content in
    // step: what the package needs before it is written.
    void syncForSave();
    bool saved();
    void setSaved(bool saved);

    bool showFieldCodes() const { return FShowFieldCodes; }
    void setShowFieldCodes(bool show);

private:
    // Removes the notes and comments whose marks went with deleted text.
    void removeObjects(const RemovedObjects& removed);

    std::unique_ptr<DocumentModel> FModel;
    std::map<const StorySource*, std::pair<std::shared_ptr<StorySource>, std::shared_ptr<StoryText>>> FTexts;
    // One count of revision ids for every story of the document.
    std::shared_ptr<RevisionIds> FRevisionIds;
    // Stories with alternate content edited since the last save, and what
    // the pairs' Choices held when read (or last brought in step).
    std::set<std::shared_ptr<StorySource>> FAlternateContentEdited;
    AlternateContentRecord FAlternateContentAsRead;
    void bringAlternateContentInStep(const std::function<bool(const StorySource&)>& which);
    int FGeneration = 0;
    bool FShowFieldCodes = false;
};

struct WordHost {
    WordHost();
    ~WordHost();

    std::recursive_mutex mutex;
    QString version = QStringLiteral("16.0");
    bool visible = false;
    bool screenUpdating = true;
    int displayAlerts = -1; // wdAlertsAll
    int automationSecurity = 1;
    int defaultHighlightColorIndex = 7;
    bool eastAsianSearch = false; // the host's East Asian search switch (MatchByte acts only with it)
    // The host's trust of access to VBA projects: off, a document's VBProject raises.
    bool vbaAccess = true;
    // VBE.ActiveVBProject: the document whose project it is.
    std::weak_ptr<DocumentState> activeVBProject;
    // Shows the password window of a locked project, titled with the project's
    // name and " Password"; its OK hands the typed password to `unlock`, which
    // tells whether the project opened. Unset: the Application's own pseudo
    // window shows (project_password_window.h).
    std::function<void(const QString& projectName, std::function<bool(const QString& password)> unlock)> showProjectPassword;
    // The project password windows open (pseudo window ids) with their
    // documents: closing a document closes its window, ending the host all.
    std::vector<std::pair<std::weak_ptr<DocumentState>, std::uint32_t>> passwordWindows;
    QString userName;
    // The Normal template's path: what a document that names no template is attached to.
    QString normalTemplate = defaultNormalTemplatePath();
    std::function<QString()> clipboardText;
    std::unique_ptr<FindPatternCache> patternCache;
    std::vector<std::shared_ptr<DocumentState>> documents;

    std::shared_ptr<DocumentState> activeDocument() const;
    void closeDocument(const std::shared_ptr<DocumentState>& document);
};

// The base of the stand-in's automation objects: every call runs under the
// Application's lock, and whatever else than the stand-in's own errors it
// throws (std::bad_alloc, ...) leaves it as the document's EOleException.
class WordObject : public ole::DispatchObject {
public:
    explicit WordObject(std::shared_ptr<WordHost> host) : FHost(std::move(host)) {}
    ole::OleVariant invoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                           const QList<ole::DispatchArgument>& named) override;
    // The same guard for a call whose failure its caller expects.
    ole::OleAnswer tryInvoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                             const QList<ole::DispatchArgument>& named) override;

protected:
    WordHost& host() const { return *FHost; }
    const std::shared_ptr<WordHost>& hostPointer() const { return FHost; }
    // The document an error of this object names (the active one unless
    // the object belongs to another).
    virtual std::shared_ptr<DocumentState> errorDocument() const;
    // Raises `cause` (a phrase) naming errorDocument().
    [[noreturn]] void raiseForeignError(const QString& cause) const;

private:
    // A call under the host's lock; an error other than the program's own
    // raised as Word's, naming errorDocument().
    template <typename Call>
    auto guarded(Call call) const;

    std::shared_ptr<WordHost> FHost;
};

// Makes an automation object and returns it as a value.
template <typename T, typename... Args>
ole::OleVariant makeObject(Args&&... args)
{
    return ole::OleVariant(ole::OleObject(std::make_shared<T>(std::forward<Args>(args)...)));
}

// Argument helpers: an omitted argument gives the fallback.
QString stringArgument(const ole::OleVariant& value, const QString& fallback = QString());
int intArgument(const ole::OleVariant& value, int fallback);
bool boolArgument(const ole::OleVariant& value, bool fallback);

} // namespace scribane::word
