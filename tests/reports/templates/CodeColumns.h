#pragma once
// The code columns of a laid-out form: the columns under a head that names a
// code a user typed (项目节编号, 子目号, 清单编号, 编号 …), for the tests that
// hold every shipped form to printing the codes the program's own pages show.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class TPrintCom;

// The codes the program's pages show for a fixture: of the ledger's work
// items and bills, of change orders, certificates and materials; and, by
// bill code, the codes of the work items the bill's leaves stand under.
struct ShownCodes {
    QSet<QString> Codes;
    QHash<QString, QSet<QString>> WorkItemsOfBill;
};

// Every text a code column of the laid-out report prints in any row that is
// neither blank nor a code the pages show, as "head: text"; and, under
// 项目节编号, a work item's code on the row of a bill that does not stand
// under it. A chapter gather heads each chapter with its caption under 子目号
// ("第200章", "200章"); such captions count as codes.
QStringList ForeignCodes(const TPrintCom& report, const ShownCodes& shown);

// The texts the laid-out report prints under 项目节编号 on the rows of a bill.
QStringList WorkItemCodesOfBill(const TPrintCom& report, const QString& bCode);

// Whether a template document has a column under a code head; a form
// without one need not be laid out to be held to its codes.
bool HasCodeHead(const QString& document);

// Whether the laid-out report has a code column at all.
bool HasCodeColumn(const TPrintCom& report);
