#include "platform/host/host_inspector.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/host/fx_parameter_apis.h"
#include "platform/ui/wheel_to_holder.h"

namespace {

constexpr int kFloatSliderSteps = 1000;  // positions of a float slider over its slider range
constexpr int kNameWidth = 150;
constexpr int kBoxWidth = 96;

QString RangeText(double minimum, double maximum) { return QStringLiteral("%1 to %2").arg(minimum).arg(maximum); }

// Decimals that show a float slider's step and one more digit.
int DecimalsFor(double delta) {
    if (!(delta > 0)) return 3;
    return std::clamp(int(std::ceil(-std::log10(delta))) + 1, 2, 6);
}

bool FloatSliderUsable(const HostParameterInfo& info) { return info.sliderMax > info.sliderMin; }

int FloatToPosition(const HostParameterInfo& info, double value) {
    const double t = (value - info.sliderMin) / (info.sliderMax - info.sliderMin);
    return int(std::lround(std::clamp(t, 0.0, 1.0) * kFloatSliderSteps));
}

double PositionToFloat(const HostParameterInfo& info, int position) {
    return info.sliderMin + (info.sliderMax - info.sliderMin) * double(position) / kFloatSliderSteps;
}

// Lets the host's Undo and Redo keys through from a text field or spin box with focus that holds
// no unfinished edit, as right after a value was typed and entered: a field keeps the keys for its
// own undo only while its text is being edited.
class FinishedFieldsPassKeys final : public QObject {
public:
    FinishedFieldsPassKeys(QList<QKeySequence> keys, QObject* parent) : QObject(parent), keys_(std::move(keys)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        if (!keys_.contains(pressed)) return false;
        const QLineEdit* field = qobject_cast<QLineEdit*>(watched);
        if (const auto* box = qobject_cast<QAbstractSpinBox*>(watched)) field = box->findChild<QLineEdit*>();
        if (field == nullptr || field->isModified()) return false;
        event->ignore();  // left to the shortcuts
        return true;
    }

private:
    QList<QKeySequence> keys_;
};

}  // namespace

HostInspector::HostInspector(FxHostInstance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 6, 6, 6);
    rows->setSpacing(4);
    for (const HostParameterInfo& info : instance_.parameters()) {
        if ((info.flags & kFxParameterFlag_HIDDEN) != 0) continue;
        Editor editor;
        editor.info = info;
        QWidget* row = makeRow(editor);
        if (row == nullptr) continue;
        if (info.kind != HostParameterKind::Custom)
            row->setObjectName(QStringLiteral("parameter%1").arg(info.parameterID));
        rows->addWidget(row);
        shown_.push_back(info.parameterID);
        Editor& kept = editors_.emplace(info.parameterID, editor).first->second;
        connectEditor(kept);
    }
    auto* undoRow = new QHBoxLayout();
    undo_ = new QPushButton(QStringLiteral("Undo"), this);
    undo_->setObjectName(QStringLiteral("undo"));
    redo_ = new QPushButton(QStringLiteral("Redo"), this);
    redo_->setObjectName(QStringLiteral("redo"));
    addUndoShortcuts();
    undoRow->addWidget(undo_);
    undoRow->addWidget(redo_);
    undoRow->addStretch(1);
    rows->addLayout(undoRow);
    rows->addStretch(1);
    connect(undo_, &QPushButton::clicked, this, [this] {
        instance_.undo();
        refreshUndoButtons();
    });
    connect(redo_, &QPushButton::clicked, this, [this] {
        instance_.redo();
        refreshUndoButtons();
    });

    // Writes come from any thread; the rows are brought up to date on the GUI thread.
    observer_ = instance_.addValueObserver([this](std::uint32_t parameterID) {
        QMetaObject::invokeMethod(
            this, [this, parameterID] { refreshParameter(parameterID); }, Qt::QueuedConnection);
    });
    // The effect's own window opens and closes undo steps of its own.
    historyObserver_ = instance_.addHistoryObserver([this] {
        QMetaObject::invokeMethod(
            this, [this] { refreshUndoButtons(); }, Qt::QueuedConnection);
    });
    refresh();
}

HostInspector::~HostInspector() {
    instance_.removeValueObserver(historyObserver_);
    instance_.removeValueObserver(observer_);
}

void HostInspector::addUndoShortcuts() {
    // The host's Undo and Redo keys work in each of its windows, the effect's own window too, as
    // its Edit menu does; a text field with focus keeps its own undo while its text is being
    // edited. A disabled button ignores its key.
    const auto addShortcut = [this](const QList<QKeySequence>& keys, QPushButton* button) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    };
    const QList<QKeySequence> undoKeys{QKeySequence(Qt::CTRL | Qt::Key_Z)};
    const QList<QKeySequence> redoKeys{QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z),
                                       QKeySequence(Qt::CTRL | Qt::Key_Y)};
    addShortcut(undoKeys, undo_);
    addShortcut(redoKeys, redo_);
    qApp->installEventFilter(new FinishedFieldsPassKeys(undoKeys + redoKeys, this));
}

QWidget* HostInspector::makeRow(Editor& editor) {
    const HostParameterInfo& info = editor.info;
    if (info.kind == HostParameterKind::Custom) {
        QWidget* view = instance_.customView(info.parameterID);
        if (view == nullptr) return nullptr;
        view->setParent(this);
        view->setFixedSize(view->size());  // custom views come at their own size
        editor.row = view;
        return view;
    }
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    editor.row = row;
    if (info.kind == HostParameterKind::PushButton) {
        editor.button = new QPushButton(QString::fromStdString(info.name), row);
        layout->addWidget(editor.button);
        layout->addStretch(1);
        return row;
    }
    auto* name = new QLabel(QString::fromStdString(info.name), row);
    name->setFixedWidth(kNameWidth);
    layout->addWidget(name);
    switch (info.kind) {
        case HostParameterKind::IntSlider: {
            editor.slider = new QSlider(Qt::Horizontal, row);
            editor.slider->setRange(int(info.sliderMin), int(info.sliderMax));
            editor.slider->setSingleStep(std::max(1, int(info.delta)));
            editor.intBox = new QSpinBox(row);
            editor.intBox->setRange(int(info.parameterMin), int(info.parameterMax));
            editor.intBox->setSingleStep(std::max(1, int(info.delta)));
            editor.intBox->setKeyboardTracking(false);  // a typed number is one edit, on Enter
            editor.intBox->setFixedWidth(kBoxWidth);
            editor.intBox->setToolTip(RangeText(info.parameterMin, info.parameterMax));
            layout->addWidget(editor.slider, 1);
            layout->addWidget(editor.intBox);
            break;
        }
        case HostParameterKind::FloatSlider: {
            editor.slider = new QSlider(Qt::Horizontal, row);
            editor.slider->setRange(0, kFloatSliderSteps);
            editor.slider->setEnabled(FloatSliderUsable(info));
            editor.floatBox = new QDoubleSpinBox(row);
            editor.floatBox->setDecimals(DecimalsFor(info.delta));
            editor.floatBox->setRange(info.parameterMin, info.parameterMax);
            if (info.delta > 0) editor.floatBox->setSingleStep(info.delta);
            editor.floatBox->setKeyboardTracking(false);
            editor.floatBox->setFixedWidth(kBoxWidth);
            editor.floatBox->setToolTip(RangeText(info.parameterMin, info.parameterMax));
            layout->addWidget(editor.slider, 1);
            layout->addWidget(editor.floatBox);
            break;
        }
        case HostParameterKind::Toggle:
            editor.toggle = new QCheckBox(row);
            layout->addWidget(editor.toggle);
            layout->addStretch(1);
            break;
        case HostParameterKind::PopupMenu:
            editor.menu = new QComboBox(row);
            for (const std::string& entry : info.menuEntries) editor.menu->addItem(QString::fromStdString(entry));
            layout->addWidget(editor.menu, 1);
            break;
        case HostParameterKind::Custom:
        case HostParameterKind::PushButton: break;
    }
    // The wheel scrolls the inspector: a value changes only when its control is worked on purpose
    // (a choice from a menu can export a LUT).
    for (QWidget* control : std::initializer_list<QWidget*>{editor.slider, editor.intBox, editor.floatBox, editor.menu})
        ui::passWheelToHolder(control);
    return row;
}

void HostInspector::connectEditor(Editor& editor) {
    const std::uint32_t id = editor.info.parameterID;
    const HostParameterInfo info = editor.info;
    if (editor.button != nullptr) {
        connect(editor.button, &QPushButton::clicked, this, [this, id] {
            instance_.pressButton(id);
            if (buttonHandler_) buttonHandler_(id);
        });
    }
    if (editor.slider != nullptr) {
        // A drag is one edit, from press to release; a click on the groove or a key is one each.
        QSlider* slider = editor.slider;
        connect(slider, &QSlider::sliderPressed, this, [this, id] { instance_.beginEdit(id); });
        connect(slider, &QSlider::sliderReleased, this, [this] {
            instance_.endEdit();
            refreshUndoButtons();
        });
        const bool isFloat = info.kind == HostParameterKind::FloatSlider;
        connect(slider, &QSlider::valueChanged, this, [this, id, info, isFloat](int position) {
            edit(id, isFloat ? HostValue{PositionToFloat(info, position)} : HostValue{position});
        });
    }
    // A number entered (or the box left) ends the edit of its text: the host's undo keys work there.
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{editor.intBox, editor.floatBox}) {
        if (box == nullptr) continue;
        connect(box, &QAbstractSpinBox::editingFinished, this, [box] {
            if (auto* text = box->findChild<QLineEdit*>()) text->setModified(false);
        });
    }
    if (editor.intBox != nullptr) {
        connect(editor.intBox, &QSpinBox::valueChanged, this, [this, id](int value) { edit(id, HostValue{value}); });
    }
    if (editor.floatBox != nullptr) {
        // A typed "-0" is 0: the box would otherwise write and show minus zero.
        connect(editor.floatBox, &QDoubleSpinBox::valueChanged, this,
                [this, id](double value) { edit(id, HostValue{value + 0.0}); });
    }
    if (editor.toggle != nullptr) {
        connect(editor.toggle, &QCheckBox::toggled, this, [this, id](bool on) { edit(id, HostValue{on}); });
    }
    if (editor.menu != nullptr) {
        connect(editor.menu, &QComboBox::currentIndexChanged, this,
                [this, id](int entry) { edit(id, HostValue{entry}); });
    }
}

void HostInspector::edit(std::uint32_t parameterID, HostValue value) {
    // Inside a slider's drag the write joins that edit; otherwise it is an edit of its own.
    instance_.edit(parameterID, std::move(value));
    refreshUndoButtons();
}

QWidget* HostInspector::row(std::uint32_t parameterID) const {
    const auto found = editors_.find(parameterID);
    return found == editors_.end() ? nullptr : found->second.row;
}

bool HostInspector::enter(std::uint32_t parameterID, const HostValue& value) {
    const auto found = editors_.find(parameterID);
    if (found == editors_.end()) return false;
    const Editor& editor = found->second;
    if (const int* number = std::get_if<int>(&value)) {
        if (editor.intBox != nullptr) return editor.intBox->setValue(*number), true;
        if (editor.menu != nullptr && *number >= 0 && *number < editor.menu->count())
            return editor.menu->setCurrentIndex(*number), true;
    } else if (const double* number = std::get_if<double>(&value)) {
        if (editor.floatBox != nullptr) return editor.floatBox->setValue(*number), true;
    } else if (const bool* on = std::get_if<bool>(&value)) {
        if (editor.toggle != nullptr) return editor.toggle->setChecked(*on), true;
    }
    return false;
}

void HostInspector::refresh() {
    for (const std::uint32_t parameterID : shown_) refreshParameter(parameterID);
    refreshUndoButtons();
}

void HostInspector::refreshParameter(std::uint32_t parameterID) {
    const auto found = editors_.find(parameterID);
    if (found != editors_.end()) display(found->second);
    refreshUndoButtons();
}

void HostInspector::display(const Editor& editor) {
    const std::optional<HostValue> value = instance_.valueAt(editor.info.parameterID, instance_.host().currentTime());
    if (!value) return;
    // Showing a value is not an edit: the widgets' signals stay quiet.
    if (const int* number = std::get_if<int>(&*value)) {
        if (editor.slider != nullptr && !editor.slider->isSliderDown()) {
            const QSignalBlocker quiet(editor.slider);
            editor.slider->setValue(*number);
        }
        if (editor.intBox != nullptr) {
            const QSignalBlocker quiet(editor.intBox);
            editor.intBox->setValue(*number);
        }
        if (editor.menu != nullptr) {
            const QSignalBlocker quiet(editor.menu);
            editor.menu->setCurrentIndex(*number);
        }
    } else if (const double* number = std::get_if<double>(&*value)) {
        if (editor.slider != nullptr && !editor.slider->isSliderDown() && FloatSliderUsable(editor.info)) {
            const QSignalBlocker quiet(editor.slider);
            editor.slider->setValue(FloatToPosition(editor.info, *number));
        }
        if (editor.floatBox != nullptr) {
            const QSignalBlocker quiet(editor.floatBox);
            editor.floatBox->setValue(*number);
        }
    } else if (const bool* on = std::get_if<bool>(&*value)) {
        if (editor.toggle != nullptr) {
            const QSignalBlocker quiet(editor.toggle);
            editor.toggle->setChecked(*on);
        }
    }
}

void HostInspector::refreshUndoButtons() {
    undo_->setEnabled(instance_.canUndo());
    redo_->setEnabled(instance_.canRedo());
}
