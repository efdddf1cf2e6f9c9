/*
 * Owns the open tenders in the order they were opened and tracks the active one by position.
 * OpenProject appends and activates, CloseProject removes without saving, and the save methods
 * collect the tenders that failed so that closing the program can ask about them.
 */
#include "project/tender/TOpenProjectManager.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/tender/TProjectData.h"

TOpenProjectManager::TOpenProjectManager() = default;

TOpenProjectManager::~TOpenProjectManager() = default;

TProjectData& TOpenProjectManager::OpenProject(const TTenderListRecord& record)
{
    // The tender stays local until Open returns; if it throws, the tender is freed and neither
    // list nor active index has changed.
    auto tender = std::make_unique<TProjectData>();
    tender->SetTenderList(m_tenderList);
    tender->Open(record);
    m_projects.push_back(std::move(tender));
    m_activeIndex = GetCount() - 1;
    return *m_projects.back();
}

TProjectData* TOpenProjectManager::GetProject(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_projects[size_t(index)].get();
}

bool TOpenProjectManager::SetActiveIndex(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_activeIndex = index;
    return true;
}

int TOpenProjectManager::IndexOfProject(int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_projects[size_t(i)]->ID() == id)
            return i;
    return -1;
}

TProjectData* TOpenProjectManager::FindProject(int id) const
{
    // Searches from the end, unlike IndexOfProject: with IDs 7, 9, 7 this finds position 2 for 7,
    // the other 0.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_projects[size_t(i)]->ID() == id)
            return m_projects[size_t(i)].get();
    return nullptr;
}

void TOpenProjectManager::CloseProject(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // Later tenders move down one place, so indexes held by callers shift, and the active index
    // may now mean another tender or none.
    m_projects.erase(m_projects.begin() + index);
}

QList<TProjectData*> TOpenProjectManager::SaveAllProjects()
{
    QList<TProjectData*> failed;
    for (const auto& tender : m_projects) {
        // EAbort counts as a failure without a message here, while EQmError shows its own.
        // Exceptions of unrelated types end the loop and reach the caller.
        try {
            tender->SaveProject();
        } catch (const EAbort&) {
            failed.append(tender.get());
        } catch (const EQmError& error) {
            ShowError(error.userMessage());
            failed.append(tender.get());
        }
    }
    return failed;
}

bool TOpenProjectManager::SaveAllBeforeClose()
{
    const QList<TProjectData*> failed = SaveAllProjects();
    if (failed.isEmpty())
        return true;
    QStringList names;
    for (const TProjectData* tender : failed)
        names.append(QStringLiteral("“%1”").arg(tender->Name()));
    return ShowConfirm(QStringLiteral("标段%1未能保存，关闭程序将丢失其未保存的修改。\n是否仍然关闭？")
                           .arg(names.join(QStringLiteral("、"))));
}
