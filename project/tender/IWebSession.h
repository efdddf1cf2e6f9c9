#pragma once

#include <QString>
#include <QStringList>

// What the data side needs of the program's session with the web service.
// The web client implements it and the program context holds it; until one
// is installed nobody is signed in and no request reaches the service.
class IWebSession
{
public:
    virtual ~IWebSession() = default;
    // The signed-in user's ID; 0 when nobody is signed in.
    virtual int UserID() const = 0;
    // Posts the "name=value" lines to a path of the service (such as
    // "change/delete", appended to its base address). 1 when the reply's
    // status is true, reply then holding its "info" (or "msg"); 0 when the
    // service refused, reply holding its message; -1 when the service could
    // not be reached.
    virtual int PostGetInfoJson(const QString& path, const QStringList& fields, QString& reply)
    {
        (void)path;
        (void)fields;
        reply.clear();
        return -1;
    }
};

// The signed-in user of the running program's web session; 0 without a
// program context, a session or a signed-in user.
int CurrentWebUserID();

// A request through the running program's web session; -1 without one.
int PostWebInfoJson(const QString& path, const QStringList& fields, QString& reply);
