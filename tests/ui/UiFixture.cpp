/*
 * Sets up and takes down the surroundings of a UI test, and offers helpers that act on widgets as
 * a user would or look up rows in a tree. The constructor redirects the home folder, copies the
 * shipped files, installs the program's hooks and only then creates the context; the destructor
 * starts with the context and ends with the environment. Environment variables and hooks belong to
 * the whole process, so only one fixture may be alive at a time.
 */
#include "tests/ui/UiFixture.h"

#include "controls/grid/TKXGrid.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "exchange/TReportBase.h"
#include "exchange/TTenderExport.h"
#include "measure/TenderModules.h"
#include "project/imports/ITenderExchange.h"
#include "project/manager/TProjectManagerData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

void installShippedFiles()
{
    QDir().mkpath(GetDataPath());
    QDir().mkpath(GetProjectsPath());
    const std::pair<QString, QString> files[] = {
        { QStringLiteral(QM_BASE_DAT), GetBaseDatPath() },
        { QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath() },
        { QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath() },
    };
    // A file already in place is kept, so later fixtures in the same folder copy nothing, and a
    // changed source does not replace an older copy. A failed copy is reported but does not stop
    // the remaining ones.
    for (const auto& [from, to] : files) {
        if (!QFileInfo::exists(to)) {
            EXPECT_TRUE(QFile::copy(from, to)) << qPrintable(to);
        }
    }
}

// The old values are saved in the initialiser list because the body overwrites both variables.
UiTest::UiTest()
    : m_home(qgetenv("HOME"))
    , m_dataHome(qgetenv("XDG_DATA_HOME"))
{
    const QString home = GetExePath() + QStringLiteral("home");
    QDir().mkpath(home + QStringLiteral("/.local/share"));
    // Both variables change before the installs and the context below, so whatever those read from
    // them already points into the test's own folder.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    installShippedFiles();
    InstallTenderModules();
    InstallTenderExport();
    InstallReportExchange();
    context = std::make_unique<TProgramContext>();
}

UiTest::~UiTest()
{
    // Reset by hand, because the member would otherwise be destroyed only after this body, when
    // the hooks are gone and the real home is back.
    context.reset();
    TProjectManagerData::SetTenderExporter({});
    installTenderExchange(nullptr);
    UninstallTenderModules();
    for (const auto& [name, value] : { std::pair { "HOME", m_home }, std::pair { "XDG_DATA_HOME", m_dataHome } }) {
        // qgetenv gives an empty array for an unset variable, so empty means remove it again. A
        // variable that was set but empty also ends up unset.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

TProjectManagerData& UiTest::list()
{
    return GetProjectManagerData();
}

TndIDTreeNode* UiTest::addFolder(const QString& name, TndIDTreeNode* after)
{
    return list().AddFolder(name, after);
}

TndIDTreeNode* UiTest::addSubFolder(const QString& name, TndIDTreeNode* folder)
{
    return list().AddSubFolder(name, folder);
}

TndIDTreeNode* UiTest::addTender(const QString& name, TndIDTreeNode* folder)
{
    return list().AddTender(name, folder);
}

TTenderListRecord UiTest::recordOf(const TndIDTreeNode* node)
{
    return TProjectManagerData::OpenRecord(*list().GetRow(node->ID()));
}

void typeInto(TKXGrid& grid, int col, int row, const QString& text)
{
    grid.setFocus();
    grid.SetCurCol(col);
    grid.SetCurRow(row);
    // Asked again for each key, since the first key can open an editor that takes the focus. Focus
    // outside the grid is ignored and the key goes to the grid itself, so no other widget receives
    // the text.
    const auto target = [&grid]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == &grid || grid.isAncestorOf(focus)) ? focus : &grid;
    };
    for (const QChar ch : text) {
        // Qt's key codes for ASCII letters are those of the capitals: 'a' (97) becomes 'A' (65),
        // which is Qt::Key_A. Other characters, such as Chinese ones, have no key here and arrive
        // only through the event's text.
        const auto key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target(), key, QString(ch), Qt::NoModifier);
    }
    QTest::keyClick(target(), Qt::Key_Return);
}

void doubleClickAt(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void typeToFocusWindow(int key, Qt::KeyboardModifiers modifiers)
{
    // The result of the wait is not used; the window is fetched afresh and checked below. That
    // check leaves only this helper, so the calling test goes on after the failure.
    waitFor([] { return QGuiApplication::focusWindow() != nullptr; });
    QWindow* focus = QGuiApplication::focusWindow();
    ASSERT_NE(focus, nullptr) << "no window of the program has the keyboard focus";
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    QTest::qWait(10);
}

TBillsIDTreeNode* firstBillsNode(const TndIDTree& tree, const std::function<bool(const TBillsIDTreeNode*)>& test)
{
    for (int i = 0; i < tree.GetCount(); ++i) {
        // The cast is unchecked: the tree passed in must hold only TBillsIDTreeNode items.
        auto* node = static_cast<TBillsIDTreeNode*>(tree.GetItem(i));
        if (test(node))
            return node;
    }
    return nullptr;
}

QString billsRowName(const TndIDTreeNode* node)
{
    // A null node, a node of another type and a bills node without a record all end up as an empty
    // name.
    const auto* bills = dynamic_cast<const TBillsIDTreeNode*>(node);
    const TBillsRecord* record = bills ? bills->GetBillsRecord() : nullptr;
    if (!record)
        return QString();
    QStringList parts;
    // Empty parts are skipped before joining, so no double or leading space appears: an empty
    // code, "101" and "Road" give "101 Road".
    for (const TndValue* value : { record->Code(), record->B_Code(), record->Name() }) {
        if (!value->AsString().isEmpty())
            parts << value->AsString();
    }
    return parts.join(QLatin1Char(' '));
}
