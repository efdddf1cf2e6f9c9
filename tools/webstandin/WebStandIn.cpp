/*
 * Runs a small HTTP server on the loopback address that plays the web service for a client and
 * notes what it was sent. Bytes arriving on a socket collect in that socket's entry of
 * m_connections until head and body are complete; the request is then parsed, appended to
 * m_requests and answered. An answer is a reply queued for the path if there is one, otherwise
 * silence for the paths marked so, otherwise the built-in behaviour of the service and its report
 * catalogue. Replies can also be raw, slow, endless or missing, to show how a client copes. Queue
 * such a reply before its request arrives, or at the latest in onRequestRead.
 */
#include "tools/webstandin/WebStandIn.h"

#include "project/options/TIniFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace
{

// GB18030 extends GBK, so GBK text decodes through it and plain ASCII stays as it is.
QString fromGbk(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

QByteArray percentDecode(QByteArray bytes)
{
    // The plus signs must go first: "a+b%2Bc" has to become "a b+c", and decoding the percent
    // signs first would turn the encoded plus into a space too.
    bytes.replace('+', ' ');
    return QByteArray::fromPercentEncoding(bytes);
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The status is the text "true", not a JSON boolean. The message is pasted in unescaped, so it
// must hold no quotes, backslashes or line breaks.
QByteArray ok(const QByteArray& msg = {})
{
    return "{\"status\":\"true\",\"msg\":\"" + msg + "\"}";
}

// Used with HTTP status 200 as well: a request the service turns down is told apart by this body,
// not by the status line.
QByteArray refused(const QString& msg)
{
    return "{\"status\":\"false\",\"msg\":\"" + msg.toUtf8() + "\"}";
}

bool hasFilePart(const WebStandIn::Request& request, const QString& name)
{
    // A part counts as a file by its file name alone; its content may be empty, and a plain form
    // field of the same name does not count.
    for (const WebStandIn::Part& part : request.parts) {
        if (part.name == name && !part.fileName.isEmpty())
            return true;
    }
    return false;
}

// A header line's value ("Content-Length: 12" → "12"), case ignored.
QByteArray headerValue(const QByteArray& head, const QByteArray& name)
{
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    // An absent header and one without a value both give an empty result.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

QString WebStandIn::Request::field(const QString& name) const
{
    // Multipart fields come first, file parts being passed over. The form-encoded branch below
    // reads body, which handle() fills only while m_keepBodies is set.
    for (const Part& part : parts) {
        if (part.name == name && part.fileName.isEmpty())
            return fromGbk(part.data);
    }
    if (contentType.startsWith("application/x-www-form-urlencoded")) {
        for (const QByteArray& line : body.split('&')) {
            const qsizetype equals = line.indexOf('=');
            // Percent signs are decoded before the character set, because the escapes stand for
            // single GBK bytes: "%B1%ED" is two bytes but one character. The name is compared
            // without percent decoding.
            if (equals >= 0 && fromGbk(line.left(equals)) == name)
                return fromGbk(percentDecode(line.mid(equals + 1)));
        }
    }
    return {};
}

WebStandIn::WebStandIn(const QString& prefix, QObject* parent)
    : QObject(parent)
    , m_prefix(prefix)
{
    connect(&m_server, &QTcpServer::newConnection, this, &WebStandIn::onNewConnection);
}

WebStandIn::~WebStandIn()
{
    // Aborting the sockets here runs their disconnected handlers while m_connections still exists.
    stop();
}

bool WebStandIn::start(quint16 port)
{
    // Listening on the loopback address keeps the server out of reach of other machines. Port 0
    // lets the system pick a free port, which server() then reports.
    return m_server.listen(QHostAddress::LocalHost, port);
}

void WebStandIn::stop()
{
    m_server.close();
    // keys() gives a copy, which the loop needs: abort() emits disconnected at once, and that
    // handler removes the socket from m_connections.
    for (QTcpSocket* socket : m_connections.keys())
        socket->abort();
}

QString WebStandIn::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void WebStandIn::writeCloudIni(const QString& fileName) const
{
    // Only the two addresses change: the claim codes of section [Codes] and
    // whatever else the user keeps there stay as they are.
    TIniFile ini(fileName);
    ini.WriteString(QStringLiteral("URL"), QStringLiteral("Server"), server());
    // This is the same prefix pathOf() takes off incoming paths, so the client's addresses and the
    // paths compared here agree.
    ini.WriteString(QStringLiteral("URL"), QStringLiteral("MeasureURL"), m_prefix);
    ini.UpdateFile();
}

void WebStandIn::queueReply(const QString& path, int status, const QByteArray& body)
{
    // The path is written as pathOf() returns it, without prefix and query, such as "sign/list".
    // Replies for one path are used up in the order queued, one per request; after that the usual
    // answer returns.
    m_queued[path].push_back({ status, body });
}

void WebStandIn::queueRawReply(const QString& path, const QByteArray& raw, int trickleMs)
{
    Reply reply;
    // The raw bytes must be a whole response with its status line and headers, since send() adds
    // none to them.
    reply.raw = raw;
    reply.trickleMs = trickleMs;
    m_queued[path].push_back(reply);
}

void WebStandIn::queueRepeatingReply(const QString& path, const QByteArray& raw, const QByteArray& repeat)
{
    Reply reply;
    reply.raw = raw;
    reply.repeat = repeat;
    m_queued[path].push_back(reply);
}

void WebStandIn::queueSilence(const QString& path)
{
    Reply reply;
    // The request is still recorded, but no byte goes back and the connection stays open, so the
    // client has to give up by itself.
    reply.silent = true;
    m_queued[path].push_back(reply);
}

void WebStandIn::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained. Each socket
    // needs its entry before readyRead is connected, because onReadyRead() ignores sockets without
    // one.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            // The socket is itself emitting this signal, so it may only be deleted later, from the
            // event loop.
            socket->deleteLater();
        });
    }
}

void WebStandIn::onReadyRead(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection& connection = *it;
    connection.buffer += socket->readAll();
    // headerEnd stays negative until the blank line has arrived, so the head is examined once
    // however many pieces the request comes in.
    if (connection.headerEnd < 0) {
        connection.headerEnd = connection.buffer.indexOf("\r\n\r\n");
        // A short buffer without a blank line just waits for more. refuse() removes the entry
        // behind the reference connection, so nothing may touch it afterwards.
        if (connection.headerEnd < 0 || connection.headerEnd > kMaxHeader) {
            if (connection.buffer.size() > kMaxHeader)
                refuse(socket, 431);
            return;
        }
        const QByteArray head = connection.buffer.left(connection.headerEnd);
        // Removing the path makes the stall good for one request. It is decided on the head alone,
        // so a client with a large body is caught in the middle of sending, and the request is not
        // recorded.
        if (m_stalled.remove(pathOf(head)))
            return stall(socket);
        bool valid = true;
        const QByteArray length = headerValue(head, "Content-Length");
        // A missing length counts as 0, so a plain GET is complete at its blank line; an
        // unreadable, negative or too large one is refused before the body is collected.
        connection.contentLength = length.isEmpty() ? 0 : length.toLongLong(&valid);
        if (!valid || connection.contentLength < 0 || connection.contentLength > kMaxBody)
            return refuse(socket, 413);
    }
    // The 4 is the blank line's "\r\n\r\n": with the head ending at offset 100 and a length of 12,
    // the request is complete at 116 bytes.
    if (connection.buffer.size() < connection.headerEnd + 4 + connection.contentLength)
        return;
    const QByteArray head = connection.buffer.left(connection.headerEnd);
    const QByteArray body = connection.buffer.mid(connection.headerEnd + 4, connection.contentLength);
    // Reset before answering, since the answer may close the socket and drop this entry. Head and
    // body are copies by now; bytes beyond the body are discarded.
    connection = {};
    handle(socket, head, body);
}

void WebStandIn::handle(QTcpSocket* socket, const QByteArray& head, const QByteArray& body)
{
    Request request;
    request.method = head.left(head.indexOf(' '));
    request.path = pathOf(head);
    request.contentType = headerValue(head, "Content-Type");
    request.bodySize = body.size();
    if (request.contentType.startsWith("multipart/form-data"))
        parseMultipart(request, body);
    if (m_keepBodies)
        request.body = body;
    m_requests.append(request);
    // Called before the answer is chosen, so the callback can still queue a reply for this very
    // request.
    if (onRequestRead)
        onRequestRead(m_requests.last());
    send(socket, answer(m_requests.last()));
}

QString WebStandIn::pathOf(const QByteArray& head) const
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(requestLine.value(1)));
    path = path.left(path.indexOf(QLatin1Char('?')) < 0 ? path.size() : path.indexOf(QLatin1Char('?')));
    // With the prefix "/m/", "/m/sign/list?x=1" becomes "sign/list". The paths compared later have
    // no leading slash, so the prefix must end with one.
    return path.startsWith(m_prefix) ? path.mid(m_prefix.size()) : path;
}

void WebStandIn::stall(QTcpSocket* socket)
{
    // With nobody reading, the buffers fill up and the client's sending comes to a halt. The entry
    // in m_connections remains, so stop() still ends the connection.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // Neither Qt nor the system may take much more of the request.
    socket->setReadBufferSize(4096);
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
}

void WebStandIn::refuse(QTcpSocket* socket, int status)
{
    // Without its entry the connection takes in no more of the request, which is answered but not
    // added to m_requests.
    m_connections.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    send(socket, { status, refused(QStringLiteral("请求过大")) });
}

void WebStandIn::send(QTcpSocket* socket, const Reply& reply)
{
    if (reply.silent)
        return;
    if (!reply.repeat.isEmpty())
        return sendRepeating(socket, reply);
    if (reply.trickleMs > 0) {
        socket->write(reply.raw);
        // As a child of the socket, the timer ends with it. One space per interval keeps bytes
        // coming: an interval of 200 ms gives five a second, and the server does not close the
        // connection.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        timer->start(reply.trickleMs);
        return;
    }
    QByteArray out = reply.raw;
    if (out.isEmpty()) {
        out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        out += "Content-Type: application/json; charset=utf-8\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
    }
    socket->write(out);
    // Qt closes the connection only after the waiting bytes are written, so the reply is not cut
    // off.
    socket->disconnectFromHost();
}

void WebStandIn::sendRepeating(QTcpSocket* socket, const Reply& reply)
{
    m_repeatedBytes = 0;
    m_repeatingClosed = false;
    // Only a little is kept waiting in the socket: what goes out is what the
    // client's side took.
    const auto feed = [socket, chunk = reply.repeat] {
        // Fills up to two chunks: with chunks of 1000 bytes and nothing waiting, two are written.
        // The state check ends the loop once the client has gone.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * chunk.size())
            socket->write(chunk);
    };
    // Each report of written bytes triggers the next filling, which keeps the reply endless.
    // Connected before the first write, so the count includes the raw opening bytes.
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, feed](qint64 written) {
        m_repeatedBytes += written;
        feed();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this] { m_repeatingClosed = true; });
    socket->write(reply.raw);
    feed();
}

void WebStandIn::parseMultipart(Request& request, const QByteArray& body) const
{
    const qsizetype at = request.contentType.indexOf("boundary=");
    if (at < 0)
        return;
    // An unquoted boundary is taken to the end of the header, so it has to be the last parameter
    // there.
    QByteArray boundary = request.contentType.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        // The 2 skips the line break after the delimiter; in the closing delimiter two dashes
        // stand in that place and end the loop.
        const qsizetype headStart = from + delimiter.size() + 2;
        if (body.mid(from + delimiter.size(), 2) == "--")
            break;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the part's data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0)
            break;
        const QByteArray partHead = body.mid(headStart, headEnd - headStart);
        const QByteArray disposition = headerValue(partHead, "Content-Disposition");
        // The word boundary keeps this from matching the tail of "filename=".
        static const QRegularExpression nameRx(QStringLiteral("\\bname=\"([^\"]*)\""));
        static const QRegularExpression fileRx(QStringLiteral("filename=\"([^\"]*)\""));
        const QString dispositionText = QString::fromUtf8(disposition);
        Part part;
        part.name = nameRx.match(dispositionText).captured(1);
        part.fileName = fileRx.match(dispositionText).captured(1);
        part.contentType = headerValue(partHead, "Content-Type");
        part.size = next - (headEnd + 4);
        // Form fields are kept regardless, because field() reads them; of a file, only the size
        // remains when bodies are not kept.
        if (m_keepBodies || part.fileName.isEmpty())
            part.data = body.mid(headEnd + 4, part.size);
        request.parts.append(part);
        // Steps over the line break, so that from points at a delimiter again.
        from = next + 2;
    }
}

WebStandIn::Reply WebStandIn::answer(const Request& request)
{
    auto queued = m_queued.find(request.path);
    if (queued != m_queued.end() && !queued->empty()) {
        const Reply reply = queued->front();
        queued->pop_front();
        return reply;
    }
    // Unlike queueSilence(), this holds for each further request of the path, though queued
    // replies still go first.
    if (m_neverAnswered.contains(request.path)) {
        Reply silence;
        silence.silent = true;
        return silence;
    }
    return serviceAnswer(request);
}

WebStandIn::Reply WebStandIn::serviceAnswer(const Request& request)
{
    const QString& path = request.path;
    // Asked first, because its "files/report-" addresses would otherwise end in the GET branch
    // below, which looks only in m_files. That branch answers the remaining GETs, so what follows
    // serves other methods.
    if (auto reply = catalogueAnswer(request))
        return *reply;
    if (request.method == "GET") {
        const QString name = path.startsWith(QLatin1String("files/")) ? path.mid(6) : QString();
        if (m_files.contains(name))
            return { 200, m_files.value(name) };
        return { 404, refused(QStringLiteral("没有该文件")) };
    }
    if (path == QLatin1String("sign/list")) {
        const int phase = request.field(QStringLiteral("phaseno")).toInt();
        QList<QByteArray> objects;
        for (const Sign& sign : m_signs) {
            if (sign.phase == phase)
                objects << "{\"phaseno\":\"" + QByteArray::number(sign.phase) + "\",\"name\":\"" + sign.name.toUtf8()
                        + "\",\"ownuid\":\"" + QByteArray::number(sign.ownerUid) + "\"}";
        }
        return { 200, "{\"status\":\"true\",\"info\":[" + objects.join(',') + "]}" };
    }
    if (path == QLatin1String("sign/create")) {
        // Both files are required, and a refused request leaves m_signs unchanged.
        if (!hasFilePart(request, QStringLiteral("upfile")) || !hasFilePart(request, QStringLiteral("upspdf")))
            return { 200, refused(QStringLiteral("缺少报表文件")) };
        m_signs.append({ request.field(QStringLiteral("phaseno")).toInt(), request.field(QStringLiteral("name")),
            request.field(QStringLiteral("ownuid")).toInt() });
        return { 200, ok() };
    }
    if (path == QLatin1String("intermediate/create")) {
        // The list of "sign/list" holds the sketch records too.
        m_signs.append({ request.field(QStringLiteral("phaseno")).toInt(), request.field(QStringLiteral("name")),
            request.field(QStringLiteral("ownuid")).toInt() });
        const QByteArray id = QByteArray::number(m_nextSignId++);
        // Derived from the number alone, so it can be predicted: signature 7 gets the MD5 of
        // "sign7".
        const QByteArray md5 = QCryptographicHash::hash("sign" + id, QCryptographicHash::Md5).toHex();
        return { 200, "{\"status\":\"true\",\"info\":{\"signid\":\"" + id + "\",\"md5_sign\":\"" + md5 + "\"}}" };
    }
    if (path == QLatin1String("intermediate/upload")) {
        // The number only has to be present; it is not compared with those handed out.
        if (!hasFilePart(request, QStringLiteral("imediate")) || request.field(QStringLiteral("signid")).isEmpty())
            return { 200, refused(QStringLiteral("缺少草图页面")) };
        return { 200, ok() };
    }
    if (path == QLatin1String("sign/switch") || path == QLatin1String("intermediate/switch"))
        return { 200, "{\"status\":\"true\",\"info\":\"1\"}" };
    static const QRegularExpression attachment(QStringLiteral("^tender/attachment/(info/)?\\d+/(del|update|list)$"));
    if (attachment.match(path).hasMatch()) {
        if (path.endsWith(QLatin1String("/list")))
            return { 200, "{\"status\":\"true\",\"info\":[]}" };
        return { 200, ok() };
    }
    static const QRegularExpression exists(QStringLiteral("^tender/get/(\\d+)/exist$"));
    // Any number counts as an existing tender and is echoed back; a different outcome has to be
    // queued.
    if (const auto match = exists.match(path); match.hasMatch())
        return { 200, "{\"status\":\"true\",\"id\":\"" + match.captured(1).toUtf8() + "\",\"name\":\"tender\"}" };
    static const QRegularExpression upload(
        QStringLiteral("^(period/\\d+/\\d+/\\d+/creat|user/audit/measure|user/set/\\d+/\\d+/\\d+/checkno)$"));
    if (upload.match(path).hasMatch()) {
        if (!hasFilePart(request, QStringLiteral("upfile")))
            return { 200, refused(QStringLiteral("缺少上传文件")) };
        return { 200, ok() };
    }
    return { 404, refused(QStringLiteral("没有该接口")) };
}

namespace
{
// A catalogue reply: "info" holds one flat object per row, its members named
// by position (the client reads them by position).
QByteArray infoRows(const QList<QStringList>& rows)
{
    QList<QByteArray> objects;
    for (const QStringList& row : rows) {
        QList<QByteArray> members;
        // The row "7", "A" becomes {"f0":"7","f1":"A"}. Values go in unescaped, so line breaks
        // must be replaced beforehand, as escapedNotes() does.
        for (int i = 0; i < row.size(); ++i)
            members << "\"f" + QByteArray::number(i) + "\":\"" + row[i].toUtf8() + '"';
        objects << '{' + members.join(',') + '}';
    }
    return "{\"status\":\"true\",\"info\":[" + objects.join(',') + "]}";
}

QString escapedNotes(const QString& notes)
{
    QString text = notes;
    // The replacement is the four characters of the JSON escape, since a JSON string may not hold
    // a bare line break; a reader decodes them to a carriage return and line feed.
    return text.replace(QLatin1Char('\n'), QStringLiteral("\\r\\n"));
}
} // namespace

const WebStandIn::ReportTemplate* WebStandIn::findTemplate(int id) const
{
    // The result points into m_reportTemplates and holds only until that list changes; an unknown
    // number gives null.
    for (const ReportTemplate& entry : m_reportTemplates) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

std::optional<WebStandIn::Reply> WebStandIn::catalogueAnswer(const Request& request)
{
    const QString& path = request.path;
    if (request.method == "GET" && path.startsWith(QLatin1String("files/report-"))) {
        // The number ends at the first dash, so the version may contain dashes:
        // "report-12-1.0-b.xml" is version "1.0-b" of template 12.
        static const QRegularExpression fileRx(QStringLiteral("^files/report-(\\d+)-(.+)\\.xml$"));
        const auto match = fileRx.match(path);
        const ReportTemplate* entry = match.hasMatch() ? findTemplate(match.captured(1).toInt()) : nullptr;
        for (const TemplateVersion& version : entry ? entry->versions : QList<TemplateVersion>()) {
            if (version.version == match.captured(2))
                return Reply { 200, version.document };
        }
        return Reply { 404, refused(QStringLiteral("没有该文件")) };
    }
    if (path == QLatin1String("api/report/update/get")) {
        QList<QStringList> rows;
        for (const QString& id : request.field(QStringLiteral("idlist")).split(QLatin1Char(','))) {
            const ReportTemplate* entry = findTemplate(id.toInt());
            // Unknown numbers and templates without versions are left out, so there may be fewer
            // rows than numbers asked for. The first version in the list is the one reported as
            // current.
            if (entry && !entry->versions.isEmpty())
                rows << QStringList { QString::number(entry->id), entry->versions.first().version, entry->category,
                    escapedNotes(entry->versions.first().notes) };
        }
        return Reply { 200, infoRows(rows) };
    }
    if (path == QLatin1String("api/getreportmsg")) {
        const QString code = request.field(QStringLiteral("itemcode"));
        QList<QStringList> rows;
        for (const ReportTemplate& entry : m_reportTemplates) {
            if (entry.versions.isEmpty() || entry.claimCode.compare(code, Qt::CaseInsensitive) != 0)
                continue;
            rows << QStringList { QString::number(entry.id), entry.name, QStringLiteral("2"),
                entry.versions.first().version, QString(), entry.category, escapedNotes(entry.versions.first().notes),
                entry.project };
        }
        return Reply { 200, infoRows(rows) };
    }
    static const QRegularExpression versionsRx(QStringLiteral("^api/getversionmsg/(\\d+)$"));
    if (const auto match = versionsRx.match(path); match.hasMatch()) {
        QList<QStringList> rows;
        if (const ReportTemplate* entry = findTemplate(match.captured(1).toInt())) {
            for (const TemplateVersion& version : entry->versions)
                rows << QStringList { version.version, escapedNotes(version.notes) };
        }
        return Reply { 200, infoRows(rows) };
    }
    static const QRegularExpression downloadRx(QStringLiteral("^api/downloadurl/(\\d+)/(.+)$"));
    if (const auto match = downloadRx.match(path); match.hasMatch()) {
        // Only the template is checked here; an unknown version still gets an address, and
        // fetching that ends in the 404 above.
        if (!findTemplate(match.captured(1).toInt()))
            return Reply { 200, refused(QStringLiteral("没有该报表")) };
        // The version is percent-encoded to fit into an address, "2.0 b" as "2.0%20b", and
        // pathOf() decodes it when the download is requested.
        const QByteArray url = "http://" + server().toUtf8() + m_prefix.toUtf8() + "files/report-"
            + match.captured(1).toUtf8() + '-' + QUrl::toPercentEncoding(match.captured(2)) + ".xml";
        return Reply { 200, "{\"status\":\"true\",\"downloadurl\":\"" + url + "\"}" };
    }
    // No value means the path is not of the catalogue, and serviceAnswer() goes on; a catalogue
    // query without matches has already returned an empty list.
    return std::nullopt;
}
