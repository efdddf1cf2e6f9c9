#pragma once

#include "exchange/InfoXml.h"

#include <QString>

class TndIDTreeNode;

// What a receipt came to; the tender list shows ReceiveResultMessage of it.
enum class TReceiveResult {
    Received = 0,
    TenderOpen = 1, // a tender of that name is open in the program
    StatusMismatch = 2, // the audit-status sequence check failed
    TakeOverFailed = 3, // taking over the received tender failed
};

// Receives a submission (".rmf") or a reply (".arf") into the tender list:
// the tender of the same name beside the selected tender (or under the
// selected folder) is replaced after a backup, or a new one is added; a
// submission's tender gets its next audit round first. A receipt that does
// not come to Received, or raises, leaves the tender list and every tender
// file as they were.
class TReceiveProject
{
public:
    // selected: the tender list's selected node (a folder or a tender), or
    // nullptr for the top level.
    explicit TReceiveProject(TndIDTreeNode* selected);
    // Deletes the temporary folder.
    ~TReceiveProject();
    TReceiveProject(const TReceiveProject&) = delete;
    TReceiveProject& operator=(const TReceiveProject&) = delete;

    // The tender's node, or nullptr with Result() telling why. A file that
    // is no exchange file, names no plain tender file, lacks a number or
    // NeedUpdate in its Info.xml, or holds a reply whose tender does not
    // open, or carries another tender (another ledger) than the listed one
    // of its name, or an empty ledger in place of a listed one that has
    // bills, raises EQmError before anything is written. A received ledger
    // that lacks bills of the listed one is taken only when the user
    // confirms the question saying how many would go; a "no" ends with
    // EAbort and nothing written.
    TndIDTreeNode* Execute(const QString& fileName);
    TReceiveResult Result() const { return m_result; }

    // Options the tender list leaves as they are: an expected next status and
    // the status reached (0 = no expectation), the list written without the
    // tender being touched, the tender locked as replied, one round fewer.
    int ExpectedNextStatus = 0;
    int ReachedStatus = 0;
    bool ListOnly = false;
    bool MarkReplied = false;
    bool OneRoundFewer = false;

private:
    bool checkSequence();
    bool takeOver(const QString& tenderFile);
    TndIDTreeNode* findTarget() const;
    TndIDTreeNode* place(const QString& tenderFile, const QString& shown);
    // Refuses (EQmError naming both) a received tender whose ledger shows it
    // is another tender than the listed one of the same name: a bill of both
    // with other codes, no listed bill in it, or no bill at all. Asks before
    // a ledger that lacks listed bills is taken (EAbort on "no").
    void checkSameTender(
        const TndIDTreeNode* target, const QString& listedFile, const QString& tenderFile, const QString& shown) const;
    void writeRecord(TndIDTreeNode* node) const;

    TndIDTreeNode* m_selected;
    QString m_tempFolder;
    TInfoXmlValues m_info;
    int m_auditsToAdd = 0;
    int m_newStatus = 0;
    TReceiveResult m_result = TReceiveResult::Received;
};

// The message the tender list shows for a result; empty for Received.
QString ReceiveResultMessage(TReceiveResult result);
