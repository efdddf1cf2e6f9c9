#pragma once

// Maps the font names the windows ask for ("宋体", "Tahoma" and the like) to
// an installed CJK font, so Chinese never renders as boxes. Call once after
// the application object exists.
void installCjkFontSubstitutions();
