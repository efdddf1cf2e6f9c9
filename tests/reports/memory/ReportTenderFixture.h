#pragma once

// A generated tender of 3 periods with 2 audit rounds each, opened as a user
// would, with a small branch of known bills, change orders, contract bills
// and stage rows planted under its first chapter:
//
//   9000 [9] 测试路段                       (a second-level work item)
//     9001 [9-1] K1+000～K2+500              DrawingCode D-9
//       9002 [9-1-2] 挖方  DrawingCode S-2, design quantities 12 / 5
//         9101 "901-1" 挖土方 m3 0.333   quantity 10
//         9102 "901-2" 回填   m3 2       quantity 5 (a contract bill 901-2)
//       9003 [9-1-10] 填方段
//         9103 "901-1" 挖土方 M3 0.333   quantity 20 (joins 9101)
//         9104 "901-1" 挖土方 m3 0.3331  quantity 1 (a group of its own)
//     9004 [9-2] 桥梁
//       9105 "902-1" 钢筋 t 5000        quantity 2
//
// Change orders BG-1 and BG-2 (BG-9 is measured but not in the table). In
// period 3 (the viewed one, at its last round Audit2): 9101 measured as
// quantity change 1 against BG-2 and 2 against BG-1, 9103 3 against "bg-1";
// 9104 measured in Audit2 only. Periods 1 and 2 gather a few of the bills.

#include "tests/support/DataSetCells.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/TenderGenerator.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class SqlDatabase;
class TProjectData;
class TndDataRecord;
class TndDataSet;

class ReportTender : public testing::Test
{
protected:
    ReportTender();
    ~ReportTender() override;

    // The generated tender (with the planted branch when periods > 0 or
    // planted is asked), opened in full.
    std::unique_ptr<TProjectData> openTender(int periods = 3, bool planted = true);
    ScriptedInteraction ui;
    QTemporaryDir scratch;
};
