#pragma once

#include <QString>

// The texts the program shows about itself: the title of the application and
// of the main window, the maker's lines of the status bar and the about box,
// and the help the help commands open.
namespace product
{

// "Qumetra 公路工程计量支付系统": the application title, the main window's
// caption and the about box's program name.
QString Title();
// The program's version, four dotted numbers.
QString Version();
// The maker's two lines of the status bar.
QString MakerLine();
QString SupportLine();
// The about box's contact lines.
QString Copyright();
QString ServiceCentre();
QString Telephone();
QString CompanyQQ();
// The program's help: "README.md", which the build ships beside the
// executable, in the program folder; empty when it is not there. The help
// centre and the about box's home-page line open it (the program has no web
// address of its own).
QString HelpFile();

} // namespace product
