#pragma once
// The small record files the program keeps for itself (a running host's
// entry, a made file's record): one "key<separator>value" per line; lines
// without the separator are passed over.

#include <QByteArray>

#include <functional>

namespace scribane::platform {

// Calls `take` with each line's key and value (the value may hold the
// separator again).
void forEachKeyValue(const QByteArray& bytes, char separator,
                     const std::function<void(const QByteArray& key, const QByteArray& value)>& take);

} // namespace scribane::platform
