#pragma once

// The columns of the grids of the price adjustment page, declared as tables:
// a caption holds one part per header row joined with "|", spans the
// merge width per row ("3|1"), rows the merge height of the first row.

#include <Qt>
#include <initializer_list>

class TndGridColumnList;

struct MaterialGridColumn {
    const char* field;
    const char* caption;
    const char* spans;
    int rows;
    int width; // 0: the adapter's default
    Qt::Alignment align;
    bool readOnly;
};

inline constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
inline constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Appends the columns to an adapter's list, in order.
void AddMaterialGridColumns(TndGridColumnList& list, std::initializer_list<MaterialGridColumn> columns);
