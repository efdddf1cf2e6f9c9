#pragma once

#include "printcom/PrintComTypes.h"

#include <QColor>
#include <QFont>
#include <QString>

// Templates name Windows faces (宋体, 黑体, 楷体, 仿宋). One table maps them to
// the CJK faces the program installs from Debian packages (Noto Serif and
// Sans CJK, AR PL UKai), so that a report looks the same on every machine
// and a PDF embeds them.

// The installed family for a template's face name; other names stay as they
// are.
QString ReportFontFamily(const QString& faceName);

// The font of a report font record at a pixel height: the mapped family
// first, then the name itself and a CJK sans face as fallbacks; bold above
// weight 599, italic, underline and strike-out above 0.
QFont ReportFont(const TFontRec& font, int pixelHeight);

// A template colour value (0x00BBGGRR); other values (system colours) are
// black.
QColor ReportColor(int value);
