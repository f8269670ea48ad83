#pragma once
// The commands of a ribbon: one per markup element the layout places (and one
// per action a gallery offers). A command has the element's id, name and
// texts; what it does depends on its kind:
//   TUICommandAction      a button that runs the QAction of its name
//   TUICommandCollection  a gallery: a list of items, each a command with a
//                         label; choosing an item selects it and calls the
//                         gallery's select handler
//   TUICommandRecentItems the application menu's list of recent items;
//                         choosing one selects it and runs the action of the
//                         list's name
//   TUICommandContext     a contextual tab set, shown or hidden by the program
// Commands belong to their ribbon; the widgets that show them follow their
// `changed` signal.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;

namespace scribane::ribbon {

struct TRibbonMarkupElement;

enum class TUICommandVerb { cvExecute, cvPreview, cvCancelPreview };

class TUICommand : public QObject {
    Q_OBJECT

public:
    TUICommand(int id, const QString& name, QObject* parent);

    int CommandId() const { return FId; }
    const QString& Name() const { return FName; }

    // The element's texts (as written in the markup, "&" included).
    QString LabelTitle;
    QString LabelDescription;
    QString TooltipTitle;
    QString TooltipDescription;
    void SetTexts(const TRibbonMarkupElement& element);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

signals:
    // Anything the widgets show changed.
    void changed();

private:
    int FId;
    QString FName;
    bool FEnabled = true;
};

class TUICommandAction : public TUICommand {
    Q_OBJECT

public:
    TUICommandAction(int id, const QString& name, QObject* parent);

    // The action the command runs (null: none, the command is disabled).
    QAction* ActionLink() const { return FAction.data(); }
    void SetActionLink(QAction* action);
    // The action's text ("" without an action).
    QString Caption() const;
    // Whether the action is visible (a command without one is).
    bool Visible() const;
    // Runs the action when it is there and enabled.
    void Execute();

private:
    QPointer<QAction> FAction;
    QMetaObject::Connection FActionChanged;
    void followAction();
};

class TUICommandCollection : public TUICommand {
    Q_OBJECT

public:
    struct TItem {
        QPointer<TUICommand> Command;
        QString Label;
    };
    using TSelectHandler = std::function<void(TUICommandCollection& sender, TUICommandVerb verb, int itemIndex)>;

    TUICommandCollection(int id, const QString& name, QObject* parent);

    // Item changes between BeginUpdate and the matching EndUpdate are shown
    // once, at the end.
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    void Add(TUICommand* command, const QString& label);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TItem& Item(int index) const { return FItems.at(index); }
    QStringList Labels() const;

    // The selected item, -1 for none.
    int SelectedItem() const { return FSelected; }
    void SetSelectedItem(int index);

    const TSelectHandler& OnSelect() const { return FOnSelect; }
    void SetOnSelect(TSelectHandler handler) { FOnSelect = std::move(handler); }

    // What choosing an item does: it becomes the selected item and the
    // select handler runs with the verb.
    void Select(int itemIndex, TUICommandVerb verb = TUICommandVerb::cvExecute);

private:
    QList<TItem> FItems;
    int FSelected = -1;
    int FUpdating = 0;
    bool FChangedWhileUpdating = false;
    TSelectHandler FOnSelect;
    void itemsChanged();
};

class TUICommandRecentItems : public TUICommand {
    Q_OBJECT

public:
    TUICommandRecentItems(int id, const QString& name, QObject* parent);

    int Count() const { return static_cast<int>(FItems.size()); }
    QString Item(int index) const { return FItems.value(index); }
    QStringList Items() const { return FItems; }
    void Delete(int index);
    void Insert(int index, const QString& label);
    void Add(const QString& label);

    int SelectedItem() const { return FSelected; }
    QString SelectedLabel() const { return FItems.value(FSelected); }

    // The action that runs when an item is chosen (null: none).
    QAction* ActionLink() const { return FAction.data(); }
    void SetActionLink(QAction* action) { FAction = action; }
    // What choosing an item does: it becomes the selected item, then the
    // action runs.
    void Select(int index);

private:
    QStringList FItems;
    int FSelected = -1;
    QPointer<QAction> FAction;
};

enum class TUIContextAvailability { caNotAvailable, caAvailable, caActive };

class TUICommandContext : public TUICommand {
    Q_OBJECT

public:
    TUICommandContext(int id, const QString& name, QObject* parent);

    TUIContextAvailability Availability() const { return FAvailability; }
    void SetAvailability(TUIContextAvailability value);

private:
    TUIContextAvailability FAvailability = TUIContextAvailability::caNotAvailable;
};

} // namespace scribane::ribbon
