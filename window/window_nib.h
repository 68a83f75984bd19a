#pragma once

class BackingView;
class PopupView;
class QScrollArea;

// The nib "Window": the control window's views at their fixed geometry with their outlets and
// actions connected. The content is 450 x 800 points, the size of the remote window.
struct WindowNib {
    BackingView* backingView = nullptr;  // the content root (owns every other view)
    QScrollArea* scrollView = nullptr;   // scrolls the popup view
    PopupView* popupView = nullptr;
};

namespace window_nib {
constexpr int contentWidth = 450;
constexpr int contentHeight = 800;
constexpr int scrollerWidth = 12;
constexpr int titleHeight = 60;
constexpr int headerHeight = 26;
}  // namespace window_nib

// Creates the views and connects outlets and actions, without waking them.
WindowNib buildWindowNib();
// Sends awakeFromNib to every view of the nib.
void awakeWindowNib(const WindowNib& nib);
// Both: the nib as the window loads it.
WindowNib loadWindowNib();
