#pragma once

#include <QString>

// The values of one row of the tender list (ProjectsInfo) that exports,
// backups and openings read. A null column reads as empty text or 0.
struct TTenderListRow {
    int ID = -1;
    int ParentID = -1;
    QString Name;
    int Type = 0; // 0 a folder, 1 a tender
    QString FileName; // the tender file's name under "我的项目"
    QString BackupFolder;
    QString CreateDate;
    double DealTotalPrice = 0;
    double PhaseTotalPrice = 0;
    double EndDealTotalPrice = 0;
    double EndChangeTotalPrice = 0;
    double EndTotalPrice = 0;
    double PreTotalPrice = 0;
    double PhasePay = 0;
    double Deal_BGLTotalPrice = 0;
    int PhaseCount = 0;
    int AuditStatus = 0;
    int CommonDigit = 0;
    int DealPayDigit = 0;
    int WebID = 0;
    int WebOwnerID = 0;
    int WebAuthorID = 0;
};
