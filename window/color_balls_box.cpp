/*
 * Draws three colour wheels with their arc sliders and turns mouse and text input into a ball
 * record and an LGG record. A press stores what it hit in selection_, drags act on that choice
 * alone, and the release clears it. Each user edit changes the box's own state first, then tells
 * the owner, then asks for a repaint. Knob offsets are kept beside ballInfo_ and depend on the
 * wheel travel, so one is recomputed whenever the other changes. awakeFromNib must run after the
 * label and field outlets are set, because it connects the fields and does the first layout.
 */
#include "window/color_balls_box.h"

#include "platform/ui/bundle.h"
#include "platform/ui/ns_color.h"
#include "platform/ui/text_value.h"
#include "platform/ui/y_up.h"
#include "state_record/value_holders/color_ball_data2.h"
#include "state_record/value_holders/lgg_data.h"
#include "window/window_controller_access.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

namespace {

using namespace wheel_geometry;

constexpr const char* kUndoGroup = "ColorWheels";
// The wedge spans 80 degrees, so each straight piece covers 80 / 48, about 1.67 degrees, and the
// edge looks round.
constexpr int kArcSegments = 48;

QPointF qpoint(point p) { return QPointF(p.x, p.y); }

QColor grey(int level) { return QColor(level, level, level); }

}  // namespace

ColorBallsBox::ColorBallsBox(QWidget* parent) : ui::View(parent) {}

ColorBallsBox::~ColorBallsBox() {
    // The fields outlive this part of the box (children go with the widget base) and end their
    // editing as they go: nothing of theirs may reach the box any more.
    for (int i = 0; i < kWheelCount; ++i)
        if (QLineEdit* field = textField(i)) QObject::disconnect(field, nullptr, this, nullptr);
    for (int id : resetTracks_) removeTrackingArea(id);
    if (observedWindow_ != nullptr) observedWindow_->removeEventFilter(this);
}

// wheel must be 0 to 2, as the index is not checked. The array is built at each call because the
// outlets are public and may be set after construction; the result may be null.
QLabel* ColorBallsBox::label(int wheel) const {
    const std::array<QLabel*, 3> labels{shadowsLabel, midLabel, highlightLabel};
    return labels[wheel];
}

QLineEdit* ColorBallsBox::textField(int wheel) const {
    const std::array<QLineEdit*, 3> fields{shadowsTxt, midTxt, highlightTxt};
    return fields[wheel];
}

void ColorBallsBox::awakeFromNib() {
    ColorBallData2::Reset(&ballInfo_);
    LGGData::Reset(&lggInfo_);
    wheelRadius_ = kBitmapRadius;
    CreateColorWheelBitmap();
    wheelRadius_ = calcWheelRadius();
    setButtonsUp();
    setMouseTracking(true);
    if (QWidget* w = window(); w != nullptr && w != this) {
        // Stays null when the box is its own top-level window, and the destructor then has no
        // filter to take off.
        observedWindow_ = w;
        w->installEventFilter(this);
    }
    for (int i = 0; i < kWheelCount; ++i) {
        if (QLineEdit* field = textField(i))
            QObject::connect(field, &QLineEdit::editingFinished, this, [this, field] { sliderTextChanged(field); });
    }
    // The hover areas are built from the centres and the radius, so the layout has to come before
    // updateTrackingAreas.
    setFrameSize(size());
    updateTrackingAreas();
}

// --- values ---

void ColorBallsBox::PushColorBallPositions(ColorBallInfo info) {
    ballInfo_ = info;
    // Offsets are measured from each wheel's centre, so they need the travel of the present
    // layout; layoutForCurrentSize derives them again when that changes.
    knobPositions_ = knob_offsets(info, wheelTravel_);
}

void ColorBallsBox::PushLGGInfo(LGGInfo info) {
    lggInfo_ = info;
    updateSliderInfo();
}

void ColorBallsBox::updateSliderInfo() {
    for (int i = 0; i < kWheelCount; ++i) {
        QLineEdit* field = textField(i);
        if (field == nullptr) continue;
        // The text is rounded to a whole number but lggInfo_ is not: a display number of 49.6
        // shows as 50 and the stored value stays as it was.
        const QString text = QString::asprintf("%1.0f", slider_display_number(slider_value(lggInfo_, i)));
        // setText drops the selection and the field's undo history even for equal text, so
        // unchanged fields are left alone. It does not emit editingFinished, so nothing returns
        // through sliderTextChanged.
        if (field->text() != text) field->setText(text);
    }
}

// The reverse of knob_offsets, for all three wheels at once: knobPositions_ must already hold the
// change, and wheelTravel_ must belong to the same layout.
void ColorBallsBox::UpdateBallInfo() { ballInfo_ = ball_info(knobPositions_, wheelTravel_); }

void ColorBallsBox::sliderTextChanged(QLineEdit* sender) {
    int wheel = -1;
    for (int i = 0; i < kWheelCount; ++i)
        if (sender != nullptr && sender == textField(i)) wheel = i;
    // A null sender or a field that is not one of the three outlets changes nothing.
    if (wheel < 0) return;
    const std::optional<double> typed = ui::doubleValue(*sender);
    if (!typed) {
        updateSliderInfo();  // text that is no number is refused: the field shows the value it had again
        return;
    }
    // Set anew, the text is no unfinished edit: the host's Undo and Redo keys work in the field.
    sender->setText(QString::asprintf("%1.0f", clamp_typed_number(*typed)));
    set_slider_value(lggInfo_, wheel, slider_value_from_text(*typed));
    if (owner_ != nullptr) owner_->LGGChanged(&lggInfo_);
    setNeedsDisplay();
}

// --- layout ---

double ColorBallsBox::maxRadius() const { return max_radius(height()); }

double ColorBallsBox::calcWheelRadius() const { return calc_wheel_radius(width(), height()); }

// Qt sends no resize event for an unchanged size and holds it back while a widget is hidden, so
// the layout is run here directly as well as from resizeEvent.
void ColorBallsBox::setFrameSize(const QSizeF& size) {
    resize(size.toSize());
    layoutForCurrentSize();
}

void ColorBallsBox::layoutForCurrentSize() {
    const wheel_layout layout = layout_wheels(width(), height());
    wheelRadius_ = layout.radius;
    wheelTravel_ = layout.travel;
    wheelHandleRadius_ = layout.handle_radius;
    centerPoints_ = layout.centres;
    for (int i = 0; i < kWheelCount; ++i) {
        wheel_geometry::rect labelFrame;
        if (QLabel* l = label(i)) {
            const point origin = label_origin(centerPoints_[i], wheelRadius_, l->width());
            ui::setFrame(l, QRectF(origin.x, origin.y, l->width(), l->height()));
            // Widget geometry is in whole pixels, so the frame is read back after it is set and
            // the reset point follows the place the label really got.
            const QRectF f = ui::frame(l);
            labelFrame = {f.x(), f.y(), f.width(), f.height()};
        }
        resetPoints_[i] = reset_point(labelFrame);
        if (QLineEdit* field = textField(i)) {
            const point origin = text_field_origin(centerPoints_[i], wheelRadius_, field->width());
            ui::setFrame(field, QRectF(origin.x, origin.y, field->width(), field->height()));
        }
    }
    // ballInfo_ is what survives a change of size. The knobs are placed from it with the new
    // travel; reading the record from old offsets and a new travel would change the grading.
    knobPositions_ = knob_offsets(ballInfo_, wheelTravel_);
}

void ColorBallsBox::resizeEvent(QResizeEvent* event) {
    layoutForCurrentSize();
    ui::View::resizeEvent(event);  // rebuilds the hover areas around the new centres
}

// --- hover ---

void ColorBallsBox::updateTrackingAreas() {
    for (int i = 0; i < kWheelCount; ++i) {
        // An id of 0 means that no area has been added yet. The old area goes first, so repeated
        // calls leave one area per wheel.
        if (resetTracks_[i] != 0) removeTrackingArea(resetTracks_[i]);
        const wheel_geometry::rect r = hover_area(centerPoints_[i], wheelRadius_);
        QVariantMap info;
        info.insert("target", QVariant::fromValue<QObject*>(label(i)));
        info.insert("wheel", i);
        resetTracks_[i] = addTrackingArea(QRectF(r.x, r.y, r.width, r.height),
                                          ui::trackingMouseEnteredAndExited | ui::trackingActiveAlways, info);
    }
}

void ColorBallsBox::mouseEntered(const ui::TrackingArea& area) {
    // The wheel is found by its label; without labels, by the index the area carries.
    QObject* target = area.userInfo.value("target").value<QObject*>();
    for (int i = 0; i < kWheelCount; ++i) {
        if ((target != nullptr && target == label(i)) || (target == nullptr && area.userInfo.value("wheel") == i)) {
            mouseEnteredWheel(i);
            return;
        }
    }
}

// Uses the same lookup as mouseEntered, so the flag that entering set is the one cleared;
// otherwise a reset button could stay bright.
void ColorBallsBox::mouseExited(const ui::TrackingArea& area) {
    QObject* target = area.userInfo.value("target").value<QObject*>();
    for (int i = 0; i < kWheelCount; ++i) {
        if ((target != nullptr && target == label(i)) || (target == nullptr && area.userInfo.value("wheel") == i)) {
            mouseExitedWheel(i);
            return;
        }
    }
}

void ColorBallsBox::mouseEnteredWheel(int wheel) {
    setCursor(Qt::PointingHandCursor);
    // This affects the button's opacity only: CheckResetButtons does not look at it, so a dimmed
    // button takes clicks too.
    showReset_[wheel] = true;
    setNeedsDisplay();
}

void ColorBallsBox::mouseExitedWheel(int wheel) {
    setCursor(Qt::ArrowCursor);
    showReset_[wheel] = false;
    setNeedsDisplay();
}

void ColorBallsBox::windowDidResize() { updateTrackingAreas(); }

// The window's resize is only watched, not consumed, as the event goes on to the base filter.
bool ColorBallsBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == observedWindow_ && event->type() == QEvent::Resize) windowDidResize();
    return ui::View::eventFilter(watched, event);
}

// --- mouse ---

void ColorBallsBox::mouseDown(const ui::MouseEvent& event) {
    // The second press of a double click is ignored here and its release is ignored in mouseUp, so
    // neither opens nor closes an undo group.
    if (event.type != ui::leftMouseDown || event.clickCount == 2) return;
    const point p{event.locationInView.x(), event.locationInView.y()};
    if (CheckResetButtons(p)) return;
    SetSelectionLock(p);
    // A negative lock means nothing was hit. mouseUp tests the lock in the same way, so only a
    // group opened here is closed there.
    if (selection_.lock >= 0) startWindowUndoGroup(kUndoGroup);
}

bool ColorBallsBox::CheckResetButtons(point p) {
    const int hit = reset_button_at(p, resetPoints_);
    // Also clears earlier flags. A hit of 1 gives false, true, false; a negative hit gives three
    // times false.
    for (int i = 0; i < kWheelCount; ++i) resetPointPressed_[i] = (i == hit);
    if (hit < 0) return false;
    knobPositions_[hit] = {0.0, 0.0};
    set_slider_value(lggInfo_, hit, 0.5);
    UpdateBallInfo();
    updateSliderInfo();
    // Both reports fall into one group, so the reset can be undone as one step. The group is
    // closed before this returns, which is why mouseUp must not close it again after a reset.
    startWindowUndoGroup(kUndoGroup);
    if (owner_ != nullptr) {
        owner_->ColorBallsChanged(&ballInfo_);
        owner_->LGGChanged(&lggInfo_);
    }
    endWindowUndoGroup(kUndoGroup);
    setNeedsDisplay();
    return true;
}

void ColorBallsBox::SetSelectionLock(point p) {
    // The two zeros fill layout fields that the box does not keep.
    const wheel_layout layout{wheelRadius_, wheelTravel_, wheelHandleRadius_, 0.0, 0.0, centerPoints_};
    selection_ = select_at(p, layout, knobPositions_, lggInfo_);
}

void ColorBallsBox::mouseDragged(const ui::MouseEvent& event) {
    if (selection_.lock < 0) return;
    HandleMouseDownAt({event.locationInView.x(), event.locationInView.y()});
}

void ColorBallsBox::HandleMouseDownAt(point p) {
    if (!drag_moves(p, selection_)) return;
    // Lock codes below kFirstSliderCode are wheel indexes, and those from it upwards are sliders:
    // kFirstSliderCode + 2 is the slider of wheel 2.
    if (selection_.lock < kFirstSliderCode)
        SetWheel(p);
    else
        SetSlider(p);
}

void ColorBallsBox::SetWheel(point p) {
    const int wheel = selection_.lock;
    knobPositions_[wheel] = dragged_knob_offset(p, selection_, wheelTravel_);
    UpdateBallInfo();
    if (owner_ != nullptr) owner_->ColorBallsChanged(&ballInfo_);
    setNeedsDisplay();
}

void ColorBallsBox::SetSlider(point p) {
    const int wheel = selection_.lock - kFirstSliderCode;
    double value = 0.0;
    // On false the drag gives no value, so the stored value, the texts and the owner are all left
    // as they are.
    if (!dragged_slider_value(p, centerPoints_[wheel], selection_, value)) return;
    set_slider_value(lggInfo_, wheel, value);
    updateSliderInfo();
    if (owner_ != nullptr) owner_->LGGChanged(&lggInfo_);
    setNeedsDisplay();
}

void ColorBallsBox::mouseUp(const ui::MouseEvent& event) {
    if (event.type != ui::leftMouseUp || event.clickCount == 2) return;
    // Read before setButtonsUp, which clears the flags and the selection this decision rests on.
    const bool resetPressed = resetPointPressed_[0] || resetPointPressed_[1] || resetPointPressed_[2];
    if (!resetPressed && selection_.lock >= 0) {
        // Sent after a slider drag too, and before the group closes, so this last report still
        // belongs to the drag.
        if (owner_ != nullptr) owner_->ColorBallsChanged(&ballInfo_);
        endWindowUndoGroup(kUndoGroup);
    }
    setButtonsUp();
    setNeedsDisplay();
}

void ColorBallsBox::setButtonsUp() {
    selection_ = selection_state{};
    resetPointPressed_ = {false, false, false};
}

// --- drawing ---

QColor ColorBallsBox::colorAtPoint(const QPoint& p) {
    const rgba8 c = color_at_point(p.x(), p.y());
    return QColor(c.r, c.g, c.b, c.a);
}

// Built once at a fixed size; drawWheel scales it, so a resize needs no new bitmap.
void ColorBallsBox::CreateColorWheelBitmap() {
    // Red, green, blue, alpha bytes in that order, 1280 bytes per row; row 0 is the top.
    wheelRep_ = QImage(kWheelBitmapSide, kWheelBitmapSide, QImage::Format_RGBA8888);
    for (int y = 0; y < kWheelBitmapSide; ++y) {
        uchar* row = wheelRep_.scanLine(y);
        for (int x = 0; x < kWheelBitmapSide; ++x) {
            const rgba8 c = color_at_point(x, y);
            row[4 * x + 0] = c.r;
            row[4 * x + 1] = c.g;
            row[4 * x + 2] = c.b;
            row[4 * x + 3] = c.a;
        }
    }
}

void ColorBallsBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawRect(painter);
}

void ColorBallsBox::drawRect(QPainter& painter) {
    // The opaque background comes first because the wheel and the reset image use SourceAtop,
    // which paints only where the target already has alpha.
    painter.fillRect(rect(), NSColor::rgb(0x161616, 1.0f));
    for (int i = 0; i < kWheelCount; ++i) {
        // The wedge starts at the wheel's centre, so the slider is drawn before the wheel, whose
        // image then goes over its inner part.
        drawCustomSlider(painter, i);
        drawWheel(painter, i);
        drawWheelHandle(painter, centerPoints_[i] + knobPositions_[i]);
        drawResetButton(painter, i);
    }
}

void ColorBallsBox::drawCustomSlider(QPainter& painter, int wheel) {
    const point c = centerPoints_[wheel];
    const double outer = 1.2 * wheelRadius_;
    painter.save();
    // Holds until restore. drawWheel converts its points with toQt instead, so this transform must
    // not leak into it.
    ui::useYUpCoordinates(painter, height());

    // The wedge from 230 to 310 degrees (counter-clockwise, y up), filled with a left-to-right ramp.
    QPainterPath wedge;
    wedge.moveTo(qpoint(c));
    for (int s = 0; s <= kArcSegments; ++s) {
        // Step 0 is 230 degrees, step 24 is 270, straight down, and step 48 is 310. With a radius
        // of 50, outer is 60 and the wedge reaches about 38.6 to either side of the centre.
        const double t = (230.0 + 80.0 * s / kArcSegments) * M_PI / 180.0;
        wedge.lineTo(c.x + outer * std::cos(t), c.y + outer * std::sin(t));
    }
    wedge.closeSubpath();
    const QRectF box = wedge.boundingRect();
    QLinearGradient ramp(box.left(), box.center().y(), box.right(), box.center().y());
    ramp.setColorAt(0.0, grey(30));
    ramp.setColorAt(1.0, grey(162));
    painter.fillPath(wedge, ramp);

    const auto tri = pointer_triangle(c, wheelRadius_, slider_value(lggInfo_, wheel));
    QPainterPath pointer;
    pointer.moveTo(qpoint(tri[0]));
    pointer.lineTo(qpoint(tri[1]));
    pointer.lineTo(qpoint(tri[2]));
    pointer.closeSubpath();
    painter.fillPath(pointer, grey(186));
    painter.restore();
}

void ColorBallsBox::drawWheel(QPainter& painter, int wheel) {
    const point c = centerPoints_[wheel];
    const double r = wheelRadius_;
    // The bitmap's top row goes to the top of the wheel, so it is drawn in the widget's own
    // (y down) coordinates.
    const QRectF square = toQt(QRectF(c.x - r, c.y - r, 2.0 * r, 2.0 * r));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(square, wheelRep_);
    painter.restore();

    painter.save();
    QPen pen(NSColor::rgb(0xD1D1D1, 0.6f));
    // The stroke is centred on the wheel's edge, so one unit lies inside the radius and one
    // outside.
    pen.setWidthF(2.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(toQt(QPointF(c.x, c.y)), r, r);
    painter.restore();
}

void ColorBallsBox::drawWheelHandle(QPainter& painter, point at) {
    // The handle grows with the wheel: at radius 56 the disc has radius 5 and the ring 3, at
    // radius 84 they are 7.5 and 4.5.
    const double s = wheelRadius_ / 56.0;
    const QPointF centre = toQt(QPointF(at.x, at.y));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(NSColor::rgb(0xEEEEEE, 1.0f));
    painter.drawEllipse(centre, 5.0 * s, 5.0 * s);
    QPen pen(NSColor::rgb(0x343434, 1.0f));
    pen.setWidthF(1.5 * s);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 3.0 * s, 3.0 * s);
    painter.restore();
}

void ColorBallsBox::drawResetButton(QPainter& painter, int wheel) {
    const QImage image = ui::bundleImage("Refresh.png");
    // Without the image nothing is drawn, but the button still takes clicks, since the hit test
    // uses resetPoints_ alone.
    if (image.isNull()) return;
    // Half the image's own size is taken off, though it is drawn at 12 by 14. A 24 by 28 image
    // with its reset point at (100, 200) gets the origin (103, 204).
    point origin = resetPoints_[wheel] - point{image.width() / 2.0, image.height() / 2.0} + point{15.0, 18.0};
    // With y up, this moves the pressed button half a unit right and down.
    if (resetPointPressed_[wheel]) origin = origin + point{0.5, -0.5};
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(showReset_[wheel] ? 1.0 : 0.5);
    painter.drawImage(toQt(QRectF(origin.x, origin.y, 12.0, 14.0)), image);
    painter.restore();
}
