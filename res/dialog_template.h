#pragma once
// Dialog templates as data: the controls of a dialog in template order (= tab order),
// positions and sizes in dialog units.

#include <span>

inline constexpr int IDC_STATIC = -1;

enum class ControlKind {
    PushButton,
    GroupBox,
    Text,       // static text
    FramedText, // static text with a border
    Edit,       // one line, bordered, scrolls horizontally
    ComboBox,   // drop-down combo box with edit field; cy includes the drop-down list
    SortedComboBox,
    CheckBox, // automatic check box
};

struct ControlTemplate {
    int id; // IDC_STATIC for controls without an identifier
    ControlKind kind;
    const char* text; // UTF-8
    int x, y, cx, cy;
    // UTF-8 name for screen readers of a field that has no label of its own beside it;
    // others are named from their label (ui/accessible_names.h).
    const char* name = nullptr;
};

// How the desktop treats the window: a dialog belongs to the program's other windows; an
// application window is listed by task bars and Alt+Tab on its own.
enum class WindowKind { Dialog, ApplicationWindow };

struct DialogTemplate {
    int id;
    const char* caption; // UTF-8
    int cx, cy;
    std::span<const ControlTemplate> controls;
    WindowKind kind = WindowKind::Dialog;
};
