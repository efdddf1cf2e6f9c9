/*
 * Sets up the surroundings for tender list tests: a private home and trash, the database template,
 * and an open list with a counting exporter. TestTrash changes the process environment and
 * OpenList a static exporter, so both undo their change on destruction and have to outlive the
 * work that relies on them.
 */
#include "tests/project/ManagerFixtures.h"

#include "dataset/TndIDTree.h"
#include "platform/SqlDatabase.h"
#include "project/util/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// The old values are captured before the body overwrites them. The flags are kept apart because
// qgetenv returns an empty array both for an unset variable and for an empty one.
TestTrash::TestTrash(Home kind)
    : m_home(qgetenv("HOME"))
    , m_dataHome(qgetenv("XDG_DATA_HOME"))
    , m_hadHome(qEnvironmentVariableIsSet("HOME"))
    , m_hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    const QString home = GetExePath() + QStringLiteral("home");
    QDir().mkpath(home);
    if (kind == Home::NoTrash) {
        // A file where the data folder's parent should be: no folder can be
        // made below it.
        QFile blocker(home + QStringLiteral("/blocked"));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        m_dataFolder = home + QStringLiteral("/blocked/share");
    } else {
        m_dataFolder = home + QStringLiteral("/.local/share");
        if (kind == Home::WithDataFolder)
            QDir().mkpath(m_dataFolder);
    }
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataFolder));
}

TestTrash::~TestTrash()
{
    if (m_hadHome)
        qputenv("HOME", m_home);
    else
        qunsetenv("HOME");
    if (m_hadDataHome)
        qputenv("XDG_DATA_HOME", m_dataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString TestTrash::filesFolder() const
{
    return m_dataFolder + QStringLiteral("/Trash/files/");
}

bool TestTrash::holds(const QString& name) const
{
    return QFileInfo::exists(filesFolder() + name);
}

void installBaseDat()
{
    QDir().mkpath(GetDataPath());
    // QFile::copy does not overwrite, so a template already in place is kept instead of failing
    // the assertion.
    if (!QFileInfo::exists(GetBaseDatPath()))
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
}

OpenList::OpenList()
    : m_list(std::make_unique<TProjectManagerData>())
{
    installBaseDat();
    TProjectManagerData::SetTenderExporter([this](const TTenderListRow& row, const QString& target) {
        ++exports;
        // Clears the way for the copy, which fails when the target exists.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(GetProjectsPath() + row.FileName, target));
    });
    m_list->Open();
}

OpenList::~OpenList()
{
    // The list goes while its exporter is still set. The exporter is then cleared because it
    // captured this object and would otherwise outlive it.
    m_list.reset();
    TProjectManagerData::SetTenderExporter({});
}

TndIDTreeNode* OpenList::node(int id) const
{
    return m_list->Tree().FindNode(id);
}

void insertListRow(
    const QString& listFile, int id, int parentId, int nextId, const QString& name, int type, const QString& fileName)
{
    SqlDatabase db = SqlDatabase::open(listFile);
    // An empty file name is stored as null, not as an empty text.
    db.execute(QStringLiteral("INSERT INTO ProjectsInfo (ID, ParentID, NextSiblingID, Name, Type, FileName) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
        { id, parentId, nextId, name, type, fileName.isEmpty() ? QVariant() : QVariant(fileName) });
}
