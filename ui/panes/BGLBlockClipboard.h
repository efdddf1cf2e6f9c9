#pragma once

#include "measure/changes/TBGLClipboard.h"

#include <QString>
#include <vector>

class TBGLData;

// The change-order pane's blocks of change orders on the system clipboard,
// under the private format "Dl.BGLBlock".
QString BGLBlockMimeType();

// Whether the clipboard offers a change-order block.
bool HasBGLBlock();

// Copies up to count orders of the change-order view, from its row first on,
// with their bills onto the clipboard.
void CopyBGLBlock(TBGLData& data, int first, int count);

// Pastes the clipboard's block as new change orders made in period
// createPhaseID; answers their IDs (none when the clipboard holds no block).
// A bad block raises EQmError before anything changes.
std::vector<int> PasteBGLBlock(TBGLData& data, int createPhaseID);
