/*
 * Talks to the cloud service: it posts forms and files, downloads, and packs what is to be sent.
 * Requests go through post or postMultipart, which run one blocking exchange and hand its outcome
 * to decode; the public methods then turn the reply's status into a number or a bool. Failures
 * travel in three ways: as results, as EWebError when no connection came about, and as EAbort when
 * the user has already been told. Methods that build on m_baseUrl call requireServer first, which
 * reads the addresses anew from Cloud.ini. PHPWeb hands out one shared client.
 */
#include "exchange/cloud/TPHPWeb.h"

#include "platform/ProgramFolder.h"
#include "platform/UserInteraction.h"
#include "platform/ZipArchive.h"
#include "project/options/TIniFile.h"
#include "project/storage/StorageFiles.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/TLogUtils.h"
#include "project/util/TextUtils.h"
#include "project/util/WorkPoint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace
{

const QString kQueryError = QStringLiteral("查询数据出错, 请重试");
const QString kCancelledText = QStringLiteral("已取消：与云端的通信已中止，未做任何更改。");
// Used once the request's body has gone out whole: the service may have acted on it by then, so
// this text must not promise that nothing changed.
const QString kCancelledAfterSendingText
    = QStringLiteral("已取消：请求已完整发送，云端可能已收到并处理，请在云端核对。");

QByteArray gbk(const QString& text)
{
    // GB18030 extends GBK, so characters that GBK lacks still get an encoding.
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// Works on bytes, not characters: 中 is D6 D0 in GB18030 and becomes %D6%D0. A second byte that
// happens to be an ASCII letter or digit stays as it is, which decodes to the same byte.
QByteArray percentEncode(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Three bytes for each input byte is the most the loop can produce.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte such as D6 could be negative and index
        // outside the hex table.
        const auto u = static_cast<unsigned char>(c);
        if (u == ' ')
            out += '+';
        else if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out += c;
        else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

QByteArray formLine(const QString& name, const QString& value)
{
    // Only the value is percent-encoded, so a name must not hold "&" or "=". An empty value still
    // sends "name=".
    return gbk(name) + '=' + (value.isEmpty() ? QByteArray() : percentEncode(gbk(value)));
}

// Deletes a file when it leaves scope, whatever happened in between, unless
// told to keep it.
class FileRemover
{
public:
    explicit FileRemover(QString path)
        : m_path(std::move(path))
    {
    }
    ~FileRemover()
    {
        if (!m_keep)
            QFile::remove(m_path);
    }
    // A copy would delete the file as soon as either of the two went out of scope.
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;
    void keep() { m_keep = true; }

private:
    QString m_path;
    bool m_keep = false;
};

// A private folder below the program's "Temp" folder, removed with its
// content when it leaves scope, and claimed for the start-up clean-up should
// the program die first.
std::unique_ptr<QTemporaryDir> privateTempFolder()
{
    // Callers get a folder or an exception, never null.
    auto folder = makeClaimedTempFolder(QStringLiteral("web"));
    if (!folder)
        throw EQmError(QStringLiteral("无法创建临时文件夹：%1").arg(GetAppTempPath()));
    return folder;
}

// The reply's text when it is a JSON object; nullopt for anything else,
// which no status in it can turn into a success.
std::optional<QString> jsonReply(const HttpOutcome& reply)
{
    // The parser only checks the form here. What is returned is the text itself, because TBrvJson
    // searches text; a top-level array is refused too.
    const QString text = HttpBodyText(reply);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return text;
}

// The "status" of a reply as the service writes it, whatever its case.
enum class WebStatus { True, False, Upgrade, Other };

// A missing status arrives as an empty text and ends as Other. Since GetValue drops quotes,
// "status":true and "status":"True" both give True.
WebStatus webStatus(const QString& value)
{
    for (const auto& [text, status] : { std::pair { "true", WebStatus::True }, std::pair { "false", WebStatus::False },
             std::pair { "upgrade", WebStatus::Upgrade } }) {
        if (value.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return status;
    }
    return WebStatus::Other;
}

// Files whose download must open as a zip archive before it replaces anything.
bool isArchiveName(const QString& fileName)
{
    // Judged by the name the file will get on disk, not by the address it comes from.
    for (const char* extension : { ".rmf", ".arf", ".mtf", ".zip", ".up" }) {
        if (fileName.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int countFiles(const QString& folder)
{
    int count = 0;
    // Counts files at every depth, hidden ones included; folders themselves do not count.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// Entry names are relative to the item packed: a file b.txt in folder A becomes A/b.txt, whatever
// lies above A.
void addToZip(ZipWriter& zip, const QFileInfo& info, const QString& entryName)
{
    if (!info.isDir()) {
        zip.addFile(entryName, info.absoluteFilePath());
        return;
    }
    // The folder's own entry, marked by the closing slash, keeps an empty folder in the archive.
    zip.addDirectory(entryName + QLatin1Char('/'));
    const QFileInfoList children
        = QDir(info.absoluteFilePath()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& child : children)
        addToZip(zip, child, entryName + QLatin1Char('/') + child.fileName());
}

} // namespace

TPHPWeb::TPHPWeb()
{
    LoadUrls();
}

void TPHPWeb::LoadUrls()
{
    const TIniFile ini(programFolder() + QStringLiteral("Cloud.ini"));
    const QString section = QStringLiteral("URL");
    m_server = ini.ReadString(section, QStringLiteral("Server")).trimmed();
    const QString measureUrl = ini.ReadString(section, QStringLiteral("MeasureURL")).trimmed();
    // The parts are joined as they stand, and callers append paths such as "user/audit/measure"
    // without a leading slash; MeasureURL therefore has to bring its own slashes at both ends.
    // Without a server the base stays empty, and requireHost then finds no host in an address
    // built on it.
    m_baseUrl = m_server.isEmpty() ? QString() : QStringLiteral("http://") + m_server + measureUrl;
    m_passportUrl = ini.ReadString(section, QStringLiteral("PassportURL"));
    m_loginCloudUrl = ini.ReadString(section, QStringLiteral("LoginCloudURL"));
}

void TPHPWeb::SetUser(int userId, const QString& userName)
{
    // From here on GetUserFolder answers for this user.
    m_userId = userId;
    m_userName = userName;
}

bool TPHPWeb::CheckServer()
{
    // Reading the file again lets a corrected Cloud.ini take effect without a restart. When the
    // result is false the user has already seen the warning.
    LoadUrls();
    return warnUnlessServer();
}

bool TPHPWeb::warnUnlessServer() const
{
    if (HasServer())
        return true;
    ShowWarning(QStringLiteral("未设置云端服务地址，无法使用在线功能。请在程序目录的 Cloud.ini 的 [URL] 节中填写 "
                               "Server 和 MeasureURL 后重试。"));
    return false;
}

// Has to run before m_baseUrl is used, since it also refreshes that address. The EAbort needs no
// further message: CheckServer has shown one.
void TPHPWeb::requireServer()
{
    if (!CheckServer())
        throw EAbort();
}

void TPHPWeb::requireHost(const QString& url) const
{
    // An address built on an empty base is only a relative path and has no host. Just one warning
    // appears: the hint at Cloud.ini when no server is set, otherwise the invalid address itself.
    if (QUrl(url).host().isEmpty()) {
        warnUnlessServer();
        if (HasServer())
            ShowWarning(QStringLiteral("云端地址无效：%1").arg(UrlForLog(url)));
        throw EAbort();
    }
}

TPHPWeb::Reply TPHPWeb::post(const QString& url, const QByteArray& body) const
{
    requireHost(url);
    QNetworkAccessManager manager;
    QNetworkRequest request { QUrl(url) };
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Bounds the silence on the line; m_limits separately bounds the whole call.
    request.setTransferTimeout(m_timeoutMs);
    // The exchange ends before this returns, so the manager and the locals captured by reference
    // live long enough.
    return decode(RunHttpExchange(
        manager, [&](QNetworkAccessManager& m) { return m.post(request, body); }, m_limits));
}

TPHPWeb::Reply TPHPWeb::postMultipart(const QString& url, const QList<FormPart>& parts) const
{
    requireHost(url);
    // Declared before the manager and so destroyed after it: the form and its open files outlast
    // everything the manager still owns.
    QHttpMultiPart form(QHttpMultiPart::FormDataType);
    for (const FormPart& part : parts) {
        QHttpPart http;
        // Field names and text values go out in GB18030, while a file's name below goes out in
        // UTF-8.
        QByteArray disposition = "form-data; name=\"" + gbk(part.name) + '"';
        if (part.filePath.isEmpty()) {
            http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=gbk"));
            http.setBody(gbk(part.value));
        } else {
            // The body is read from the file during the exchange, so the file must stay open until
            // then. The form owns it and closes it on the throw below as well.
            auto* file = new QFile(part.filePath, &form);
            if (!file->open(QIODevice::ReadOnly))
                throw EQmError(QStringLiteral("无法读取要上传的文件：%1").arg(part.filePath));
            disposition += "; filename=\"" + QFileInfo(part.filePath).fileName().toUtf8() + '"';
            http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
            http.setBodyDevice(file);
        }
        http.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        form.append(http);
    }
    QNetworkAccessManager manager;
    QNetworkRequest request { QUrl(url) };
    request.setTransferTimeout(m_timeoutMs);
    return decode(RunHttpExchange(
        manager, [&](QNetworkAccessManager& m) { return m.post(request, &form); }, m_limits));
}

TPHPWeb::Reply TPHPWeb::decode(const HttpOutcome& outcome) const
{
    // Comes first because a cancelled exchange may also count as not reached, and would then be
    // reported as a network error.
    endIfCancelled(outcome);
    // The exception carries two texts: the sentence for the user and the raw network error.
    if (!outcome.reached)
        throw EWebError(FormatNetworkError(outcome.timedOut ? QStringLiteral("云端在限定时间内没有回复")
                                                            : QStringLiteral("无法连接到云端")),
            outcome.error);
    Reply reply;
    reply.httpOk = outcome.ok();
    reply.httpStatus = outcome.status;
    // A reply other than a whole 200 is no exception here: a 404 gives httpOk false, httpStatus
    // 404 and no json. PostRequest can thus test json alone.
    if (reply.httpOk)
        reply.json = jsonReply(outcome);
    return reply;
}

void TPHPWeb::endIfCancelled(const HttpOutcome& reply) const
{
    // Both flags are written on every call, also when nothing was cancelled, so they describe the
    // latest exchange. They must be set before the throw, because UploadAuditPackage reads them
    // while handling the EAbort.
    m_lastCancelled = reply.cancelled;
    m_lastCancelledAfterSending = reply.cancelled && reply.sentWhole;
    if (!reply.cancelled)
        return;
    WriteLog(m_lastCancelledAfterSending
            ? QStringLiteral("Web call --> cancelled by the user after the request went whole")
            : QStringLiteral("Web call --> cancelled by the user"));
    ShowInfo(m_lastCancelledAfterSending ? kCancelledAfterSendingText : kCancelledText);
    throw EAbort();
}

bool TPHPWeb::statusIsTrue(const Reply& reply, QString& msg)
{
    // msg changes only on failure. Every status but true counts as one, an upgrade notice
    // included.
    if (!reply.httpOk) {
        msg = QStringLiteral("云端返回 HTTP %1").arg(reply.httpStatus);
        return false;
    }
    if (!reply.json) {
        msg = kQueryError;
        return false;
    }
    TBrvJson json;
    json.SetText(*reply.json);
    if (webStatus(json.GetValue(QStringLiteral("status"))) == WebStatus::True)
        return true;
    msg = json.GetValue(QStringLiteral("msg"));
    return false;
}

// ---- the request core --------------------------------------------------------

int TPHPWeb::PostRequest(
    const QString& url, const QStringList& names, const QStringList& values, int mode, QStringList& keys, TOVArr& rows)
{
    // The result is 1 for status true, 0 for false, 2 for upgrade and -1 for no usable reply. The
    // mode picks what is filled: 0 the keys, 1 the rows from "info", 2 both, 3 the keys from the
    // object "info" and the rows from the array "auditinfo".
    WriteLog(UrlForLog(url));
    Reply reply;
    // Only a missing connection becomes -1; the EAbort of a cancel passes through and ends the
    // caller's command.
    try {
        reply = post(url, EncodeForm(names, values));
    } catch (const EWebError&) {
        return -1; // the core's callers take no connection as any other failure
    }
    if (!reply.json)
        return -1;
    TBrvJson json;
    json.SetText(*reply.json);
    const WebStatus status = webStatus(json.GetValue(QStringLiteral("status")));
    if (status == WebStatus::True) {
        // Each entry is a key's name on the way in and its value on the way out: id and name may
        // come back as 12 and A. A key the reply lacks comes back empty.
        if (mode == 0 || mode == 2) {
            for (QString& key : keys)
                key = json.GetValue(key);
        }
        if (mode == 1 || mode == 2)
            json.GetRows(QStringLiteral("info"), rows);
        if (mode == 3) {
            // Filled by position here, so the names in keys are not looked at; their number
            // decides how many values are taken.
            json.GetSubValues(QStringLiteral("info"), keys);
            json.GetRows(QStringLiteral("auditinfo"), rows);
        }
        return 1;
    }
    if (status == WebStatus::False) {
        const QString msg = json.GetValue(QStringLiteral("msg"));
        // The message goes wherever the mode has the caller look: mode 0 leaves the rows alone,
        // mode 1 the keys, and modes 2 and 3 get it in both, in the rows as a single cell.
        if (mode != 1 && !keys.isEmpty())
            keys[0] = msg;
        if (mode != 0)
            rows = TOVArr { QStringList { msg } };
        return 0;
    }
    if (status == WebStatus::Upgrade) {
        // The list may be shorter than two entries; the address is handed over only when there is
        // a second place for it.
        if (keys.size() > 0)
            keys[0] = json.GetValue(QStringLiteral("msg"));
        if (keys.size() > 1)
            keys[1] = json.GetValue(QStringLiteral("url"));
        return 2;
    }
    return -1;
}

int TPHPWeb::PostGetValues(const QString& url, const QStringList& names, const QStringList& values, QStringList& keys)
{
    // Mode 0 never touches the rows; they only satisfy the signature.
    TOVArr rows;
    return PostRequest(url, names, values, 0, keys, rows);
}

int TPHPWeb::PostGetInfoList(const QString& url, const QStringList& names, const QStringList& values, TOVArr& rows)
{
    // With no keys to fill, an upgrade notice shows only in the result 2.
    QStringList keys;
    return PostRequest(url, names, values, 1, keys, rows);
}

int TPHPWeb::PostGetInfoAndAudit(
    const QString& url, const QStringList& names, const QStringList& values, QStringList& keys, TOVArr& rows)
{
    return PostRequest(url, names, values, 3, keys, rows);
}

int TPHPWeb::GetValues(const QString& url, QStringList& keys)
{
    // Still a POST, with an empty body.
    return PostGetValues(url, {}, {}, keys);
}

int TPHPWeb::GetInfoList(const QString& url, TOVArr& rows)
{
    return PostGetInfoList(url, {}, {}, rows);
}

int TPHPWeb::PostGetInfoStrings(const QString& url, const QStringList& fields, QStringList& list)
{
    WriteLog(UrlForLog(url));
    // Unlike in PostRequest, a missing connection reaches the caller as EWebError; -1 stands for a
    // status other than 200 or a body cut short.
    const Reply reply = post(url, EncodeFormLines(fields));
    if (!reply.httpOk)
        return -1;
    if (!reply.json) {
        list << kQueryError;
        return 0;
    }
    TBrvJson json;
    json.SetText(*reply.json);
    const WebStatus status = webStatus(json.GetValue(QStringLiteral("status")));
    if (status == WebStatus::True) {
        // Success replaces the list's content, whereas the error texts are appended to what it
        // held.
        json.GetStrings(QStringLiteral("info"), list);
        return 1;
    }
    if (status == WebStatus::False)
        list << json.GetValue(QStringLiteral("msg"));
    else
        list << kQueryError;
    return 0;
}

int TPHPWeb::PostGetInfoJson(const QString& url, const std::optional<QStringList>& fields, QString& text)
{
    text.clear();
    WriteLog(UrlForLog(url));
    // No fields and an empty list of fields both send an empty body.
    const Reply reply = post(url, fields ? EncodeFormLines(*fields) : QByteArray());
    if (!reply.httpOk)
        return -1;
    // Read with Qt's parser instead of TBrvJson, so nested objects in "info" survive. A reply
    // without JSON becomes an empty object, whose missing status leads to the query error at the
    // end.
    const QJsonObject object = QJsonDocument::fromJson(reply.json.value_or(QString()).toUtf8()).object();
    const WebStatus status = webStatus(object.value(QLatin1String("status")).toString());
    if (status == WebStatus::True) {
        // An object or array is written back as compact JSON and a plain value as its text, so 5
        // gives "5". Only when the key is missing does msg take its place; a null gives an empty
        // text.
        const QJsonValue info = object.value(QLatin1String("info"));
        if (info.isObject())
            text = QString::fromUtf8(QJsonDocument(info.toObject()).toJson(QJsonDocument::Compact));
        else if (info.isArray())
            text = QString::fromUtf8(QJsonDocument(info.toArray()).toJson(QJsonDocument::Compact));
        else if (info.isUndefined())
            text = object.value(QLatin1String("msg")).toString();
        else
            text = info.toVariant().toString();
        return 1;
    }
    if (status == WebStatus::False) {
        text = object.value(QLatin1String("msg")).toString();
        return 0;
    }
    text = kQueryError;
    return 0;
}

int TPHPWeb::PostGetInfoJson(const QString& path, const QStringList& fields, QString& reply)
{
    requireServer();
    // The explicit optional selects the overload that takes a full address; passing fields as it
    // is would call this same method again without end.
    return PostGetInfoJson(m_baseUrl + path, std::optional<QStringList>(fields), reply);
}

// ---- uploads and downloads ---------------------------------------------------

bool TPHPWeb::PostMultipartFile(const QString& path, const QStringList& fieldNames, const QStringList& fieldValues,
    const QStringList& fileFields, const QStringList& files, QString& msg)
{
    // Checked before anything is sent or asked; msg stays as it was when a file is missing.
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            return false;
    }
    requireServer();
    QList<FormPart> parts;
    // A part with an empty path is sent as text. value(i) gives an empty text where the list of
    // values is shorter than that of the names.
    for (qsizetype i = 0; i < fieldNames.size(); ++i)
        parts.append({ fieldNames[i], fieldValues.value(i), {} });
    for (qsizetype i = 0; i < files.size(); ++i)
        parts.append({ fileFields.value(i), {}, files[i] });
    const QString url = m_baseUrl + path;
    WriteLog(UrlForLog(url));
    return statusIsTrue(postMultipart(url, parts), msg);
}

bool TPHPWeb::UploadAuditPackage(int userId, int tenderId, int phaseNo, const QString& fileName, const QString& md5JL,
    bool isCreate, QString& msg, bool isPass, const QString& memo)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    // From here on the package is deleted on every way out, refusal and exceptions included,
    // unless keep is called. Standing before requireServer, it also covers an abort there.
    FileRemover removePackage(fileName);
    requireServer();
    QString url;
    QList<FormPart> parts;
    const QString checkerMemo = QStringLiteral("CheckerMemo");
    // A rejection wins over isCreate. User 7, tender 12 and phase 3 give user/set/7/12/3/checkno
    // for it and period/7/12/3/creat for a new phase; the remaining case sends the same numbers as
    // form fields.
    if (!isPass) {
        url = m_baseUrl + QStringLiteral("user/set/%1/%2/%3/checkno").arg(userId).arg(tenderId).arg(phaseNo);
        parts.append({ checkerMemo, EscapeJsonText(memo), {} });
    } else if (isCreate) {
        url = m_baseUrl + QStringLiteral("period/%1/%2/%3/creat").arg(userId).arg(tenderId).arg(phaseNo);
    } else {
        url = m_baseUrl + QStringLiteral("user/audit/measure");
        parts.append({ QStringLiteral("userid"), QString::number(userId), {} });
        parts.append({ QStringLiteral("tenderid"), QString::number(tenderId), {} });
        parts.append({ QStringLiteral("phaseno"), QString::number(phaseNo), {} });
        parts.append({ checkerMemo, EscapeJsonText(memo), {} });
    }
    // Two parts share this field name: the package's content first, then its name as text.
    parts.append({ QStringLiteral("upfile"), {}, fileName });
    // The name only: the local path would tell the user's folders.
    parts.append({ QStringLiteral("upfile"), QFileInfo(fileName).fileName(), {} });
    parts.append({ QStringLiteral("MD5_JL"), md5JL, {} });
    parts.append({ QStringLiteral("MD5_Zip"), MD5OfText(fileName), {} });
    WriteLog(UrlForLog(url));
    m_lastCancelledAfterSending = false; // an abort before the call keeps nothing
    Reply reply;
    try {
        reply = postMultipart(url, parts);
    } catch (const EWebError&) {
        throw EAbort(); // a package that did not go ends the whole command, silently
    } catch (const EAbort&) {
        // Cancelled after the package went whole: the service may hold it,
        // and the package is what to compare with it (its digest went as
        // MD5_Zip); the next package of the tender replaces it.
        if (m_lastCancelledAfterSending) {
            // Has to happen before the rethrow, which runs the remover's destructor.
            removePackage.keep();
            WriteLog(QStringLiteral("Upload --> cancelled after sending; package kept: %1").arg(fileName));
        }
        throw;
    }
    return statusIsTrue(reply, msg);
}

bool TPHPWeb::DownloadFile(const QString& url, const QString& fileName)
{
    if (url.trimmed().isEmpty() || fileName.trimmed().isEmpty())
        return false;
    // An address without a host ends here, before a temporary folder is made.
    requireHost(url.trimmed());
    WriteLog(UrlForLog(url));
    // Lives until the method returns, so the download stays in place until it has been moved and
    // leftovers of a failed attempt go with the folder.
    const auto folder = privateTempFolder();
    const QString aside = folder->filePath(QStringLiteral("download"));
    // A failed or damaged download gets one more try. A cancel leaves the loop as EAbort, so it is
    // not tried again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (downloadAside(url.trimmed(), aside, isArchiveName(fileName))) {
            // Only a whole, checked file takes the old one's place.
            QDir().mkpath(QFileInfo(fileName).absolutePath());
            replaceFile(aside, fileName, FileDurability::Durable);
            return true;
        }
    }
    return false;
}

bool TPHPWeb::downloadAside(const QString& url, const QString& aside, bool mustBeArchive) const
{
    QFile out(aside);
    // Truncating makes the second attempt start from an empty file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    PassWorkPoint("download-aside");
    QNetworkAccessManager manager;
    QNetworkRequest request { QUrl(url) };
    request.setTransferTimeout(m_timeoutMs);
    // A copy, because the sink belongs to this call only and m_limits serves the others.
    HttpLimits limits = m_limits;
    limits.sink = &out;
    const HttpOutcome reply = RunHttpExchange(
        manager, [&](QNetworkAccessManager& m) { return m.get(request); }, limits);
    // Writes out what is still buffered, so that the archive check below reads the whole file.
    out.close();
    endIfCancelled(reply);
    if (!reply.ok() || out.error() != QFileDevice::NoError) {
        // Qt's error texts repeat the address, query and all: not for the log.
        WriteLog(QStringLiteral("Download --> Error: HTTP %1%2%3%4")
                     .arg(reply.status)
                     .arg(reply.timedOut ? QStringLiteral(", timed out") : QString())
                     .arg(reply.tooLarge ? QStringLiteral(", too large") : QString())
                     .arg(reply.cancelled ? QStringLiteral(", cancelled") : QString()));
        return false;
    }
    if (!mustBeArchive)
        return true;
    // A 200 reply may still carry something else, such as an error page. A file that fails the
    // check counts as a failed attempt, and DownloadFile tries again.
    try {
        ZipReader(aside).verify();
        return true;
    } catch (const EQmError& error) {
        WriteLog(QStringLiteral("Download --> Error: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

// Consumes its input: the files and folders packed are deleted afterwards. An empty list gives the
// text "Error" instead of a path, which callers have to compare for.
QString TPHPWeb::PackUploadFiles(const QStringList& files)
{
    if (files.isEmpty())
        return QStringLiteral("Error");
    const QFileInfo first(files.first());
    // The pack lies beside the first file and takes its name up to the last dot: x.1.rmf gives
    // x.1.up.
    const QString packName = first.absolutePath() + QLatin1Char('/') + first.completeBaseName() + QStringLiteral(".up");
    QFile::remove(packName);
    ZipWriter zip(packName);
    for (const QString& file : files) {
        const QFileInfo info(file);
        // Missing files are passed over without a message, and entries carry the bare name, not
        // the folder they came from.
        if (info.exists())
            addToZip(zip, info, info.fileName());
    }
    zip.setComment(QByteArrayLiteral("pfqfnb"));
    // The archive is finished before the sources go; an exception up to this point leaves them all
    // in place.
    zip.close();
    for (const QString& file : files) {
        if (QFileInfo(file).isDir())
            QDir(file).removeRecursively();
        else
            QFile::remove(file);
    }
    return packName;
}

bool TPHPWeb::UnpackDownload(const QString& packName, int count)
{
    // Only a trial: the extracted files vanish with the folder on return, and the answer is
    // whether the archive opens and holds exactly count files. Folders in it do not add to the
    // number.
    const auto folder = privateTempFolder();
    try {
        extractZip(packName, folder->path());
    } catch (const EQmError&) {
        return false;
    }
    return countFiles(folder->path()) == count;
}

bool TPHPWeb::TenderExists(int tenderId)
{
    requireServer();
    // The values received are dropped; only the status matters. A lost connection gives false as
    // well, so false alone does not prove that the tender is missing.
    QStringList keys { QStringLiteral("id"), QStringLiteral("name") };
    return PostGetValues(
               m_baseUrl + QStringLiteral("tender/get/%1/exist").arg(tenderId), { QString() }, { QString() }, keys)
        == 1;
}

int TPHPWeb::DeleteAttachment(int fileId)
{
    requireServer();
    // The service's message is dropped with this list; the caller gets only PostRequest's number.
    QStringList keys { QStringLiteral("msg") };
    return PostGetValues(m_baseUrl + QStringLiteral("tender/attachment/%1/del").arg(fileId), {}, {}, keys);
}

QString TPHPWeb::GetUserFolder() const
{
    // The closing slash lets callers append a file name directly. The folder is created on first
    // use and changes with SetUser.
    const QString folder = programFolder() + QStringLiteral("Web/Users/%1/").arg(m_userId);
    QDir().mkpath(folder);
    return folder;
}

// ---- texts ---------------------------------------------------------------------

QString TPHPWeb::RandomString(int length)
{
    return MakeRandomString(length);
}

QString TPHPWeb::EscapeText(const QString& text)
{
    // The replacements are wide forms, none of which TBrvJson takes for a delimiter: "a(1),b"
    // becomes "a（1），b". No replacement appears among the characters searched for, so the order of
    // the table does not matter.
    static const std::pair<QChar, QChar> table[] = {
        { u'(', QChar(0xFF08) },
        { u')', QChar(0xFF09) },
        { u'[', QChar(0x3010) },
        { u']', QChar(0x3011) },
        { u'{', QChar(0x300E) },
        { u'}', QChar(0x300F) },
        { u':', QChar(0xFF1A) },
        { u'"', QChar(0x201D) },
        { u'\'', QChar(0x201D) },
        { u',', QChar(0xFF0C) },
        { u';', QChar(0xFF1B) },
    };
    QString result = text.trimmed();
    for (const auto& [plain, full] : table)
        result.replace(plain, full);
    return result;
}

QString TPHPWeb::FormatNetworkError(const QString& text)
{
    // The text lands between two commas in mid-sentence and should bring no punctuation of its own
    // at the end.
    return QStringLiteral("当前网络状态较差(-1)，%1，请重新尝试或重新登录后再尝试！").arg(text);
}

QString TPHPWeb::FormatWebError(const QString& text)
{
    return QStringLiteral("Web页返回错误(000J)，%1，请重新尝试或联系岱澜客服。").arg(text);
}

QByteArray TPHPWeb::EncodeForm(const QStringList& names, const QStringList& values)
{
    // The names decide the number of fields: a and b with the single value 1 give a=1&b=, and
    // surplus values are ignored.
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < names.size(); ++i)
        lines << formLine(names[i], values.value(i));
    return lines.join('&');
}

QByteArray TPHPWeb::EncodeFormLines(const QStringList& lines)
{
    QStringList names;
    QStringList values;
    for (const QString& line : lines) {
        // Splits at the first "=" only, so k=a=b sends the value a=b, encoded as k=a%3Db. A line
        // without one becomes a name with an empty value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        names << (equals < 0 ? line : line.left(equals));
        values << (equals < 0 ? QString() : line.mid(equals + 1));
    }
    return EncodeForm(names, values);
}

// ---- the program's client --------------------------------------------------------

namespace
{
// Holds the client for both functions below; empty until PHPWeb is first called.
std::unique_ptr<TPHPWeb>& instance()
{
    static std::unique_ptr<TPHPWeb> web;
    return web;
}
} // namespace

// The reference holds only until FreePHPWeb; fetch it anew instead of keeping it.
TPHPWeb& PHPWeb()
{
    if (!instance())
        instance() = std::make_unique<TPHPWeb>();
    return *instance();
}

void FreePHPWeb()
{
    // Does nothing when no client exists. A later PHPWeb call builds a fresh one, which needs
    // SetUser again.
    instance().reset();
}
