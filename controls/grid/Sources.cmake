# Sources of the grid, relative to controls/.
set(QM_CONTROLS_GRID_SOURCES
  grid/slist/TSList.h grid/slist/TSList.cpp
  grid/slist/TListSList.h
  grid/slist/TStringSList.h grid/slist/TStringSList.cpp
  grid/model/TColor.h grid/model/TColor.cpp
  grid/model/TGridTypes.h
  grid/model/TSizes.h grid/model/TSizes.cpp
  grid/model/TCellInfos.h grid/model/TCellInfos.cpp
  grid/model/TUnions.h grid/model/TUnions.cpp
  grid/model/TkxCell.h grid/model/TkxCell.cpp
  grid/model/TCellClassManager.h grid/model/TCellClassManager.cpp
  grid/model/TSelection.h grid/model/TSelection.cpp
  grid/model/TKxGridGeometry.h grid/model/TKxGridGeometry.cpp
  grid/model/TKxGridModel.h grid/model/TKxGridModel.cpp grid/model/TKxGridModelLayout.cpp
  grid/cells/TKxProEditCell.h grid/cells/TKxProEditCell.cpp
  grid/cells/TKxProFixedCell.h grid/cells/TKxProFixedCell.cpp
  grid/paint/DrawGridCellText.h grid/paint/DrawGridCellText.cpp
  grid/paint/TKxGridPainter.h grid/paint/TKxGridPainter.cpp
  grid/TKXGrid.h grid/TKXGrid.cpp
)
