#pragma once
// Compound files (OLE2 structured storage) built in test code with libgsf.

#include <QByteArray>

#include <string>
#include <vector>

namespace scribane::word::test {

// A compound file holding one stream per name, each with a few bytes.
QByteArray compoundFile(const std::vector<std::string>& streamNames);

} // namespace scribane::word::test
