#pragma once

#include <QList>
#include <memory>
#include <vector>

class ITenderList;
class TProjectData;
struct TTenderListRecord;

// The tenders the user has open (owned) and the active one among them.
class TOpenProjectManager
{
public:
    TOpenProjectManager();
    // Frees every open tender; nothing is saved.
    ~TOpenProjectManager();
    TOpenProjectManager(const TOpenProjectManager&) = delete;
    TOpenProjectManager& operator=(const TOpenProjectManager&) = delete;

    // Opens the tender of the record, appends it and makes it active. When the
    // open fails the error reaches the caller and the list is unchanged.
    TProjectData& OpenProject(const TTenderListRecord& record);

    int GetCount() const { return int(m_projects.size()); }
    // nullptr outside 0 .. count - 1.
    TProjectData* GetProject(int index) const;
    int ActiveIndex() const { return m_activeIndex; }
    // The tender at the active index; nullptr when it is no valid position.
    TProjectData* GetActiveProject() const { return GetProject(m_activeIndex); }
    // Makes a valid index active; false (and no change) otherwise.
    bool SetActiveIndex(int index);
    // The first position of the tender with that tender-list ID; -1 when none.
    int IndexOfProject(int id) const;
    // The open tender with that tender-list ID (the last one when several
    // match); nullptr when none.
    TProjectData* FindProject(int id) const;
    // Frees the tender at a valid index and removes it; the active index stays
    // as it is (the caller makes another tender active).
    void CloseProject(int index);

    // Saves every open tender in list order, going on after a failure. Each
    // failure has told the user; the tenders that failed come back.
    QList<TProjectData*> SaveAllProjects();
    // Saves every open tender before the program closes. True when all were
    // saved, or when the user agrees to close although some were not.
    bool SaveAllBeforeClose();

    // The tender list that receives each opened tender's summaries.
    void SetTenderList(ITenderList* list) { m_tenderList = list; }

private:
    std::vector<std::unique_ptr<TProjectData>> m_projects;
    int m_activeIndex = 0;
    ITenderList* m_tenderList = nullptr;
};
