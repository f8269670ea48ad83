#pragma once
// The Office program a job thread drives, by the job thread's class: its COM
// class name for a version code, its display name and its executable name.

#include <QString>

#include <functional>

namespace scribane {

struct TOfficeIdentity {
    std::function<QString(int appVersion)> applicationClassString;
    QString msapp;
    QString processName;
    // Folder name of the product on the maker's web site.
    QString websitefolder;
};

} // namespace scribane
