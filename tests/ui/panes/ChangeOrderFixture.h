#pragma once

#include <QString>
#include <memory>

class TBGLData;
class TProjectData;

// The change orders of a pane test, written into an open tender:
//   ID 1 "BG-001" 路基加宽 (较大), its memos filled, with bills 1 "203-1-a"
//        (12.5 x 1200, 300 of it already drawn by the measurement) and 2
//        "204-1-b" (8.25 x 800);
//   ID 2 "BG-002" 涵洞接长 taken from the web service, with bill 3 "420-1";
//   ID 3 "BG-003" 边沟加深 without bills.
void AddChangeOrders(TBGLData& data);

// The tender's change orders.
TBGLData& ChangeOrdersOf(TProjectData& tender);

// A second generated tender (one period) opened beside the first, for
// copying between tenders.
std::unique_ptr<TProjectData> OpenOtherTender();
// Opens that tender's file again, as saved.
std::unique_ptr<TProjectData> ReopenOtherTender();
