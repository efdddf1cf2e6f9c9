#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

// A small stand-in of the cloud approval's web service on 127.0.0.1 for
// trying the online commands without the real service: it records every
// request it is sent and answers the endpoints of online signing, sketches
// and attachments the way the service does. It runs in the thread that
// made it, so a client blocking on an event loop in the same thread is
// served. It also answers the report template catalogue's endpoints below
// "api/". Only the loopback address is ever listened on.
class WebStandIn : public QObject
{
public:
    struct Part {
        QString name;
        QString fileName; // empty for a text field
        QByteArray contentType;
        QByteArray data; // empty when bodies are not kept
        qint64 size = 0;
    };
    struct Request {
        QByteArray method;
        QString path; // below the service prefix, without the query
        QByteArray contentType;
        QByteArray body; // empty when bodies are not kept
        qint64 bodySize = 0;
        QList<Part> parts; // of a multipart form
        // The text of a form field (multipart or url-encoded, decoded).
        QString field(const QString& name) const;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        // When set, sent as it stands in place of a reply made from status
        // and body, then the connection closes: for replies a well-behaved
        // server would never send.
        QByteArray raw;
        // With raw: after it, one more byte of filler every this many
        // milliseconds, without end (a server that is never done).
        int trickleMs = 0;
        // With raw: after it, these bytes again and again, as fast as the
        // client takes them, until it closes (a reply that never stops
        // growing).
        QByteArray repeat;
        // No answer at all: the connection stays open and silent.
        bool silent = false;
    };
    struct Sign {
        int phase = 0;
        QString name;
        int ownerUid = 0;
    };
    // A version of a report template the template catalogue offers.
    struct TemplateVersion {
        QString version;
        QString notes; // line breaks are sent as the four characters \r\n
        QByteArray document; // the XML served by the download address
    };
    // A report template of the catalogue: the library's when claimCode is
    // empty, else a custom one given out for that code to project.
    struct ReportTemplate {
        int id = 0;
        QString name;
        QString category;
        QList<TemplateVersion> versions; // newest first
        QString claimCode;
        QString project;
    };

    // A request's head may be no longer than this, its body no larger;
    // beyond either the request is refused (431 or 413) and the connection
    // closed, so a hostile client cannot make the stand-in hoard memory.
    static constexpr qint64 kMaxHeader = 64 * 1024;
    static constexpr qint64 kMaxBody = 512LL * 1024 * 1024;

    // prefix is the path every endpoint hangs below ("/measure/").
    explicit WebStandIn(const QString& prefix = QStringLiteral("/measure/"), QObject* parent = nullptr);
    // Closes the connections still open (a request never answered) while
    // the list that tracks them still exists.
    ~WebStandIn() override;

    // Listens on 127.0.0.1 (port 0: any free one); false when it cannot.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:<port>", the Server of "Cloud.ini".
    QString server() const;
    const QString& prefix() const { return m_prefix; }
    // Points section [URL] of a "Cloud.ini" at this stand-in, keeping the
    // rest of the file. Raises EQmError when the file cannot be written.
    void writeCloudIni(const QString& fileName) const;

    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Large uploads (benchmarks) need not be kept in memory twice.
    void setKeepBodies(bool keep) { m_keepBodies = keep; }

    // The next request to path gets this reply instead of the service's
    // (queued, one each); path is below the prefix.
    void queueReply(const QString& path, int status, const QByteArray& body);
    // The next request to path gets these bytes as they stand (see Reply::raw).
    void queueRawReply(const QString& path, const QByteArray& raw, int trickleMs = 0);
    // The next request to path gets raw, then repeat without end (see Reply).
    void queueRepeatingReply(const QString& path, const QByteArray& raw, const QByteArray& repeat);
    // The next request to path is read whole and never answered.
    void queueSilence(const QString& path);
    // Every request to path from now on (after the queued replies) is read
    // whole and never answered.
    void neverAnswer(const QString& path) { m_neverAnswered.insert(path); }
    // The next request to path is read no further than its head: the
    // stand-in stops reading that connection, so its sender stalls once the
    // line is full, and the request is never recorded nor answered.
    void stallAfterHead(const QString& path) { m_stalled.insert(path); }
    // What the last repeating reply handed to the line (bytes), and whether
    // its client has closed the connection.
    qint64 repeatedBytes() const { return m_repeatedBytes; }
    bool repeatingClosed() const { return m_repeatingClosed; }
    // Called with each request once it was read whole, before the answer.
    std::function<void(const Request&)> onRequestRead;
    // A file served by GET at prefix + "files/" + name.
    void addFile(const QString& name, const QByteArray& content) { m_files.insert(name, content); }
    // What "sign/list" lists.
    QList<Sign>& signs() { return m_signs; }
    // What the report template catalogue offers.
    QList<ReportTemplate>& reportTemplates() { return m_reportTemplates; }

private:
    struct Connection {
        QByteArray buffer;
        qint64 headerEnd = -1;
        qint64 contentLength = 0;
    };

    void onNewConnection();
    void refuse(QTcpSocket* socket, int status);
    void send(QTcpSocket* socket, const Reply& reply);
    void sendRepeating(QTcpSocket* socket, const Reply& reply);
    QString pathOf(const QByteArray& head) const;
    void stall(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const QByteArray& head, const QByteArray& body);
    Reply answer(const Request& request);
    Reply serviceAnswer(const Request& request);
    void parseMultipart(Request& request, const QByteArray& body) const;
    // The endpoints of the report template catalogue; nullopt for another path.
    std::optional<Reply> catalogueAnswer(const Request& request);
    const ReportTemplate* findTemplate(int id) const;

    QTcpServer m_server;
    QString m_prefix;
    bool m_keepBodies = true;
    QList<Request> m_requests;
    QHash<QString, std::deque<Reply>> m_queued;
    QHash<QString, QByteArray> m_files;
    QSet<QString> m_stalled;
    QSet<QString> m_neverAnswered;
    qint64 m_repeatedBytes = 0;
    bool m_repeatingClosed = false;
    QHash<QTcpSocket*, Connection> m_connections;
    QList<Sign> m_signs;
    QList<ReportTemplate> m_reportTemplates;
    int m_nextSignId = 1;
};
