#pragma once

// What the data side needs of the program's session with the web service.
// The web client implements it and the program context holds it; until one
// is installed nobody is signed in.
class IWebSession
{
public:
    virtual ~IWebSession() = default;
    // The signed-in user's ID; 0 when nobody is signed in.
    virtual int UserID() const = 0;
};

// The signed-in user of the running program's web session; 0 without a
// program context, a session or a signed-in user.
int CurrentWebUserID();
