# Sources of the grid adapters, relative to controls/.
set(QM_CONTROLS_ADAPTER_SOURCES
  adapters/TIDTreeCellCore.h
  adapters/TGridTreeCore.h
  adapters/TGridDBACore.h adapters/TGridDBACore.cpp
  adapters/TndGridColumn.h adapters/TndGridColumn.cpp
  adapters/TndGridDBA.h adapters/TndGridDBA.cpp
  adapters/TndIDTreeCell.h adapters/TndIDTreeCell.cpp
  adapters/TndGridTreeDBA.h adapters/TndGridTreeDBA.cpp
  adapters/TKxDBLookupComboBox.h adapters/TKxDBLookupComboBox.cpp
  adapters/TKxGridDBA.h adapters/TKxGridDBA.cpp
  adapters/TKxIDTreeCell.h adapters/TKxIDTreeCell.cpp
  adapters/TKxGridTreeDBA.h adapters/TKxGridTreeDBA.cpp
)
