# Tests of the grid, relative to tests/controls/.
set(QM_CONTROLS_GRID_TESTS
)
