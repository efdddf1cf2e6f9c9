/*
 * Carries out the program's user interaction with Qt windows: message boxes, the save question,
 * progress windows and file pickers. Each box or picker first releases the menu bar's keys, then
 * holds a busy guard until it returns. Pickers turn the program's "caption|patterns" filters into
 * Qt's form and report a cancel as an empty optional. Progress calls go to the one current
 * progress form and mostly do nothing when there is none. Cancellable waits may nest; a counter
 * and a flag remember when to end them and whether the window was opened for them.
 */
#include "ui/common/TWindowInteraction.h"

#include "ui/common/BusyGuard.h"
#include "ui/common/WindowHelpers.h"
#include "ui/dialogs/TProgressHintForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace
{

QMessageBox::Icon iconOf(IUserInteraction::Kind kind)
{
    switch (kind) {
    case IUserInteraction::Kind::Warning:
        return QMessageBox::Warning;
    case IUserInteraction::Kind::Error:
        return QMessageBox::Critical;
    case IUserInteraction::Kind::Question:
    case IUserInteraction::Kind::Confirm:
        return QMessageBox::Question;
    case IUserInteraction::Kind::Info:
        break;
    }
    return QMessageBox::Information;
}

// A menu bar that holds the keys after Alt (its menu closed with one Escape)
// gives them back, before a box or picker shows, to the widget it took them
// from: the focus the dialog gives back when it closes is that widget, not a
// menu bar that has left its keyboard state and takes no key.
void releaseMenuBarKeys()
{
    auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
    if (!bar)
        return;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, so the event may live on the stack and the focus has moved
    // before the dialog opens.
    QCoreApplication::sendEvent(bar, &escape);
}

} // namespace

// Turns "表格(*.xls)|*.xls;*.xlsx|全部|*.*" into "表格 (*.xls *.xlsx);;全部 (*)". Captions and patterns
// alternate, so the loop steps by two, and a last caption without patterns is dropped. An empty
// filter gives an empty string.
QString ToDialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i].trimmed();
        // The caption's own "(*.ext)" is replaced by the real patterns.
        caption.remove(QRegularExpression(QStringLiteral("\\([^()]*\\)\\s*$")));
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            // As a wildcard "*.*" asks for a dot in the name; "*" also matches files without an
            // extension.
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        const QString list = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        entries << (caption.trimmed().isEmpty() ? list : caption.trimmed() + QLatin1Char(' ') + list);
    }
    return entries.join(QStringLiteral(";;"));
}

// Takes the first pattern that names an extension: "表格 (*.xls *.xlsx)" gives ".xls", while "全部
// (*)" gives an empty string.
QString FilterEntryExtension(const QString& entry)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\*(\\.[^ )*]+)")).match(entry);
    return match.hasMatch() ? match.captured(1) : QString();
}

// True means OK for a question and Yes for a confirmation; any other way of closing those two
// gives false. The remaining kinds have one button and return true however they are closed.
bool TWindowInteraction::showMessage(Kind kind, const QString& title, const QString& text)
{
    releaseMenuBarKeys();
    BusyGuard busy;
    QMessageBox box(iconOf(kind), title, text, QMessageBox::NoButton, GetDialogOwner());
    // Buttons with the program's Chinese captions.
    auto addButton = [&box](QMessageBox::StandardButton button, const QString& caption) {
        // The button is added by its standard code and only then renamed, so exec() still returns
        // that code and the comparisons below hold whatever the caption.
        box.addButton(button);
        box.button(button)->setText(caption);
    };
    switch (kind) {
    case Kind::Question:
        addButton(QMessageBox::Ok, QStringLiteral("确定"));
        addButton(QMessageBox::Cancel, QStringLiteral("取消"));
        break;
    case Kind::Confirm:
        addButton(QMessageBox::Yes, QStringLiteral("是"));
        addButton(QMessageBox::No, QStringLiteral("否"));
        break;
    default:
        addButton(QMessageBox::Ok, QStringLiteral("确定"));
        break;
    }
    const int result = box.exec();
    if (kind == Kind::Question)
        return result == QMessageBox::Ok;
    if (kind == Kind::Confirm)
        return result == QMessageBox::Yes;
    return true;
}

std::unique_ptr<QMessageBox> MakeSaveQuestionBox(const QString& title, const QString& text, QWidget* parent)
{
    // The box has both a parent and a unique_ptr. The pointer must destroy it while the parent
    // still lives; the box then removes itself from the parent's children.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box->addButton(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box->addButton(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box->addButton(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box->setDefaultButton(QMessageBox::Save);
    // Escape and the window's close button count as Cancel, so neither can discard changes.
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

SaveAnswer SaveQuestionAnswer(const QMessageBox& box)
{
    // Needs a box that has already run. With no button clicked the lookup gives NoButton, which
    // falls to the default and counts as Cancel.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::DontSave;
    default:
        return SaveAnswer::Cancel;
    }
}

SaveAnswer TWindowInteraction::showSaveQuestion(const QString& title, const QString& text)
{
    releaseMenuBarKeys();
    BusyGuard busy;
    const std::unique_ptr<QMessageBox> box = MakeSaveQuestionBox(title, text, GetDialogOwner());
    box->exec();
    // The answer is read from the clicked button while the box still exists, not from the result
    // of exec().
    return SaveQuestionAnswer(*box);
}

void TWindowInteraction::showProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum)
{
    TProgressHintForm::Open(text, maximum, subText, subMaximum);
}

void TWindowInteraction::closeProgressHint()
{
    TProgressHintForm::Close();
}

void TWindowInteraction::hideProgressHint()
{
    // The form is only suspended here, not closed, so it remains the current one for later calls.
    if (TProgressHintForm* form = TProgressHintForm::Current())
        form->Suspend();
}

void TWindowInteraction::updateProgress(const QString& text, int value, int textMode, int gaugeMode)
{
    if (TProgressHintForm* form = TProgressHintForm::Current())
        form->UpdateProgressPro(text, value, textMode, gaugeMode);
}

bool TWindowInteraction::progressCancelled()
{
    const TProgressHintForm* form = TProgressHintForm::Current();
    // A cancel counts only while the form is cancellable; without a form the answer is false.
    return form && form->Cancellable() && form->Cancelled();
}

void TWindowInteraction::beginCancellableWait(const QString& text)
{
    // Only the outermost wait sets anything up. With begin, begin, end, end the first call opens
    // or adopts a window and the last one releases it; the inner text is not shown.
    if (m_waits++ > 0)
        return;
    // The command's own progress window when it shows one.
    m_waitOpenedWindow = !TProgressHintForm::Current();
    // Must be recorded before Open, since afterwards a current form exists either way.
    if (m_waitOpenedWindow)
        TProgressHintForm::Open(text, 0, QString(), 0);
    TProgressHintForm::Current()->SetCancellable(true);
}

void TWindowInteraction::endCancellableWait()
{
    // An end without a begin is ignored, which keeps the counter from going below zero.
    if (m_waits == 0 || --m_waits > 0)
        return;
    // A window opened for the wait is closed; a command's own window stays and only loses its
    // cancel option. The form is fetched again because the command may have closed it during the
    // wait.
    if (m_waitOpenedWindow)
        TProgressHintForm::Close();
    else if (TProgressHintForm* form = TProgressHintForm::Current())
        form->SetCancellable(false);
    m_waitOpenedWindow = false;
}

void TWindowInteraction::showStatusProgress(int position, const QString& text)
{
    // Without a status callback the progress is dropped.
    if (m_status)
        m_status(position, text);
}

std::optional<QString> TWindowInteraction::selectOpenFile(const QString& filter, const QString& startFolder)
{
    releaseMenuBarKeys();
    BusyGuard busy;
    const QString name = QFileDialog::getOpenFileName(GetDialogOwner(), QString(), startFolder, ToDialogFilter(filter));
    // Qt reports a cancelled picker as an empty name; callers get an empty optional instead.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QStringList> TWindowInteraction::selectOpenFiles(const QString& filter, const QString& startFolder)
{
    releaseMenuBarKeys();
    BusyGuard busy;
    const QStringList names
        = QFileDialog::getOpenFileNames(GetDialogOwner(), QString(), startFolder, ToDialogFilter(filter));
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<QString> TWindowInteraction::selectSaveFile(
    const QString& presetName, const QString& defaultExt, const QString& filter)
{
    releaseMenuBarKeys();
    BusyGuard busy;
    QString selected;
    QString name
        = QFileDialog::getSaveFileName(GetDialogOwner(), QString(), presetName, ToDialogFilter(filter), &selected);
    if (name.isEmpty())
        return std::nullopt;
    // A name typed without an extension takes the chosen filter's.
    if (QFileInfo(name).suffix().isEmpty()) {
        // The name "a" with "表格 (*.xlsx)" chosen becomes "a.xlsx". A filter such as "(*)" names no
        // extension, so the default is used: "xlsx" gains its dot, ".xlsx" is kept, and an empty
        // default adds nothing. A name like "a.2" already has a suffix and does not get here.
        QString ext = FilterEntryExtension(selected);
        if (ext.isEmpty())
            ext = defaultExt.isEmpty() || defaultExt.startsWith(QLatin1Char('.')) ? defaultExt
                                                                                  : QLatin1Char('.') + defaultExt;
        name += ext;
    }
    return name;
}

std::optional<QString> TWindowInteraction::selectFolder(const QString& startFolder, const QString& title)
{
    releaseMenuBarKeys();
    BusyGuard busy;
    // Here the title comes from the caller, while the file pickers pass an empty one and leave the
    // caption to Qt.
    const QString folder = QFileDialog::getExistingDirectory(GetDialogOwner(), title, startFolder);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}
