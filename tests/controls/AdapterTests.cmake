# Tests of the grid adapters, relative to tests/controls/.
set(QM_CONTROLS_ADAPTER_TESTS
  adapters/AdapterTestSupport.h
  adapters/TndGridDBATest.cpp
  adapters/TndGridTreeDBATest.cpp
  adapters/LedgerTreeGridTest.cpp
  adapters/TKxGridDBATest.cpp
  adapters/TKxGridTreeDBATest.cpp
  adapters/FigureColumnsTest.cpp
  ../measure/MeasureFixture.h ../measure/MeasureFixture.cpp
)
