#pragma once

#include "printcom/template/TPrintComXML.h"

#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The flow-list test template ("变更令清单"), portrait or turned to
// landscape, with flow rows filled in by the test and paginated.
class FlowListReport : public TPrintComXML
{
public:
    // Loads the template; false when it does not load.
    bool load(bool landscape = false);
    // Fills rows flow rows (序号, 变更令号, 变更金额) and paginates.
    void fill(int rows);
    // Fills as many rows as make exactly `pages` pages.
    void fillPages(int pages);
    // Flow rows a page holds.
    int rowsPerPage() const;
};

// Runs a program of poppler-utils (or another tool) and returns its
// standard output; a failure to run it is a test failure.
