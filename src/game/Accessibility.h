#pragma once

namespace tintwork {

// Registers how the program's own widgets describe themselves to assistive
// technology (a screen reader, through AT-SPI on Linux): the board as a table of
// tile cells, each tile with its selection, and the frame's status panels with a
// name and their text as value. Call before the first window is built; calling
// again does nothing.
void installAccessibility();

} // namespace tintwork
