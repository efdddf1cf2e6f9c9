#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SqlDatabase;
class TCheckers;

// The approvers chosen for the audit positions of a template, kept in
// "P_ReportData" of the main database and "ReportData" of the period
// database (Flag and SubFlag the template's interaction type and sub-type,
// SerialNo the position from 1, Select1 the approver's index or "-1",
// Result1 the opinion, Result2 the name), which the template's queries read.

// The combo items of the approvers, in list order: "%-10s[%s]" of the name
// and the role when there is a role, else the name.
QStringList ApproverItems(const TCheckers& checkers);

// The stored index of each of count positions; -1 where no row is stored or
// Select1 is not a number.
QList<int> LoadAuditSelections(SqlDatabase& mainDb, int flag, int subFlag, int count);

// Replaces the rows of the template in the table: one row per position with
// the chosen approver's index, opinion and name, or "-1" and two empty texts
// when none is chosen or the index is no longer in the approver list. Values
// are bound, so opinions keep their quotes; the rows of one table are
// written in one transaction.
void SaveAuditSelections(
    SqlDatabase& db, const QString& table, int flag, int subFlag, const QList<int>& choices, const TCheckers& checkers);
