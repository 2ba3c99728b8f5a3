#pragma once
// The in-place editor of the editing scene: a one-line edit control of the
// user interface laid over a text object, in window pixels. The scene makes
// it through a factory on first use, as a child of the host window; the
// editor ends editing through its scene (Enter and focus loss commit,
// Escape cancels) and grows with its text within the video viewport.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "video-pipeline/VideoDevice.h"
#include "video/Font.h"

class NLX_VideoSceneEdit;

class NLX_TextEditor {
  public:
    virtual ~NLX_TextEditor() = default;

    virtual bool HasFont() const = 0;
    virtual void SetFont(const NLX_SystemFont& font) = 0;
    // The user interface's default font, for a group without fonts.
    virtual NLX_SystemFont GetDefaultFont() const = 0;
    // Of the current font, in pixels.
    virtual int32_t GetAverageCharWidth() const = 0;
    virtual int32_t GetTextHeight() const = 0;

    virtual void SetText(const std::wstring& text) = 0;
    virtual std::wstring GetText() const = 0;
    virtual void SelectAll() = 0;
    // Left and top with the size; margins are zero.
    virtual void SetGeometry(const NLX_VideoRect& rect) = 0;
    virtual NLX_VideoRect GetGeometry() const = 0;
    // Shows it with the focus.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool HasFocus() const = 0;
};

using NLX_TextEditorFactory =
    std::function<std::unique_ptr<NLX_TextEditor>(NLX_WindowHandle parent, NLX_VideoSceneEdit&)>;
