# Sources of the grid, relative to controls/.
set(QM_CONTROLS_GRID_SOURCES
)
