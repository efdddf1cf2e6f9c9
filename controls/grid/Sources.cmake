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
  grid/model/TSelection.h grid/model/TSelection.cpp grid/model/TSelectionMouse.cpp
  grid/model/TKxGridGeometry.h grid/model/TKxGridGeometry.cpp
  grid/model/TKxGridSizing.h grid/model/TKxGridSizing.cpp
  grid/model/TKxGridModel.h grid/model/TKxGridModel.cpp grid/model/TKxGridModelLayout.cpp
  grid/model/TKxGridModelInput.cpp grid/model/TKxGridModelClipboard.cpp
  grid/clipboard/TKxSheet.h grid/clipboard/TKxSheet.cpp
  grid/clipboard/KxClipboardText.h grid/clipboard/KxClipboardText.cpp
  grid/clipboard/TKxClipboard.h grid/clipboard/TKxClipboard.cpp
  grid/editors/TKxEditor.h grid/editors/TKxEditor.cpp
  grid/editors/TKxCellMaskEdit.h grid/editors/TKxCellMaskEdit.cpp
  grid/cells/TKxProEditCell.h grid/cells/TKxProEditCell.cpp
  grid/cells/TKxCustomComboCell.h grid/cells/TKxCustomComboCell.cpp
  grid/cells/TKxComboCell.h grid/cells/TKxComboCell.cpp
  grid/cells/TKxCustomBtnCell.h grid/cells/TKxCustomBtnCell.cpp
  grid/cells/TKxBooleanCell.h grid/cells/TKxBooleanCell.cpp
  grid/cells/TKxProCheckBoxCell.h grid/cells/TKxProCheckBoxCell.cpp
  grid/cells/TKxProFixedCell.h grid/cells/TKxProFixedCell.cpp
  grid/paint/DrawGridCellText.h grid/paint/DrawGridCellText.cpp
  grid/paint/TKxGridCursors.h grid/paint/TKxGridCursors.cpp
  grid/paint/TKxGridPainter.h grid/paint/TKxGridPainter.cpp
  grid/TKXGrid.h grid/TKXGrid.cpp grid/TKXGridInput.cpp
)
