#pragma once
// The ribbon's markup: the element list that binds command ids to names and
// texts, and the layout that places the commands (application menu, tabs,
// contextual tab sets). A program registers both under a resource name before
// its ribbon loads; the ribbon finds them by that name, ignoring letter case.
//
// An element's name is the name of the action its command runs (or of a tab,
// group or menu); its texts are shown as they stand, with "&" marking a key
// tip letter (not shown) and "&&" standing for "&". An empty text is "none".

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace scribane::ribbon {

struct TRibbonMarkupElement {
    QString Name;
    int ID = 0;
    QString LabelTitle;
    QString LabelDescription;
    QString TooltipTitle;
    QString TooltipDescription;
};

// ---- layout

enum class TRibbonControlKind { button, gallery };

struct TRibbonControl {
    int id = 0;
    TRibbonControlKind kind = TRibbonControlKind::button;
};

struct TRibbonGroup {
    int id = 0;
    QList<TRibbonControl> controls;
};

struct TRibbonTab {
    int id = 0;
    QList<TRibbonGroup> groups;
};

// A set of tabs shown only while the program makes it available.
struct TRibbonContextSet {
    int id = 0;
    QList<TRibbonTab> tabs;
};

// A group of the application menu: an optional heading (0: none) and its
// commands.
struct TRibbonMenuGroup {
    int id = 0;
    QList<int> commands;
};

struct TRibbonApplicationMenu {
    int id = 0;
    QList<TRibbonMenuGroup> groups;
    // The recent-items list (0: none).
    int recentItems = 0;
};

struct TRibbonLayout {
    TRibbonApplicationMenu applicationMenu;
    QList<TRibbonTab> tabs;
    QList<TRibbonContextSet> contextSets;
};

// How a command shows beyond its texts: the name of its icon in the
// desktop's icon theme (freedesktop naming: "document-open") and its key tip,
// the letters that reach it from the keyboard after Alt.
struct TRibbonLook {
    QString iconName;
    QString keyTip;
};

// ---- the element list

class TRibbonMarkupElementList {
public:
    explicit TRibbonMarkupElementList(QString resourceName);

    const QString& ResourceName() const { return FResourceName; }
    void Add(const TRibbonMarkupElement& element);
    const QList<TRibbonMarkupElement>& Elements() const { return FElements; }
    // The first element with this id or name (exact); null when none.
    const TRibbonMarkupElement* FindById(int id) const;
    const TRibbonMarkupElement* FindByName(const QString& name) const;

    const TRibbonLayout& Layout() const { return FLayout; }
    void SetLayout(TRibbonLayout layout) { FLayout = std::move(layout); }

    // The look of the element with this id (empty when none was set).
    void SetLook(int id, TRibbonLook look) { FLooks.insert(id, std::move(look)); }
    TRibbonLook LookOf(int id) const { return FLooks.value(id); }

private:
    QString FResourceName;
    QList<TRibbonMarkupElement> FElements;
    TRibbonLayout FLayout;
    QHash<int, TRibbonLook> FLooks;
};

// Registers a list under its resource name (a list already registered under
// that name is replaced). Main thread only, like every ribbon call.
void RegisterRibbonMarkup(std::shared_ptr<const TRibbonMarkupElementList> list);
// The list registered under `resourceName`, ignoring letter case; null when
// none.
std::shared_ptr<const TRibbonMarkupElementList> FindRibbonMarkup(const QString& resourceName);

// A markup text as shown: "&" before a letter dropped, "&&" made "&".
QString RibbonDisplayText(const QString& text);

} // namespace scribane::ribbon
