#pragma once

#include <QString>

// Proves that a packed tender file is complete: it unpacks, holds its main
// database "Main.dat" (exactly that name), opens as a tender's, and holds its
// period files.
class TTenderZipCompleteChecker
{
public:
    // 0: every period file Phase1.dat .. Phase<PhaseCount>.dat must be there;
    // 1: the last one (a freshly saved tender file).
    int Mode = 0;
    // Also open every period file there is as a tender's period database:
    // for files from outside (imports, receipts), which are let in only whole.
    bool CheckEveryDatabase = false;

    // Unpacks the file into a fresh temporary folder, opens it with a
    // temporary tender and checks the period files; the folder and the
    // temporary tender are gone afterwards. Any failure gives false, except
    // a lack of disk space or permission for the check itself, which raises
    // EFileAccessError: it says nothing about the file.
    bool Check(const QString& fileName) const;
};
