// The modal window in which one server is typed in (add) or changed (modify). Confirm hands its
// fields to the console; the console says whether it closes.
#pragma once

#include "LayoutWindow.h"
#include "console/Effects.h"

namespace vardex {

class Console;
class MainWindow;

class ServerEditor : public LayoutWindow {
public:
    ServerEditor(const EditorForm& form, Console& console, MainWindow& window,
                 MessageBoxes& messages);

protected:
    void OnCreated() override;
    void OnCommand(const char* name, int code) override;

private:
    void Confirm();

    EditorForm form_;
    Console& console_;
    MainWindow& window_;
};

}  // namespace vardex
