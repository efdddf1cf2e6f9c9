#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TAttachmentInfoData;
class TUpFile;
class TUpFiles;

// What the attachment pane does with a tender's attachments, apart from its
// windows: adding local files, removing, editing and downloading through the
// web service, and finding the copy to open.

// The size from which a file is refused as an attachment (50 MiB).
constexpr qint64 kMaxUpFileBytes = 52428800;

// Adds the files to the list as waiting attachments of the bills item in the
// period. A file of kMaxUpFileBytes or more is refused with a "提示" box and
// skipped. A name the service cannot take is escaped (TPHPWeb::EscapeText):
// the file is copied beside itself under the escaped name, and the copy is
// sent. Returns the attachments added, in the files' order.
QList<TUpFile*> AddLocalUpFiles(TUpFiles& list, const QStringList& files, int itemId, int phase);

// Removes the attachment from the service; true when the service did, else a
// "警告" box "线上附件移除失败，请重试！".
bool RemoveUpFileOnline(const TUpFile& file);

// Renames the attachment and sets its remark, first on the service, then the
// local copy. false after a "编辑失败" box when either refuses; nothing
// changes then.
bool EditUpFile(TUpFile& file, const QString& newName, const QString& memo);

// Downloads the attachment to path: state 3 while it runs, then 0 and the
// path recorded for this computer, or 4 when it failed.
bool DownloadUpFile(TUpFile& file, const QString& path, TAttachmentInfoData* paths);

// The saved copy to open: the path recorded on this computer, else the
// attachment's local path; nullopt after "当前文件不存在，请重新下载" when
// that file is missing.
std::optional<QString> UpFileToOpen(const TUpFile& file, const TAttachmentInfoData* paths);
