#pragma once
// The in-place text editor of the video editing scene: a line edit laid over
// the edited text object, as a child of the host window's widget. Enter and
// a focus loss end editing with commit, Escape without; it grows with its
// text up to the video viewport's right and bottom edges, never shrinking.

#include "video-pipeline/TextEditor.h"

namespace ui {

// Makes the editors for NLX_VideoSceneEdit::SetTextEditorFactory; the
// parent must be a widget (the host's VideoHostWidget).
NLX_TextEditorFactory VideoTextEditorFactory();

}  // namespace ui
