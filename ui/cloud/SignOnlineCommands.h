#pragma once

#include <QString>

class QWidget;
class TPHPWeb;
struct TTenderListRow;

// Whether the service has the signing (or the sketch) function switched on
// for its users; says why not in a warning when it is not.
bool OnlineSignSwitchedOn(TPHPWeb& web, bool sketches);

// The tender list's "生成在线签署" (sketches false) and "插入计量草图"
// (true) for a tender: the service asked whether the function is on, an
// approved period picked, the tender opened for its reports at that period
// and the signing window shown over the program's report templates.
// projectWebId is the cloud project the tender belongs to.
void RunOnlineSigning(const TTenderListRow& tender, int projectWebId, bool sketches, QWidget* owner);
