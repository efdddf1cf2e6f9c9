#pragma once

// What the tests that open generated tenders as a user would share: the
// program folder with the shipped empty database, and a tender of
// "我的项目" opened through its tender-list row.

#include <QString>
#include <memory>

class TProjectData;

// The data folder with the shipped empty database, and the projects folder.
void PrepareTenderFolders();

// Opens "我的项目/<fileName>" as the tender list would (list row ID 1).
std::unique_ptr<TProjectData> OpenListedTender(const QString& fileName, const QString& name);

// Makes "我的项目/<fileName>" a new tender, the shipped empty database
// packed, and opens it as OpenListedTender does.
std::unique_ptr<TProjectData> OpenNewListedTender(const QString& fileName, const QString& name);
