#pragma once

#include <QString>
#include <memory>
#include <vector>

// One approver of a tender's online approval flow. Its list fills it from
// the web service's approver list; everyone else reads it.
class TChecker
{
public:
    int UserID() const { return m_userID; }
    const QString& Role() const { return m_role; }
    const QString& Opinion() const { return m_opinion; }
    const QString& Name() const { return m_name; }
    // Position in its list; -1 before it joins one.
    int Index() const { return m_index; }
    // Date and time of the approval, as the service wrote it.
    const QString& DateTime() const { return m_dateTime; }

    // Stores the opinion with every literal "\r\n" (backslash, r, backslash,
    // n; letter case ignored) replaced by "|".
    void SetOpinion(const QString& text);

private:
    friend class TCheckers;

    int m_userID = 0;
    QString m_role;
    QString m_opinion;
    QString m_name;
    int m_index = -1;
    QString m_dateTime;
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
