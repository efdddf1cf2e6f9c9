# Tests of the grid, relative to tests/controls/.
set(QM_CONTROLS_GRID_TESTS
  grid/GridPrinters.h
  grid/TSListTest.cpp
  grid/TSizesTest.cpp
  grid/TKxGridModelTest.cpp
  grid/TKxGridGeometryTest.cpp
  grid/TKxGridPaintTest.cpp
  grid/GridTestSupport.h
  grid/TKXGridInputTest.cpp
  grid/TKxEditorTest.cpp
  grid/TKxClipboardTest.cpp
  grid/TKxCellClassesTest.cpp
  grid/TSelectionTest.cpp
)
