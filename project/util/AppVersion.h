#pragma once

#include <QString>

// The program's version with 1 to 4 numbers ("1", "1.0", "1.0.1", "1.0.1.23");
// empty for any other count.
QString GetAppVersion(int parts = 4);
// Compares two versions of four dotted numbers over their first count
// numbers: +i or -i for the first differing number i, 0 when equal. A text
// that is not four numbers shows "无法比较文件版本！" and gives -10.
int CompareVersion(const QString& a, const QString& b, int count = 4);
