#pragma once
// The host's inspector for one effect instance, as a video host shows an effect's parameters:
// one row per parameter without the hidden flag, in creation order. Int and float sliders are a
// slider over the slider's range and a spin box over the parameter's limits, toggles a check box,
// popups a menu of their entries, push buttons a button; a parameter with the custom-view flag
// shows the plug-in's view. Custom values without a view have no editor and are not shown.
//
// Every change a user makes here is written through the host as one edit of the host's undo (a
// slider held down is one edit), so the plug-in hears of it through parameterChanged like any
// other write; Undo and Redo buttons (and their keys, in any window of the application, also in a
// text field or spin box once its value is entered) step through the host's undo history, which
// also holds the steps of the effect's own window. The mouse wheel over a row scrolls whatever
// holds the inspector and changes no value. The rows follow the host's values, whoever writes
// them (the effect's own window, a service thread).

#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/host/fx_host.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSlider;
class QSpinBox;

class HostInspector final : public QWidget {
public:
    // The instance must outlive the inspector. Builds the rows on the calling thread, which must be
    // the GUI thread (the plug-in makes its custom views there).
    explicit HostInspector(FxHostInstance& instance, QWidget* parent = nullptr);
    ~HostInspector() override;
    HostInspector(const HostInspector&) = delete;
    HostInspector& operator=(const HostInspector&) = delete;

    // Called on the GUI thread after a push button was pressed (its action is queued on the host).
    void setButtonHandler(std::function<void(std::uint32_t)> handler) { buttonHandler_ = std::move(handler); }

    // The parameters shown, in order, and the row of each (nullptr for one not shown).
    const std::vector<std::uint32_t>& shownParameters() const { return shown_; }
    QWidget* row(std::uint32_t parameterID) const;

    // Puts value into a shown parameter's widget as a user's input does, so it is written as one
    // edit; false for a parameter that is not shown, has no value, or a value of another kind.
    bool enter(std::uint32_t parameterID, const HostValue& value);

    // Shows every row's value as the host holds it now.
    void refresh();

private:
    struct Editor {
        HostParameterInfo info;
        QWidget* row = nullptr;
        QSlider* slider = nullptr;
        QSpinBox* intBox = nullptr;
        QDoubleSpinBox* floatBox = nullptr;
        QCheckBox* toggle = nullptr;
        QComboBox* menu = nullptr;
        QPushButton* button = nullptr;
    };

    QWidget* makeRow(Editor& editor);
    void connectEditor(Editor& editor);
    void refreshParameter(std::uint32_t parameterID);
    void display(const Editor& editor);
    void edit(std::uint32_t parameterID, HostValue value);
    void refreshUndoButtons();
    void addUndoShortcuts();

    FxHostInstance& instance_;
    std::map<std::uint32_t, Editor> editors_;
    std::vector<std::uint32_t> shown_;
    QPushButton* undo_ = nullptr;
    QPushButton* redo_ = nullptr;
    std::function<void(std::uint32_t)> buttonHandler_;
    int observer_ = 0;
    int historyObserver_ = 0;
};
