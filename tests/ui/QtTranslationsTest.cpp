// Qt's stock dialogs and buttons speak Chinese, as the program's own windows do.
#include "ui/common/QtTranslations.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// The translations for one test; later tests see Qt as it was.
class ChineseQt : public testing::Test
{
protected:
    // InstallQtChineseTranslations gets the running application by reference, so one must exist
    // before the fixture is built. The pointer it returns may be null, which both tests check
    // before anything else.
    ChineseQt()
        : translator(InstallQtChineseTranslations(*QCoreApplication::instance()))
    {
    }
    ~ChineseQt() override
    {
        // The fixture owns the translator. Taking it off the application before deleting it gives
        // the next test Qt's own words again; a null one needs neither step.
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    QTranslator* translator;
};

} // namespace

TEST_F(ChineseQt, StockButtonsSayTheirChineseWords)
{
    ASSERT_NE(translator, nullptr) << "Qt's translations (qt6-translations-l10n) are not installed";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
}

TEST_F(ChineseQt, TheFileDialogSpeaksChinese)
{
    ASSERT_NE(translator, nullptr);
    QTemporaryDir folder;
    // Two empty files whose names match the *.pdf filter, so the folder is not bare when the shot
    // is taken.
    for (const QString& name : { QStringLiteral("中期支付证书.pdf"), QStringLiteral("清单支付报表.pdf") }) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog(nullptr, QStringLiteral("导出PDF"), folder.path(), QStringLiteral("PDF 文件 (*.pdf)"));
    // The test looks inside the dialog for its label and button box, which a native dialog would
    // not have as child widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.resize(640, 420);
    dialog.show();
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    // Ruling out just the English original leaves the wording of the translation free to change.
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QStringList captions;
    // The captions are collected first so that a failed check can print them all.
    for (const QAbstractButton* button : buttons->buttons())
        captions << button->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("取消"))) << qPrintable(captions.join(u','));
    EXPECT_FALSE(captions.contains(QStringLiteral("Save"))) << qPrintable(captions.join(u','));
    saveShot(dialog, QStringLiteral("file-dialog-in-chinese"));
}
