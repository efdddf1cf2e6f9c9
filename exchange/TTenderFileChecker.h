#pragma once

#include <QString>

// Proves that an exchange file can be read back: it unpacks, its Info.xml
// reads, and the tender file inside opens with the periods and audit status
// that Info.xml states (the last period holding as many audit rounds as
// AuditStatus says, unless replied or without periods).
class TTenderFileChecker
{
public:
    // True when the file passed. A file that does not unpack, or whose tender
    // does not open or disagrees, gives false; an Info.xml that cannot be
    // read raises EQmError. The unpacked copy is gone afterwards.
    bool Check(const QString& fileName);

    // The values of Info.xml once it was read.
    QString ProjectName;
    int PhaseCount = 0;
    int AuditStatus = 0;
};
