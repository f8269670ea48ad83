#pragma once
// The two list classes persisted objects hold: a list of strings, each with an
// optional attached object, and a list of objects. Either may own (and so
// free) the objects it holds. Neither publishes a property.

#include <QObject>
#include <QString>

#include <vector>

namespace scribane {

class TStringList : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TStringList(QObject* parent = nullptr) : QObject(parent) {}
    ~TStringList() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    QString Strings(int index) const;
    void SetStrings(int index, const QString& text);
    QObject* Objects(int index) const;
    // Replaces the attached object; an owned object that is replaced is freed.
    void SetObjects(int index, QObject* object);

    int Add(const QString& text) { return AddObject(text, nullptr); }
    int AddObject(const QString& text, QObject* object);
    void Insert(int index, const QString& text, QObject* object = nullptr);
    void Delete(int index);
    void Clear();
    // First line equal to text, ignoring case as the run-time library does; -1 when none.
    int IndexOf(const QString& text) const;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

private:
    struct Item {
        QString text;
        QObject* object = nullptr;
    };
    void checkIndex(int index) const;
    std::vector<Item> FItems;
    bool FOwnsObjects = false;
};

class TObjectList : public QObject {
    Q_OBJECT

public:
    // Owns its items unless told otherwise.
    Q_INVOKABLE explicit TObjectList(QObject* parent = nullptr) : QObject(parent) {}
    explicit TObjectList(bool ownsObjects, QObject* parent = nullptr) : QObject(parent), FOwnsObjects(ownsObjects) {}
    ~TObjectList() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    QObject* Items(int index) const;
    // Replaces an item; an owned item that is replaced is freed.
    void SetItems(int index, QObject* object);
    int Add(QObject* object);
    void Insert(int index, QObject* object);
    // Removes an item, freeing it when the list owns it.
    void Delete(int index);
    // Removes an item without freeing it and hands it to the caller.
    QObject* Extract(int index);
    void Clear();
    int IndexOf(const QObject* object) const;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

private:
    void checkIndex(int index) const;
    std::vector<QObject*> FItems;
    bool FOwnsObjects = true;
};

} // namespace scribane
