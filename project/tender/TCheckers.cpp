#include "project/tender/TCheckers.h"

#include "project/util/TextUtils.h"

void TChecker::SetOpinion(const QString& text)
{
    QString opinion = text;
    opinion.replace(QStringLiteral("\\r\\n"), QStringLiteral("|"), Qt::CaseInsensitive);
    Opinion = opinion;
}

int TCheckers::AddChecker(
    int userId, const QString& name, const QString& role, const QString& opinion, const QString& dateTime)
{
    auto checker = std::make_unique<TChecker>();
    checker->UserID = userId;
    checker->Name = name;
    checker->Role = role;
    checker->SetOpinion(UnescapeJsonText(opinion));
    checker->DateTime = dateTime;
    return Add(std::move(checker));
}

int TCheckers::Add(std::unique_ptr<TChecker> checker)
{
    checker->Index = int(m_checkers.size());
    m_checkers.push_back(std::move(checker));
    return m_checkers.back()->Index;
}

void TCheckers::Clear()
{
    m_current = nullptr;
    m_checkers.clear();
}

TChecker* TCheckers::FindByID(int userId) const
{
    for (const auto& checker : m_checkers)
        if (checker->UserID == userId)
            return checker.get();
    return nullptr;
}

TChecker* TCheckers::GetChecker(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_checkers[size_t(index)].get();
}
