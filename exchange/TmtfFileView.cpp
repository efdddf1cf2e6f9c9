/*
 * Unpacks an export into a temporary folder that lasts as long as the view, and so does the path
 * it gives out.
 */
#include "exchange/TmtfFileView.h"

#include "exchange/ExchangeArchive.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/UtilityLib.h"

TmtfFileView::TmtfFileView(const QString& fileName)
    : m_tempFolder(CreateUniqueSubDir(GetAppTempPath()))
{
    try {
        m_fileName = UnpackExchangeFile(fileName, m_tempFolder);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the folder is deleted here.
        DeleteFileOrFolder(m_tempFolder);
        throw;
    }
    m_tenderFile = m_tempFolder + QLatin1Char('/') + m_fileName;
}

TmtfFileView::~TmtfFileView()
{
    DeleteFileOrFolder(m_tempFolder);
}
