/*
 * Points QUMETRA_HOME at a temporary folder for the running process.
 */
#include "bench/BenchHome.h"

#include <QFile>

BenchHome::BenchHome()
{
    qputenv("QUMETRA_HOME", QFile::encodeName(m_dir.path()));
}
