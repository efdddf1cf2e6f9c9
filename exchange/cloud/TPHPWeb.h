#pragma once

#include "exchange/cloud/HttpExchange.h"
#include "exchange/cloud/TBrvJson.h"
#include "platform/QmError.h"
#include "project/tender/IWebSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A request to the web service could not be made (no connection, time-out);
// the text is the network message for the user.
QM_DECLARE_ERROR(EWebError, EQmError);

// The one client of the cloud approval's web service. Every request is an
// HTTP POST (downloads a GET) run to its end before the call returns; no
// connection stays open between calls. The service's addresses come from
// section [URL] of "Cloud.ini" in the program folder; without a server there
// the online commands say so and send nothing.
//
// Result codes of the request core: 1 the reply's status is "true", 0
// "false" (the reply's "msg" is handed back), 2 "upgrade" ("msg" and "url"),
// -1 no usable reply (no connection, any HTTP status but 200, another status).
class TPHPWeb : public IWebSession
{
public:
    // Reads the addresses of "Cloud.ini".
    TPHPWeb();

    // Reads the addresses of "Cloud.ini" again: a file written or changed
    // while the program runs counts from the next command on.
    void LoadUrls();

    int UserID() const override { return m_userId; }
    const QString& UserName() const { return m_userName; }
    void SetUser(int userId, const QString& userName);

    // "http://" + Server + MeasureURL: every endpoint path is appended to it.
    const QString& BaseURL() const { return m_baseUrl; }
    const QString& PassportURL() const { return m_passportUrl; }
    const QString& LoginCloudURL() const { return m_loginCloudUrl; }
    // Whether "Cloud.ini" names a server.
    bool HasServer() const { return !m_server.isEmpty(); }
    // Reads "Cloud.ini" again and says in a warning box that no server is set
    // when none is; every online command asks this first and stops on false.
    bool CheckServer();

    // The longest a transfer may stall before it fails (milliseconds).
    void SetTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // The longest a whole call may take (milliseconds) and the largest reply
    // body kept in memory (bytes); downloads go to disk and are not bound by
    // the latter.
    void SetCallLimits(int totalMs, qint64 maxReply)
    {
        m_limits.totalMs = totalMs;
        m_limits.maxBody = maxReply;
    }
    // Whether the last call ended because the user cancelled it in the
    // progress window. A cancelled call says so in an info box and ends the
    // command (EAbort); nothing it would have replaced is touched.
    bool LastCallCancelled() const { return m_lastCancelled; }
    // Whether that cancel came after the request had gone out whole: the
    // service may have it, and the info box says so.
    bool LastCancelCameAfterSending() const { return m_lastCancelledAfterSending; }

    // ---- the request core and its wrappers ----------------------------------
    // Mode 0 fills keys (key names on entry) with their values; 1 the rows
    // with the array "info"; 2 both; 3 keys from the object "info" and the
    // rows from "auditinfo". See the class comment for the result.
    int PostRequest(const QString& url, const QStringList& names, const QStringList& values, int mode,
        QStringList& keys, TOVArr& rows);
    int PostGetValues(const QString& url, const QStringList& names, const QStringList& values, QStringList& keys);
    int PostGetInfoList(const QString& url, const QStringList& names, const QStringList& values, TOVArr& rows);
    int PostGetInfoAndAudit(
        const QString& url, const QStringList& names, const QStringList& values, QStringList& keys, TOVArr& rows);
    int GetValues(const QString& url, QStringList& keys);
    int GetInfoList(const QString& url, TOVArr& rows);

    // Ready "name=value" lines. 1 with the text of every object of "info" in
    // list, 0 with "msg" (or a fixed text for an unknown status) added, -1
    // for any HTTP status but 200. A failed connection raises EWebError.
    int PostGetInfoStrings(const QString& url, const QStringList& fields, QStringList& list);
    // As PostGetInfoStrings, but text receives "info" as JSON text (a string
    // as itself), or "msg"; nullopt fields send an empty body. Pass the
    // fields as std::optional: a plain QStringList picks the session's
    // overload below, which takes a path instead of a whole address.
    int PostGetInfoJson(const QString& url, const std::optional<QStringList>& fields, QString& text);
    // The session's request to a path below BaseURL; -1 when it cannot be made.
    int PostGetInfoJson(const QString& path, const QStringList& fields, QString& reply) override;

    // A multipart form to BaseURL + path: text parts first, then one part per
    // file. false without sending when a file is missing; false with msg the
    // service's message when its status is not "true" or the HTTP status is
    // not 200. A failed connection raises EWebError.
    bool PostMultipartFile(const QString& path, const QStringList& fieldNames, const QStringList& fieldValues,
        const QStringList& fileFields, const QStringList& files, QString& msg);
    // Sends the package of a period: a new period (isCreate), an approval or
    // a rejection (isPass false). The package file is deleted in every
    // outcome but one: a cancel after the package went out whole keeps it,
    // as the service may hold it. A failed connection ends the command
    // (EAbort).
    bool UploadAuditPackage(int userId, int tenderId, int phaseNo, const QString& fileName, const QString& md5JL,
        bool isCreate, QString& msg, bool isPass, const QString& memo);
    // Fetches url into fileName, trying twice. The body is written to a
    // private temporary folder and replaces fileName only when it came whole
    // (no network error, as long as announced) and, for an exchange or zip
    // file, opens as an archive; otherwise fileName stays as it was.
    bool DownloadFile(const QString& url, const QString& fileName);

    // Zips the existing files (by name) into the first file's folder as its
    // base name + ".up" with the comment "pfqfnb", then deletes the sources.
    // Returns the package's path.
    QString PackUploadFiles(const QStringList& files);
    // Whether the package unpacks into exactly count files (into a private
    // temporary folder that is removed again).
    bool UnpackDownload(const QString& packName, int count);

    bool TenderExists(int tenderId);
    int DeleteAttachment(int fileId);

    // The program folder + "Web/Users/" + UserID + "/", created when missing.
    QString GetUserFolder() const;

    // ---- texts -----------------------------------------------------------------
    static QString RandomString(int length);
    // The trimmed text with ( ) [ ] { } : " ' , ; as full-width characters.
    static QString EscapeText(const QString& text);
    static QString FormatNetworkError(const QString& text);
    static QString FormatWebError(const QString& text);
    // The form body: "name=value" lines joined by "&", each non-empty value
    // encoded byte by byte from its GBK form (blank "+", letters and digits
    // as they are, every other byte "%XX").
    static QByteArray EncodeForm(const QStringList& names, const QStringList& values);
    static QByteArray EncodeFormLines(const QStringList& lines);

private:
    // The service's reply to one call, read once for every request: whether
    // it came whole with HTTP 200, and its text when that is a JSON object.
    struct Reply {
        bool httpOk = false;
        int httpStatus = 0;
        std::optional<QString> json;
    };

    // One part of a multipart form: a text field, or a file when filePath is set.
    struct FormPart {
        QString name;
        QString value;
        QString filePath;
    };

    // The no-server message when no server is set; false then.
    bool warnUnlessServer() const;
    // Raise EAbort after the no-server message when no request may go out;
    // requireServer reads "Cloud.ini" again first.
    void requireServer();
    void requireHost(const QString& url) const;
    // The calls of the requests. A call that reaches no server fails the one
    // way the client fails, EWebError with the network message; the request
    // core and the package upload turn it into what their callers expect.
    Reply post(const QString& url, const QByteArray& body) const;
    Reply postMultipart(const QString& url, const QList<FormPart>& parts) const;
    Reply decode(const HttpOutcome& outcome) const;
    // Tells the user and ends the command (EAbort) when the user cancelled
    // the call.
    void endIfCancelled(const HttpOutcome& reply) const;
    // Status "true" gives true; else msg receives the reply's "msg" (the HTTP
    // status when it was not 200, a fixed text when the reply is no JSON
    // object).
    static bool statusIsTrue(const Reply& reply, QString& msg);
    // One attempt of DownloadFile into aside; true when it came whole.
    bool downloadAside(const QString& url, const QString& aside, bool mustBeArchive) const;

    int m_userId = 0;
    QString m_userName;
    QString m_server;
    QString m_baseUrl;
    QString m_passportUrl;
    QString m_loginCloudUrl;
    int m_timeoutMs = 60000;
    HttpLimits m_limits;
    mutable bool m_lastCancelled = false;
    mutable bool m_lastCancelledAfterSending = false;
};

// The program's client, made on first use.
TPHPWeb& PHPWeb();
// Frees the client (the program's end, and tests that change "Cloud.ini").
void FreePHPWeb();
