#pragma once

#include <QString>
#include <QStringView>
#include <memory>

class TInteractInfo;

// One listed report template: its .srt file and what its header text says.
// Reading a node reads only the header record, never the document.
class TTemplateNode
{
public:
    // Reads the file; a file that cannot be read is reported (information
    // box naming the file) and the node keeps what was read.
    explicit TTemplateNode(const QString& fileName);

    // Reads the header again (after the file was replaced by an import).
    void Reload();

    // The variant of the template for a period: "X.srt" has its variants in
    // the subfolder "X" beside it, as "X/X_<period>.srt".
    QString GetVariantFileName(int period) const;
    // The file the document is taken from when the tender shows that
    // period: the variant for a multi-table template, else the file itself.
    QString DocumentFileName(int period) const;

    // Reads the interaction information: parses the document again when
    // the node has it, else extracts it from the file.
    void LoadInteractInfo();

    QString FileName;
    QString HeaderText;
    // Made when the node is read with HasExtras set (shared: copies of a
    // node read the same document).
    std::shared_ptr<TInteractInfo> InteractInfo;

    QString Name; // 名称; the file's name when the header names none
    QString Category; // 分类
    QString CategoryName; // 分类名称
    QString SubCategory; // 子分类
    QString SubCategoryName; // 子分类名称
    QString Category3; // 分类3
    QString Category3Name; // 分类3名称
    QString Category4; // 分类4
    QString Category4Name; // 分类4名称
    bool HasPriceChange = false; // 含单价变更
    bool MultiTableFilter = false; // 多表筛选: one variant file per period
    bool HasExtras = false; // 含附加: interaction information in the document
    int InteractType = 0; // 交互类型
    int InteractSubType = 0; // 交互子类型
    int DataPrepare = 0; // 数据准备: the preparation mode, 0 none
    int DatabaseKind = 0; // 数据库: TReportDatabaseKind
    int OwnFormat = 0; // 自主格式: the template keeps its own lines
    // 无数据提示: what the user does to give the report data (shown when
    // the report has no page), for a report whose data another command
    // makes first.
    QString NoDataHint;

private:
    void load();
    void resetValues();
    void parseHeader();
    // Stores the value of a known key unless the key was seen before.
    void setValue(QStringView key, QStringView value, quint32& seen);
};
