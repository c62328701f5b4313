#pragma once

class QLabel;

namespace tintwork {

// The fixed forms were designed for one font; a system's own dialog font may
// need more lines for the same text. A word-wrapped label whose text needs more
// height than it has grows downwards, up to `bottom` (in its parent's
// coordinates: the next control or the window's edge); where even that is too
// little, its font is made smaller, a quarter point at a time, until the text
// fits, down to 6 points. Its width and its top never change.
void fitLabelText(QLabel& label, int bottom);

} // namespace tintwork
