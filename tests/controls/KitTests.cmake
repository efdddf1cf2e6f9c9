# Tests of the control kit, relative to tests/controls/.
set(QM_CONTROLS_KIT_TESTS
  kit/KitTestSupport.h
  kit/TVokTabSetTest.cpp
  kit/TVokPagesTest.cpp
  kit/GridEditActionsTest.cpp
  kit/TExTreeViewTest.cpp
  kit/TVokComboBoxTest.cpp
  kit/SmallControlsTest.cpp
)
