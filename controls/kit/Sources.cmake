# Sources of the control kit, relative to controls/.
set(QM_CONTROLS_KIT_SOURCES
  kit/KitColors.h kit/KitColors.cpp
  kit/GuardedCall.h kit/GuardedCall.cpp
  kit/PopupMenuKey.h kit/PopupMenuKey.cpp
  kit/IKxCellEditorHost.h
  kit/tabs/TVokScroller.h kit/tabs/TVokScroller.cpp
  kit/tabs/TVokTabEdges.h kit/tabs/TVokTabEdges.cpp
  kit/tabs/TVokTabSet.h kit/tabs/TVokTabSet.cpp kit/tabs/TVokTabSetPaint.cpp
  kit/tabs/TVokPage.h kit/tabs/TVokPage.cpp
  kit/tabs/TVokPages.h kit/tabs/TVokPages.cpp
  kit/tabs/TVokPageControl.h kit/tabs/TVokPageControl.cpp
  kit/actions/IGridEditTarget.h kit/actions/IGridDBAAction.h
  kit/actions/GridTargetAction.h kit/actions/GridTargetAction.cpp
  kit/actions/TKxGridAction.h kit/actions/TKxGridAction.cpp
  kit/actions/TKxDbaAction.h kit/actions/TKxDbaAction.cpp
  kit/actions/ActionUpdater.h kit/actions/ActionUpdater.cpp
  kit/actions/GridEditActions.h kit/actions/GridEditActions.cpp
  kit/tree/TExTreeNode.h kit/tree/TExTreeNode.cpp
  kit/tree/TExTreeView.h kit/tree/TExTreeView.cpp kit/tree/TExTreeViewPaint.cpp kit/tree/TExTreeViewSelect.cpp
  kit/tree/TExTreeViewEvents.cpp
  kit/combo/TVokDropDownBox.h
  kit/combo/TDropDownWindow.h kit/combo/TDropDownWindow.cpp
  kit/combo/TVokCustomComboBox.h kit/combo/TVokCustomComboBox.cpp kit/combo/TVokCustomComboBoxPaint.cpp
  kit/combo/TVokComboBox.h kit/combo/TVokComboBox.cpp
  kit/small/TBrvButton.h kit/small/TBrvButton.cpp
  kit/small/TVokGradLabel.h kit/small/TVokGradLabel.cpp
  kit/small/TKxComboBox.h kit/small/TKxComboBox.cpp
  kit/small/TMScrollBox.h kit/small/TMScrollBox.cpp
)
