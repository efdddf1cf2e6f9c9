# Sources of the control kit, relative to controls/.
set(QM_CONTROLS_KIT_SOURCES
)
