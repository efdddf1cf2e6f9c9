#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QColor>
#include <QFont>
#include <QString>

// Templates name Windows faces (宋体, 黑体, 楷体, 仿宋). One table maps them to
// the TrueType CJK faces the program installs from Debian packages (AR PL
// UMing, WenQuanYi Zen Hei, AR PL UKai), so that a report looks the same on
// every machine and a PDF embeds them. TrueType faces matter here: a PDF
// drawn with the OpenType (CFF) CJK faces gives back broken text to search
// and copy (digits lost, characters read as Kangxi radicals).

// The installed family for a template's face name; other names stay as they
// are.
QString ReportFontFamily(const QString& faceName);

// The font of a report font record at a pixel height: the mapped family
// first, then the name itself and the 宋体 face as fallbacks; bold above
// weight 599, italic, underline and strike-out above 0.
QFont ReportFont(const TFontRec& font, int pixelHeight);

// A template colour value (0x00BBGGRR); other values (system colours) are
// black.
QColor ReportColor(int value);
