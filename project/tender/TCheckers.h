#pragma once

#include <QString>
#include <memory>
#include <vector>

// One approver of a tender's online approval flow.
class TChecker
{
public:
    int UserID = 0;
    QString Role;
    QString Opinion;
    QString Name;
    int Index = -1; // position in its list
    QString DateTime; // date and time of the approval, as the service wrote it

    // Stores the opinion with every literal "\r\n" (backslash, r, backslash,
    // n; letter case ignored) replaced by "|".
    void SetOpinion(const QString& text);
};

// The approvers of a tender (owned) and the current one among them.
class TCheckers
{
public:
    TCheckers() = default;
    TCheckers(const TCheckers&) = delete;
    TCheckers& operator=(const TCheckers&) = delete;

    // Appends a new approver; the opinion is unescaped from the service's
    // text first. Returns its index.
    int AddChecker(
        int userId, const QString& name, const QString& role, const QString& opinion, const QString& dateTime);
    int Add(std::unique_ptr<TChecker> checker);
    // Frees every approver; there is no current one afterwards.
    void Clear();

    // The first approver with that user ID, or nullptr.
    TChecker* FindByID(int userId) const;
    int GetCount() const { return int(m_checkers.size()); }
    // nullptr outside 0 .. count - 1.
    TChecker* GetChecker(int index) const;

    TChecker* Current() const { return m_current; }
    // The approver must belong to this list (or be nullptr).
    void SetCurrent(TChecker* checker) { m_current = checker; }

private:
    std::vector<std::unique_ptr<TChecker>> m_checkers;
    TChecker* m_current = nullptr;
};
