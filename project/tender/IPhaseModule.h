#pragma once

#include <QString>

// A data module of one period database (the viewed stage's measurements, the
// payment items, the certificates), as the period object's sequences see it.
// The module knows its period and the connection it works on.
class IPhaseModule
{
public:
    virtual ~IPhaseModule() = default;
    // Loads the module's tables. A basic open (payment items and properties
    // only) leaves the other modules closed.
    virtual void openModule(bool basic) = 0;
    // Writes the module's changes into the period database's working copy;
    // a module that is not open has nothing to write. A basic save writes
    // the payment items only.
    virtual void saveModule(bool basic) = 0;
    // The viewed stage changed: a stage module saves what it shows and loads
    // the table of the new stage.
    virtual void stageChanged() { }
    // A new audit round was added and is viewed: the round's columns start
    // as copies of the round before.
    virtual void auditAdded() { }
    // A new, empty period takes over from the period before: plainCopy is a
    // plain copy of that period's database (also attached as "prevphase"
    // while this runs), previousAuditCount its audit rounds.
    virtual void initFromPreviousPhase(const QString& plainCopy, int previousAuditCount)
    {
        (void)plainCopy;
        (void)previousAuditCount;
    }
};
