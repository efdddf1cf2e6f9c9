#pragma once

class TProjectData;

// Whether "新增一期计量" may start a period: none was started yet or the last
// one was replied (the tender's AuditStatus is -1). The main window's tool
// bar command, the measurement frame's pop-up and the work area all ask this
// one rule, so a second period never begins over one still under way.
bool CanAddPhase(TProjectData& tender);
