#pragma once

#include <QString>
#include <QTemporaryDir>

// A program folder of the run's own, removed when the run ends: what the code
// under measure keeps in the program folder (settings, temporary files) goes
// there instead of into the user's, and the run's files sit beside it.
class BenchHome
{
public:
    BenchHome();
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
