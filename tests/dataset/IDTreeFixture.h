#pragma once

#include "tests/dataset/FakeProvider.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

// Writes down every call a tree makes to its listeners, one short line each:
// "deleted 0 3", "inserted 2 1", "changed 4 1", "visible 7 1",
// "visibility 3 101" (one digit per node), "record 7 0", "view", "destroying".
class RecordingTreeListener : public IndIDTreeListener
{
public:
    virtual ~RecordingTreeListener() = default;

    QStringList log;

    void NodesDeleted(TndIDTree*, int index, int count) override
    {
        log << QStringLiteral("deleted %1 %2").arg(index).arg(count);
    }
    void NodesInserted(TndIDTree*, int index, int count) override
    {
        log << QStringLiteral("inserted %1 %2").arg(index).arg(count);
    }
    void NodesChanged(TndIDTree*, int index, int count) override
    {
        log << QStringLiteral("changed %1 %2").arg(index).arg(count);
    }
    void NodeVisibleChanged(TndIDTreeNode* node, bool visible) override
    {
        log << QStringLiteral("visible %1 %2").arg(node->ID()).arg(visible ? 1 : 0);
    }
    void NodesVisibilityChanged(TndIDTree*, const std::vector<bool>& visibleList, int start, int count) override
    {
        QString bits;
        for (const bool v : visibleList)
            bits += v ? QLatin1Char('1') : QLatin1Char('0');
        log << QStringLiteral("visibility %1 %2 %3").arg(start).arg(count).arg(bits);
    }
    void NodeRecordChanged(int id, TndNodeChangeKind kind) override
    {
        log << QStringLiteral("record %1 %2").arg(id).arg(static_cast<int>(kind));
    }
    void DataViewChanged(TndDataView*) override { log << QStringLiteral("view"); }
    void TreeDestroying() override { log << QStringLiteral("destroying"); }

    // The lines of one kind only ("record", "visible", ...).
    QStringList only(const QString& kind) const
    {
        QStringList lines;
        for (const QString& line : log) {
            if (line.startsWith(kind + QLatin1Char(' ')))
                lines << line;
        }
        return lines;
    }
};

// One stored row of a tree table: ID, ParentID, NextSiblingID.
struct TreeRow {
    int id;
    int parentID;
    int nextSiblingID;
};

// A data set "nddTree" (ID, ParentID, NextSiblingID, Name) over a fake
// provider, a view over it in record order and a tree over the view.
class IDTreeFixture : public testing::Test
{
protected:
    IDTreeFixture()
    {
        provider.columns = {
            { QStringLiteral("ID"), TndFieldType::Integer },
            { QStringLiteral("ParentID"), TndFieldType::Integer },
            { QStringLiteral("NextSiblingID"), TndFieldType::Integer },
            { QStringLiteral("Name"), TndFieldType::String, 40 },
        };
        dataSet.SetProvider(&provider);
        configure(tree);
        tree.AddListener(&listener);
    }

    static void configure(TndIDTree& t)
    {
        t.SetKeyFieldName(QStringLiteral("ID"));
        t.SetParentFieldName(QStringLiteral("ParentID"));
        t.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    }

    // Opens the data set over the rows (in this order) and activates the
    // tree over the view.
    void open(const std::vector<TreeRow>& rows)
    {
        for (const TreeRow& row : rows)
            provider.rows.push_back({ row.id, row.parentID, row.nextSiblingID, QStringLiteral("n%1").arg(row.id) });
        dataSet.Open();
        view.SetDataSet(&dataSet);
        view.Open();
        tree.SetDataView(&view);
    }

    TndDataRecord* record(int id) const
    {
        for (int i = 0; i < dataSet.RecordCount(); ++i) {
            if (dataSet.Records(i)->ValueByName(QStringLiteral("ID"))->AsInteger() == id)
                return dataSet.Records(i);
        }
        return nullptr;
    }

    // "parent/next" as stored in the record of id.
    QString links(int id) const
    {
        const TndDataRecord* r = record(id);
        if (!r)
            return QStringLiteral("<none>");
        return QStringLiteral("%1/%2")
            .arg(r->ValueByName(QStringLiteral("ParentID"))->AsInteger())
            .arg(r->ValueByName(QStringLiteral("NextSiblingID"))->AsInteger());
    }

    // The tree as text: "1[2 3[4]] 5"; a node without record shows "?".
    static QString shape(const TndIDTreeNode* owner)
    {
        QStringList parts;
        for (const TndIDTreeNode* child : owner->Children()) {
            QString text = QString::number(child->ID());
            if (!child->GetRecord())
                text += QLatin1Char('?');
            if (child->GetHasChildren())
                text += QLatin1Char('[') + shape(child) + QLatin1Char(']');
            parts << text;
        }
        return parts.join(QLatin1Char(' '));
    }
    static QString shape(const TndIDTree& t) { return shape(t.Root()); }

    // The IDs of the flat list, checking every node's FlatIndex on the way.
    static QString flat(const TndIDTree& t)
    {
        QStringList ids;
        for (int i = 0; i < t.GetCount(); ++i) {
            const TndIDTreeNode* node = t.GetItem(i);
            EXPECT_EQ(node->FlatIndex(), i) << "node " << node->ID();
            ids << QString::number(node->ID());
        }
        return ids.join(QLatin1Char(' '));
    }

    // The flat list must be the pre-order of the children lists.
    static void expectConsistent(const TndIDTree& t)
    {
        QStringList preorder;
        std::vector<const TndIDTreeNode*> stack(t.Root()->Children().rbegin(), t.Root()->Children().rend());
        while (!stack.empty()) {
            const TndIDTreeNode* node = stack.back();
            stack.pop_back();
            preorder << QString::number(node->ID());
            stack.insert(stack.end(), node->Children().rbegin(), node->Children().rend());
        }
        EXPECT_EQ(flat(t), preorder.join(QLatin1Char(' ')));
    }

    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("nddTree") };
    TndDataView view { QStringLiteral("ndvTree") };
    RecordingTreeListener listener;
    TndIDTree tree;
};
