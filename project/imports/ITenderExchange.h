#pragma once

#include <QString>

// The submission and reply files the open tender writes of its tender file,
// as the exchange layer makes them. The exchange layer installs itself; the
// tender reaches it through here so that it need not know that layer.
class ITenderExchange
{
public:
    virtual ~ITenderExchange() = default;
    // A submission (".rmf") or reply (".arf") file of the saved tender file
    // of the tender named, with its tender-list ID: written to target, or,
    // with an empty target, to a file the user picks. True when the file was
    // written and proved (also when the user cancelled the picker).
    virtual bool SubmitProject(const QString& name, int id, const QString& tenderFile, const QString& target) = 0;
    virtual bool ReplyProject(const QString& name, int id, const QString& tenderFile, const QString& target) = 0;
};

// The installed exchange (not owned); nullptr when none.
ITenderExchange* tenderExchange();
// Installs one and returns the one installed before.
ITenderExchange* installTenderExchange(ITenderExchange* exchange);
