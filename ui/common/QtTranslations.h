#pragma once

class QCoreApplication;
class QTranslator;

// Loads Qt's own Chinese translations (Debian's qt6-translations-l10n), so
// that the stock dialogs and buttons (file pickers, "取消", "确定") speak
// Chinese as the program's own windows do. The translator is a child of the
// application. Returns it; nullptr when the translations are not installed
// (the dialogs then stay in English and nothing else changes).
QTranslator* InstallQtChineseTranslations(QCoreApplication& app);
