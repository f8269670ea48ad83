#pragma once
// The actions a ribbon's commands run, each under a name: the action list the
// ribbon binds its commands to by element name. An action may be listed under
// a name other than its objectName (a program that keeps its menu actions
// under their own names lists them again under the ribbon's), so one QAction
// serves the menu, the ribbon and its shortcut.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

namespace scribane::ribbon {

// Whether two action names are the same, ignoring the case of ASCII letters
// (other characters must match exactly); two empty names are the same.
bool SameActionName(const QString& a, const QString& b);

class TActionManager : public QObject {
    Q_OBJECT

public:
    explicit TActionManager(QObject* parent = nullptr);

    // Lists `action` under `name` (its objectName when empty) at the end.
    void AddAction(QAction* action, const QString& name = QString());
    // Lists every QAction below `owner` (children, grand-children, ...) that
    // has an objectName and is not listed yet, in the order Qt finds them.
    void AddActionsOf(QObject* owner);

    int ActionCount() const;
    // The action at `index` (null when it was deleted) and its name.
    QAction* Action(int index) const;
    QString ActionName(int index) const;

    // The first listed action, not deleted, whose name is the same as
    // `name` (SameActionName); null when none is.
    QAction* FindActionByName(const QString& name) const;

private:
    struct TEntry {
        QString name;
        QPointer<QAction> action;
    };
    QList<TEntry> FEntries;
};

// The action-list look-up as a free function.
inline QAction* FindActionByName(const TActionManager& actions, const QString& name)
{
    return actions.FindActionByName(name);
}

} // namespace scribane::ribbon
