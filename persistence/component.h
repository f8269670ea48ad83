#pragma once
// The component base of persisted objects: an owner (the QObject parent), a
// Name (the object name) and a Tag. Both are published, and both are left out
// when persisted objects list their own properties.

#include <QObject>

namespace scribane {

class TComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)

public:
    Q_INVOKABLE explicit TComponent(QObject* owner = nullptr) : QObject(owner) {}

    QObject* Owner() const { return parent(); }
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 tag) { FTag = tag; }

private:
    qint64 FTag = 0;
};

} // namespace scribane
