#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TReports;

// One template of the catalogue, local, online or both; owned by TReports.
class TReport
{
public:
    TReport(TReports& owner, int id)
        : m_owner(owner)
        , ID(id)
    {
    }

    // Downloads a version of the template from the report service and packs
    // it into the templates folder under Name. The document lands in a
    // private temporary folder that is removed in every outcome; the
    // template file is replaced only by a complete one. False (after telling
    // the user) when the download or the packing fails; LocalVer and the
    // lists then stay as they were.
    bool Download(const QString& version);
    // Asks the service for the last three versions: (version, notes) pairs,
    // the first also becoming NewestVer and UpdateNotes.
    void LoadHistory();

    TReports& m_owner;
    int ID = 0;
    QString LocalVer; // empty when the template is not in the folder
    QString Name; // the file name with ".srt"
    QString Category;
    QString NewestVer;
    QString UpdateNotes;
    QList<QPair<QString, QString>> HistoryVersions; // at most three

private:
    bool downloadInto(const QString& folder, const QString& version);
};
