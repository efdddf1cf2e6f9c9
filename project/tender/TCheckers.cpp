/*
 * Keeps a tender's approvers in the order they were added and hands out plain pointers to them.
 * The list owns the approvers, so those pointers, the current one included, hold only until Clear.
 */
#include "project/tender/TCheckers.h"

#include "project/util/TextUtils.h"

void TChecker::SetOpinion(const QString& text)
{
    QString opinion = text;
    // The search is for the four typed characters, not for a real line break: a\R\Nb becomes a|b.
    opinion.replace(QStringLiteral("\\r\\n"), QStringLiteral("|"), Qt::CaseInsensitive);
    m_opinion = opinion;
}

int TCheckers::AddChecker(
    int userId, const QString& name, const QString& role, const QString& opinion, const QString& dateTime)
{
    auto checker = std::make_unique<TChecker>();
    checker->m_userID = userId;
    checker->m_name = name;
    checker->m_role = role;
    checker->SetOpinion(UnescapeJsonText(opinion));
    checker->m_dateTime = dateTime;
    return Add(std::move(checker));
}

int TCheckers::Add(std::unique_ptr<TChecker> checker)
{
    // The size before the append is the new position, so the third approver gets 2. Indexes stay
    // right because approvers are never removed singly.
    checker->m_index = int(m_checkers.size());
    m_checkers.push_back(std::move(checker));
    return m_checkers.back()->m_index;
}

void TCheckers::Clear()
{
    // The current approver is a pointer into the list and would dangle once the list is emptied.
    m_current = nullptr;
    m_checkers.clear();
}

TChecker* TCheckers::FindByID(int userId) const
{
    for (const auto& checker : m_checkers)
        if (checker->m_userID == userId)
            return checker.get();
    return nullptr;
}

TChecker* TCheckers::GetChecker(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_checkers[size_t(index)].get();
}
