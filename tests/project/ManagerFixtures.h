#pragma once

#include "project/manager/TProjectManagerData.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TndIDTreeNode;

// Points HOME and XDG_DATA_HOME into the test's program folder for as long as
// it lives, so that files sent to the desktop trash land in a trash of the
// test's own ("<program folder>/home/.local/share/Trash"), never in the
// user's, whatever machine and account the test runs on.
class TestTrash
{
public:
    enum class Home {
        WithDataFolder, // the data folder exists
        Fresh, // an account that has no data folder yet
        NoTrash, // the data folder cannot be made: no trash exists
    };
    explicit TestTrash(Home home = Home::WithDataFolder);
    ~TestTrash();
    TestTrash(const TestTrash&) = delete;
    TestTrash& operator=(const TestTrash&) = delete;

    // The folder that trashed files land in.
    QString filesFolder() const;
    // Whether an item of that name is in the trash.
    bool holds(const QString& name) const;

private:
    QByteArray m_home;
    QByteArray m_dataHome;
    bool m_hadHome;
    bool m_hadDataHome;
    QString m_dataFolder;
};

// Puts the build's empty database template at "Data/Base.dat" of the
// program folder, as new tender files are made from it.
void installBaseDat();

// A tender list opened on the program folder's "Data/ProjectManager.dat"
// (with the empty template in place) that exports through a plain stand-in: the target gets the tender file's
// bytes, and every export is counted.
class OpenList
{
public:
    OpenList();
    ~OpenList();
    OpenList(const OpenList&) = delete;
    OpenList& operator=(const OpenList&) = delete;
    TProjectManagerData& list() { return *m_list; }
    TndIDTreeNode* node(int id) const;
    int exports = 0;

private:
    std::unique_ptr<TProjectManagerData> m_list;
};

// Raw rows for tests that build a list by hand.
void insertListRow(const QString& listFile, int id, int parentId, int nextId, const QString& name, int type,
    const QString& fileName = {});
