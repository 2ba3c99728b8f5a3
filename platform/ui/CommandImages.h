#pragma once
// The programs' own images of the common commands, drawn into the cells of a
// tool-bar strip of ui::ToolBar::kImageSize squares.

class QPainter;

namespace ui {

// New, Open and Save in the first three cells.
void DrawFileCommandImages(QPainter& painter);
// About, a question mark in a circle, in the cell given.
void DrawAboutImage(QPainter& painter, int cell);

}  // namespace ui
