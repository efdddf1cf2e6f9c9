/*
 * Gives formula tests a small in-memory report to run against. A test fills it through field() and
 * param(), which hand back references to the stored records, then calls run(), which binds a
 * TPrintComFormula to this owner. The formula gets at its operands through the Find methods and
 * writes results into the same records, so the test reads them back through its references or the
 * free helpers below. An SQL call is answered from queryColumns, which the test sets beforehand.
 */
#pragma once

// A report's fields and parameters for formula tests, found by ID and name.
#include "printcom/formula/TPrintComFormula.h"

#include <memory>
#include <vector>

class FormulaOwner : public IFormulaOwner
{
public:
    // SetValueCount comes before the writes by index. The record sits behind a unique_ptr, so the
    // returned reference stays valid when later calls make the vector grow.
    TFieldRec& field(int id, const QString& name, QVector<QVariant> values, int dataType = ValueType::Double)
    {
        auto f = std::make_unique<TFieldRec>();
        f->ID = id;
        f->Name = name;
        f->DataType = dataType;
        SetValueCount(*f, int(values.size()));
        for (int i = 0; i < values.size(); ++i)
            f->Values[i] = values.at(i);
        m_fields.push_back(std::move(f));
        return *m_fields.back();
    }
    TParamRec& param(int id, const QString& name, QVariant value, int dataType = ValueType::String)
    {
        auto p = std::make_unique<TParamRec>();
        p->ID = id;
        p->Name = name;
        p->DataType = dataType;
        p->Value = value;
        m_params.push_back(std::move(p));
        return *m_params.back();
    }

    TFieldRec* FindFieldByID(int id) const override
    {
        for (const auto& f : m_fields)
            if (f->ID == id)
                return f.get();
        return nullptr;
    }
    // Names are compared exactly, and the first of two equal names wins.
    TFieldRec* FindFieldByName(const QString& name) const override
    {
        for (const auto& f : m_fields)
            if (f->Name == name)
                return f.get();
        return nullptr;
    }
    TParamRec* FindParamByID(int id) const override
    {
        for (const auto& p : m_params)
            if (p->ID == id)
                return p.get();
        return nullptr;
    }
    TParamRec* FindParamByName(const QString& name) const override
    {
        for (const auto& p : m_params)
            if (p->Name == name)
                return p.get();
        return nullptr;
    }
    QList<QVariantList> RunFormulaQuery(const QString& sql, const QVariantList& params) override
    {
        lastSql = sql;
        lastParams = params;
        // The same columns come back whatever the SQL says; the call itself is kept for checking.
        return queryColumns;
    }

    // Compiles and runs a formula; false when it did not compile.
    bool run(const QString& expression)
    {
        TPrintComFormula formula(this);
        formula.SetExpression(expression);
        if (!formula.Compiled || !formula.SyntaxOK)
            return false;
        formula.Calculate();
        return true;
    }

    QString lastSql;
    QVariantList lastParams;
    QList<QVariantList> queryColumns;

private:
    std::vector<std::unique_ptr<TFieldRec>> m_fields;
    std::vector<std::unique_ptr<TParamRec>> m_params;
};

// Rows end at ValueCount, not at the size of Values, so these helpers cut there.
inline QVector<QVariant> valuesOf(const TFieldRec& f)
{
    return f.Values.mid(0, f.ValueCount);
}

inline std::vector<double> numbersOf(const TFieldRec& f)
{
    std::vector<double> out;
    for (int i = 0; i < f.ValueCount; ++i)
        out.push_back(f.Values.at(i).toDouble());
    return out;
}

inline QStringList textsOf(const TFieldRec& f)
{
    QStringList out;
    for (int i = 0; i < f.ValueCount; ++i)
        out.push_back(f.Values.at(i).toString());
    return out;
}
