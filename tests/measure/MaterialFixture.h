#pragma once

// A generated tender with materials, opened with every module of the
// program: its materials, their rows per bill, the measurement of its last
// period and the payment. Tests type into the material views as the grids
// do and read GLPrice, DetailGL and the stage tables straight from the
// working databases.

#include "tests/support/ScriptedInteraction.h"
#include "tools/TenderGenerator.h"

#include <QString>
#include <QVariant>
#include <memory>

class TDetailGLData;
class TDetailGLRecord;
class TMaterialModule;
class TProjectData;
class TProjectGLData;
class TProjectGLRecord;
class TStageData;

class MaterialTender
{
public:
    // A tender of a few hundred bills with six materials spread over its
    // leaves; periods as asked, the last one open.
    static TenderSpec Spec(int periods = 1);

    explicit MaterialTender(const TenderSpec& spec = Spec());
    ~MaterialTender();
    MaterialTender(const MaterialTender&) = delete;
    MaterialTender& operator=(const MaterialTender&) = delete;

    TProjectData& open();
    TProjectData& saveAndReopen();

    TMaterialModule& module() const;
    TProjectGLData& materials() const;
    TDetailGLData& rows() const;
    TStageData& stage() const;
    TProjectGLRecord& material(int id) const;

    // Types into the material grid's cell of a material (by row of the view).
    void typeMaterial(TProjectGLRecord& material, const char* column, const QString& text);
    QString displayMaterial(TProjectGLRecord& material, const char* column) const;
    // A new row of the material grid, as the grid appends one.
    TProjectGLRecord& appendMaterial();

    // A value of GLPrice in the working Main.dat; null when there is no row.
    QVariant glPrice(int glID, int period, const QString& column);
    // The gather quantity of a bill in the viewed stage's table, read from
    // the period database (0 without a row).
    double storedGatherQuantity(int billsID);
    // The adjustment quantity of a material worked out from DetailGL and the
    // stored stage table: the sum of Quantity x gather quantity over its
    // rows, unrounded.
    double expectedQuantitySum(int glID);

    GeneratedTender generated;
    TenderSpec spec;
    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};
