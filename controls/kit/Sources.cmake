# Sources of the control kit, relative to controls/.
set(QM_CONTROLS_KIT_SOURCES
  kit/KitColors.h kit/KitColors.cpp
  kit/GuardedCall.h kit/GuardedCall.cpp
  kit/tabs/TVokScroller.h kit/tabs/TVokScroller.cpp
  kit/tabs/TVokTabEdges.h kit/tabs/TVokTabEdges.cpp
  kit/tabs/TVokTabSet.h kit/tabs/TVokTabSet.cpp kit/tabs/TVokTabSetPaint.cpp
  kit/tabs/TVokPage.h kit/tabs/TVokPage.cpp
  kit/tabs/TVokPages.h kit/tabs/TVokPages.cpp
  kit/tabs/TVokPageControl.h kit/tabs/TVokPageControl.cpp
)
