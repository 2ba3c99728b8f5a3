#pragma once
// What the programs ask of the desktop: opening a URL or a file in its
// handler, starting a program, the beep and the wait cursor. Tests install a
// scripted stand-in.

#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"

namespace ui {

class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual bool OpenUrl(std::wstring_view url) = 0;
    // Opens the file as a file URL.
    virtual bool OpenFile(std::wstring_view path) = 0;
    // Starts arguments[0] with the rest as its arguments, never through a
    // shell. The program is an absolute path or a name found in the absolute
    // folders of PATH; a relative path is refused (200).
    virtual NLX_Status StartProgram(const std::vector<std::wstring>& arguments,
                                    std::wstring_view workingFolder) = 0;
    virtual void Beep() = 0;
    // Nested: the cursor returns with the last end.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

class QtDesktop : public Desktop {
  public:
    bool OpenUrl(std::wstring_view url) override;
    bool OpenFile(std::wstring_view path) override;
    NLX_Status StartProgram(const std::vector<std::wstring>& arguments,
                            std::wstring_view workingFolder) override;
    void Beep() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
};

Desktop& GetDesktop();
// Installs a stand-in, null for the Qt form; returns the previous one.
Desktop* SetDesktop(Desktop* desktop);

// The absolute path of a program: an absolute path as it is, a bare name from
// the absolute folders of the search path; empty when not found or relative.
std::wstring FindProgram(std::wstring_view program, std::wstring_view searchPath);

// Shows the wait cursor for its lifetime.
class WaitCursor {
  public:
    WaitCursor() { GetDesktop().BeginWaitCursor(); }
    ~WaitCursor() { GetDesktop().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
