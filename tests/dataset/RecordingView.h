/*
 * Turns the calls of a data set into lines of one log, so that a test can compare their order as
 * well as their content. The before and after events give lines that start with "view", which sets
 * them apart from the plain notifications such as "changed 3". attach registers the view, and the
 * link ends in the destructor or in DataSetDestroyed, whichever comes first.
 */
#pragma once

#include "dataset/IndDataSetView.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"

#include <QStringList>
#include <functional>

// A view that writes down what its data set tells it ("changed 3",
// "added 4", "deleted 2", "active", "all") and can veto routed events.
class RecordingView : public IndDataSetView
{
public:
    QStringList log;
    bool vetoRouted = false;

    RecordingView() = default;
    // The data set knows the view by its address. A copy would carry m_dataSet without being
    // registered and would still remove itself when destroyed.
    RecordingView(const RecordingView&) = delete;
    RecordingView& operator=(const RecordingView&) = delete;
    // Registers with the data set; the view leaves it again when destroyed.
    void attach(TndDataSet& dataSet)
    {
        m_dataSet = &dataSet;
        dataSet.AddView(this);
    }
    virtual ~RecordingView()
    {
        if (m_dataSet)
            m_dataSet->RemoveView(this);
    }
    std::function<void(TndValue*)> afterValueChanged;

    static QString recordText(const TndDataRecord* record)
    {
        // A missing record and a record without a first value both give "?", so logging never
        // dereferences null.
        const TndValue* id = record ? record->Values(0) : nullptr;
        return id ? id->AsString() : QStringLiteral("?");
    }

    void DataSetChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind) override
    {
        switch (kind) {
        case TndNotifyKind::RecordAdded:
            log << QStringLiteral("added ") + recordText(record);
            break;
        case TndNotifyKind::RecordChanged:
            // With a value the field name follows the ID, as in "changed 3 Qty"; a change of the
            // record as a whole gives just "changed 3".
            log << QStringLiteral("changed ") + recordText(record)
                    + (value ? QLatin1Char(' ') + value->FieldName() : QString());
            break;
        case TndNotifyKind::RecordDeleted:
            log << QStringLiteral("deleted ") + recordText(record);
            break;
        case TndNotifyKind::ActiveChanged:
            log << QStringLiteral("active");
            break;
        case TndNotifyKind::DataChanged:
            log << QStringLiteral("all");
            break;
        }
    }
    void DataSetDestroyed() override
    {
        log << QStringLiteral("destroyed");
        // Keeps the destructor from calling RemoveView on a data set that is gone.
        m_dataSet = nullptr;
    }
    void IndexRemoved(const QString& indexName) override { log << QStringLiteral("index removed ") + indexName; }
    void ControlsEnabled() override { log << QStringLiteral("controls enabled"); }
    void RoutedRecordDropped(TndDataRecord*) override { log << QStringLiteral("dropped"); }

    void RoutedBeforeAddRecord(TndDataRecord*, bool& allow) override { routed(QStringLiteral("BeforeAdd"), allow); }
    void RoutedAfterAddRecord(TndDataRecord*) override { log << QStringLiteral("view AfterAdd"); }
    void RoutedBeforeDeleteRecord(TndDataRecord*, bool& allow) override
    {
        routed(QStringLiteral("BeforeDelete"), allow);
    }
    void RoutedAfterDeleteRecord(TndDataRecord*) override { log << QStringLiteral("view AfterDelete"); }
    void RoutedBeforeValueChange(TndValue* value, const QVariant&, bool& allow) override
    {
        routed(QStringLiteral("BeforeValue ") + value->FieldName(), allow);
    }
    void RoutedAfterValueChanged(TndValue* value) override
    {
        log << QStringLiteral("view AfterValue ") + value->FieldName();
        // Runs after the line is logged, so whatever the hook changes shows up later in the log
        // than its cause.
        if (afterValueChanged)
            afterValueChanged(value);
    }
    void RoutedAfterRecordChanged(TndDataRecord*) override { log << QStringLiteral("view AfterRecordChanged"); }
    // True even while the afterValueChanged hook is empty, because the event is logged in either
    // case.
    bool HasAfterValueChanged() const override { return true; }

private:
    TndDataSet* m_dataSet = nullptr;

    void routed(const QString& what, bool& allow)
    {
        log << QStringLiteral("view ") + what;
        // allow is only ever lowered, so a veto given before this call survives. The attempt is
        // logged even when it is vetoed.
        if (vetoRouted)
            allow = false;
    }
};
