#pragma once

#include "reports/catalogue/TCatalogueList.h"
#include "reports/catalogue/TReport.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TPHPWeb;

// The catalogue of the report template service: the templates of the
// program's "ReportTemplates" folder against the service's newest versions,
// the service's online library and the custom templates of a claim code.
// It lives while the catalogue window is open; building it scans the folder
// and asks the service again.
class TReports
{
public:
    // Builds the catalogue (LoadCatalogue) with the given client, the
    // program's when none is given.
    explicit TReports(TPHPWeb* web = nullptr);
    ~TReports();

    // Scans the folder, checks the local templates for updates, asks for the
    // library and loads the stored claim codes. Without a server in
    // "Cloud.ini" it says so and sends nothing.
    void LoadCatalogue();

    TCatalogueList& Local() { return m_local; }
    TCatalogueList& Online() { return m_online; }
    TCatalogueList& Custom() { return m_custom; }
    // The stored claim codes: (project, code), the last key of [Codes] first.
    const QList<QPair<QString, QString>>& Codes() const { return m_codes; }

    // "按类别筛选", then the sorted distinct categories of the library.
    QStringList GetCategories() const;
    void FilterCategory(const QString& category);
    void ClearCategoryFilter();
    void ShowUpdatesOnly(bool on);
    bool HasUpdates() const;
    bool HasLocal() const;
    TReport* FindReport(int id) const;
    // Lists the custom templates of code and stores the code in [Codes];
    // false after a message when the service knows no template of it.
    bool ClaimCustom(const QString& code);

    // Rewrites the entry's rows after a download; hadLocal tells whether it
    // was in the folder before.
    void RefreshRows(const TReport& entry, bool hadLocal);

    const QString& TemplatesFolder() const { return m_folder; }
    TPHPWeb& Web() { return m_web; }
    // The service's address of an endpoint path.
    QString ServiceUrl(const QString& path) const;

private:
    void scanFolder();
    bool checkUpdates();
    void loadLibrary();
    void LoadCodes();
    void SaveCode(const QString& project, const QString& code);
    // The library's and the claim's rows as entries; a row without a whole
    // number ID (a refused reply carries only the service's message) is
    // left out.
    QList<TReport*> entriesOfRows(const QList<QStringList>& rows);
    TReport& addEntry(int id);
    static TCatalogueRow rowOf(const TReport& entry);
    void PostRow(TCatalogueList& list, const TReport& entry, bool append);

    TPHPWeb& m_web;
    QString m_folder;
    std::vector<std::unique_ptr<TReport>> m_entries;
    QStringList m_categories;
    TCatalogueList m_local;
    TCatalogueList m_online;
    TCatalogueList m_custom;
    QList<QPair<QString, QString>> m_codes;
};
